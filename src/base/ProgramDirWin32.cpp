#include <string_view>

#include "base/AppDirRule.h"
#include "base/FileSystem.h"
#include "base/PathWin32.h"
#include "base/ProgramDir.h"

namespace tavorin::base {

std::string ExecutableDir()
{
    // The path may be longer than MAX_PATH: grow until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::string();
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::string exe = win32::Narrow(path);
    std::size_t start = win32::LastComponentStart(exe);
    // "C:\tavorin.exe" keeps its root; "dir\tavorin.exe" loses the separator.
    if (start > 0 && win32::IsSeparator(exe[start - 1]) && !(start == 3 && exe[1] == ':')) --start;
    return exe.substr(0, start);
}

bool IsWritableDir(const std::string& dir)
{
    // The read-only attribute says nothing of a folder, and the ACLs decide:
    // the one sure answer is making a file there, gone again when closed.
    std::wstring probe;
    if (dir.empty() || !DirectoryExists(dir) ||
        !win32::Widen(WithTrailingSlash(dir) + ".tavorin-write-" +
                          std::to_string(::GetCurrentProcessId()) + ".tmp",
                      probe))
        return false;
    const HANDLE h = ::CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

std::string ChooseSystemAppDir(const std::optional<std::string>& homeArg, const std::string& exeDir,
                               bool exeDirWritable)
{
    if (homeArg || (exeDirWritable && !exeDir.empty()))
        return ChooseAppDir(homeArg, exeDir, exeDirWritable, std::string(), std::string());
    // As the classic program did when its own folder was not writable.
    std::wstring appData(32768, L'\0');
    const DWORD n =
        ::GetEnvironmentVariableW(L"APPDATA", appData.data(), static_cast<DWORD>(appData.size()));
    appData.resize(n < appData.size() ? n : 0);
    if (appData.empty()) return WithTrailingSlash(exeDir.empty() ? std::string(".") : exeDir);
    return WithTrailingSlash(win32::Narrow(appData)) + "Tavorin\\";
}

}  // namespace tavorin::base
