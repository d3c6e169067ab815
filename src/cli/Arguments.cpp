#include "cli/Arguments.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/AppDirRule.h"
#include "base/Error.h"
#include "base/FileSystem.h"

namespace tavorin::cli {

namespace {

std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string BatchAppDir(const std::vector<std::string>& arguments)
{
    const std::optional<std::string> given = base::HomeOptionValue(arguments);
    std::optional<std::string> homeArg;
    std::string exeDir;
    if (given) {
        // Absolute, without ".", ".." or doubled slashes.
        std::string clean = std::filesystem::absolute(*given).lexically_normal().string();
        while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
        homeArg = clean;
    } else {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        exeDir = ec ? std::string() : exe.parent_path().string();
    }
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
            home = pw->pw_dir;
    }
    const bool writable =
        !exeDir.empty() && base::DirectoryExists(exeDir) && ::access(exeDir.c_str(), W_OK) == 0;
    const std::string dir =
        base::ChooseAppDir(homeArg, exeDir, writable, EnvOrEmpty("XDG_DATA_HOME"), home);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!base::DirectoryExists(dir))
        base::ThrowFileError("ディレクトリを作成できません", dir, ec ? ec.value() : ENOTDIR);
    return dir;
}

}  // namespace tavorin::cli
