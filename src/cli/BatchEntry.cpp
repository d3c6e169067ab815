#include "cli/BatchEntry.h"

#ifdef _WIN32
#include "base/WindowsApi.h"
// After windows.h, whose types it uses.
#include <shellapi.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <exception>
#include <iostream>

#include "cli/BatchScan.h"
#include "cli/ThreadText.h"

namespace tavorin::cli {
namespace {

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

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
#ifdef _WIN32
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wargv != nullptr) {
        for (int i = 0; i < count; ++i) {
            const int n =
                WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, nullptr, 0, nullptr, nullptr);
            std::string arg(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
            WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, arg.data(), n, nullptr, nullptr);
            args.push_back(std::move(arg));
        }
        LocalFree(wargv);
    }
    if (!args.empty()) return args;
#endif
    return std::vector<std::string>(argv, argv + argc);
}

std::optional<int> RunBatchCommand(const Command& command, const std::vector<std::string>& args)
{
    if (command.mode != Mode::Scan && command.mode != Mode::Text) return std::nullopt;
    std::string appDir;
    try {
        appDir = BatchAppDir(args);
    } catch (const std::exception& e) {
        std::cerr << "tavorin: " << e.what() << "\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    KeepBigBlocksInTheHeap();
    return command.mode == Mode::Scan
               ? RunBatchScan(appDir, command.scanArgs, std::cout, std::cerr)
               : RunThreadText(appDir, command.scanArgs, std::cout, std::cerr);
}

}  // namespace tavorin::cli
