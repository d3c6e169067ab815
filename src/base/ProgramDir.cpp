/*
 * Gathers what the choice of the program's folder depends on: the executable's place, write access
 * and the user's folders from the environment. ChooseAppDir makes the choice itself.
 */
#include "base/ProgramDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/AppDirRule.h"
#include "base/FileSystem.h"

namespace tavorin::base {
namespace {

std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string UserHome()
{
    std::string home = EnvOrEmpty("HOME");
    // An empty HOME counts as unset, and the password entry of the real user stands in.
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            home = pw->pw_dir;
        }
    }
    return home;
}

}  // namespace

std::string ExecutableDir()
{
    std::error_code ec;
    // The link gives the real path whatever argv[0] or the current directory say; with ec a
    // failure does not throw.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    return exe.parent_path().string();
}

bool IsWritableDir(const std::string& dir)
{
    return !dir.empty() && DirectoryExists(dir) && ::access(dir.c_str(), W_OK) == 0;
}

std::string ChooseSystemAppDir(const std::optional<std::string>& homeArg, const std::string& exeDir,
                               bool exeDirWritable)
{
    return ChooseAppDir(homeArg, exeDir, exeDirWritable, EnvOrEmpty("XDG_DATA_HOME"), UserHome());
}

}  // namespace tavorin::base
