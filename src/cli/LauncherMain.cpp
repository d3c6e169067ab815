// The program's entry. The batch scan (and the text command) runs here, in a process that loads no
// Qt: linking the window's libraries takes longer than scanning many a
// thread. Everything else (the window, help, version, history, arguments to
// refuse) is the window's program beside this one, which takes over this
// process with the same arguments.
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Arguments.h"
#include "cli/BatchScan.h"
#include "cli/ThreadText.h"

namespace {

// Found by this executable's own location, never by PATH or the arguments.
std::string WindowProgram()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    return (exe.parent_path() / tavorin::cli::kWindowProgramName).string();
}

// The scan's output buffers (up to a megabyte each, a hundred and more in
// flight) come from the heap instead of a mapping each: mapping them one by
// one takes the address space's lock against the other threads' page faults,
// and unmapping them at the end held up the exit for milliseconds. The heap
// is not given back in pieces either, the process ends soon after.
void KeepBigBlocksInTheHeap()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    const tavorin::cli::Command command = tavorin::cli::ParseArguments(args);
    if (command.mode == tavorin::cli::Mode::Scan || command.mode == tavorin::cli::Mode::Text) {
        std::string appDir;
        try {
            appDir = tavorin::cli::BatchAppDir(args);
        } catch (const std::exception& e) {
            std::cerr << "tavorin: " << e.what() << "\n";
            return 2;
        }
        std::ios::sync_with_stdio(false);
        KeepBigBlocksInTheHeap();
        return command.mode == tavorin::cli::Mode::Scan
                   ? tavorin::cli::RunBatchScan(appDir, command.scanArgs, std::cout, std::cerr)
                   : tavorin::cli::RunThreadText(appDir, command.scanArgs, std::cout, std::cerr);
    }
    const std::string program = WindowProgram();
    if (!program.empty()) ::execv(program.c_str(), argv);
    const int reason = program.empty() ? ENOENT : errno;
    std::cerr << "tavorin: ウィンドウのプログラムを起動できません: "
              << (program.empty() ? std::string(tavorin::cli::kWindowProgramName) : program) << " ("
              << std::strerror(reason) << ")\n";
    return 2;
}
