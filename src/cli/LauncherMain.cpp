// The program's entry. The batch scan (and the text command) runs here, in a process that loads no
// Qt: linking the window's libraries takes longer than scanning many a
// thread. Everything else (the window, help, version, history, arguments to
// refuse) is the window's program beside this one, which takes over this
// process with the same arguments. Windows has no exec: there the window's
// program runs as a child with the same arguments and this process waits for
// it and ends with its exit code, so a console caller still sees one program.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>
#else
#include <unistd.h>
#endif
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

#include "base/ProgramDir.h"
#include "cli/Arguments.h"
#include "cli/BatchScan.h"
#include "cli/ThreadText.h"

namespace {

// Found by this executable's own location, never by PATH or the arguments.
std::string WindowProgram()
{
    const std::string dir = tavorin::base::ExecutableDir();
    if (dir.empty()) return std::string();
#ifdef _WIN32
    return dir + "\\" + tavorin::cli::kWindowProgramName + ".exe";
#else
    return (std::filesystem::path(dir) / tavorin::cli::kWindowProgramName).string();
#endif
}

#ifdef _WIN32
std::wstring Wide(const std::string& utf8)
{
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// The arguments as UTF-8 from the wide command line: main's argv is in the
// ANSI code page, which loses what it cannot hold.
std::vector<std::string> Utf8Arguments()
{
    std::vector<std::string> args;
    int argc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (wargv == nullptr) return args;
    for (int i = 0; i < argc; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, arg.data(), n, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    LocalFree(wargv);
    return args;
}

// Runs the window's program with this process's own command line (its first
// word, the program, aside) and gives its exit code; -1 with errno when it
// cannot start.
int RunWindowProgram(const std::string& program)
{
    std::wstring line = GetCommandLineW();
    // Past the first word as Windows splits it: quoted, or up to a blank.
    std::size_t rest = 0;
    if (!line.empty() && line[0] == L'"') {
        rest = line.find(L'"', 1);
        rest = rest == std::wstring::npos ? line.size() : rest + 1;
    } else {
        rest = line.find_first_of(L" \t");
        if (rest == std::wstring::npos) rest = line.size();
    }
    const std::wstring exe = Wide(program);
    std::wstring command = L"\"" + exe + L"\"" + line.substr(rest);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        errno = GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND
                    ? ENOENT
                    : EACCES;
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
#endif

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
#ifdef _WIN32
    std::vector<std::string> args = Utf8Arguments();
    if (args.empty()) args.assign(argv, argv + argc);
#else
    const std::vector<std::string> args(argv, argv + argc);
#endif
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
#ifdef _WIN32
    if (!program.empty()) {
        const int code = RunWindowProgram(program);
        if (code >= 0) return code;
    }
#else
    if (!program.empty()) ::execv(program.c_str(), argv);
#endif
    const int reason = program.empty() ? ENOENT : errno;
    std::cerr << "tavorin: ウィンドウのプログラムを起動できません: "
              << (program.empty() ? std::string(tavorin::cli::kWindowProgramName) : program) << " ("
              << std::strerror(reason) << ")\n";
    return 2;
}
