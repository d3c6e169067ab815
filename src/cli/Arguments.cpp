#include "cli/Arguments.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/AppDirRule.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/ProgramDir.h"

namespace tavorin::cli {
namespace {

// Our strings are UTF-8; a std::string path on Windows would be read in the
// ANSI code page instead.
std::filesystem::path PathOf(const std::string& utf8)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return utf8;
#endif
}

std::string Utf8Of(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.string();
#endif
}

}  // namespace

std::string BatchAppDir(const std::vector<std::string>& arguments)
{
    const std::optional<std::string> given = base::HomeOptionValue(arguments);
    std::optional<std::string> homeArg;
    std::string exeDir;
    if (given) {
        // Absolute, without ".", ".." or doubled slashes.
        std::string clean = Utf8Of(std::filesystem::absolute(PathOf(*given)).lexically_normal());
        while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
        homeArg = clean;
    } else {
        exeDir = base::ExecutableDir();
    }
    const std::string dir =
        base::ChooseSystemAppDir(homeArg, exeDir, !exeDir.empty() && base::IsWritableDir(exeDir));
    std::error_code ec;
    std::filesystem::create_directories(PathOf(dir), ec);
    if (!base::DirectoryExists(dir))
        base::ThrowFileError("ディレクトリを作成できません", dir, ec ? ec.value() : ENOTDIR);
    return dir;
}

}  // namespace tavorin::cli
