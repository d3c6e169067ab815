// The program's entry on Linux. The batch scan (and the text command) runs
// here, in a process that loads no Qt: linking the window's libraries takes
// longer than scanning many a thread. Everything else (the window, help,
// version, history, arguments to refuse) is the window's program beside this
// one, which takes over this process with the same arguments. Windows has
// one executable for all of it (app/WindowMain.cpp): it has no exec, and
// the static program starts fast enough there.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/ProgramDir.h"
#include "cli/Arguments.h"
#include "cli/BatchEntry.h"

namespace {

// Found by this executable's own location, never by PATH or the arguments.
std::string WindowProgram()
{
    const std::string dir = tavorin::base::ExecutableDir();
    if (dir.empty()) return std::string();
    return (std::filesystem::path(dir) / tavorin::cli::kWindowProgramName).string();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = tavorin::cli::ProgramArguments(argc, argv);
    const tavorin::cli::Command command = tavorin::cli::ParseArguments(args);
    if (const std::optional<int> code = tavorin::cli::RunBatchCommand(command, args)) return *code;
    const std::string program = WindowProgram();
    if (!program.empty()) ::execv(program.c_str(), argv);
    const int reason = program.empty() ? ENOENT : errno;
    std::cerr << "tavorin: ウィンドウのプログラムを起動できません: "
              << (program.empty() ? std::string(tavorin::cli::kWindowProgramName) : program) << " ("
              << std::strerror(reason) << ")\n";
    return 2;
}
