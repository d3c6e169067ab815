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
#include "base/Utf8Path.h"

namespace tavorin::cli {
namespace {

// The folder as the window writes it (Qt's form): "/" between the names on
// Windows too, so that both name the program's files alike.
std::string Slashed(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.generic_u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace

std::string BatchAppDir(const std::vector<std::string>& arguments)
{
    const std::optional<std::string> given = base::HomeOptionValue(arguments);
    std::optional<std::string> homeArg;
    std::string exeDir;
    if (given) {
        // Absolute, without ".", ".." or doubled slashes.
        std::string clean =
            Slashed(std::filesystem::absolute(base::PathFromUtf8(*given)).lexically_normal());
        while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
        homeArg = clean;
    } else {
        exeDir = Slashed(base::PathFromUtf8(base::ExecutableDir()));
    }
    const std::string dir =
        base::ChooseSystemAppDir(homeArg, exeDir, !exeDir.empty() && base::IsWritableDir(exeDir));
    std::error_code ec;
    std::filesystem::create_directories(base::PathFromUtf8(dir), ec);
    if (!base::DirectoryExists(dir))
        base::ThrowFileError("ディレクトリを作成できません", dir, ec ? ec.value() : ENOTDIR);
    return dir;
}

}  // namespace tavorin::cli
