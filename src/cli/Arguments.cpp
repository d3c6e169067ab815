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
        exeDir = base::ExecutableDir();
    }
    const std::string dir =
        base::ChooseSystemAppDir(homeArg, exeDir, !exeDir.empty() && base::IsWritableDir(exeDir));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!base::DirectoryExists(dir))
        base::ThrowFileError("ディレクトリを作成できません", dir, ec ? ec.value() : ENOTDIR);
    return dir;
}

}  // namespace tavorin::cli
