#include "base/AppDirRule.h"

#include "base/FileSystem.h"

namespace tavorin {

std::string ChooseAppDir(const std::optional<std::string>& homeArg, const std::string& exeDir,
                         bool exeDirWritable, const std::string& xdgDataHome,
                         const std::string& home)
{
    if (homeArg) return WithTrailingSlash(*homeArg);
    if (exeDirWritable && !exeDir.empty()) return WithTrailingSlash(exeDir);
    const std::string dataHome = (!xdgDataHome.empty() && xdgDataHome.front() == '/')
                                     ? xdgDataHome
                                     : WithTrailingSlash(home) + ".local/share";
    return WithTrailingSlash(dataHome) + "Tavorin/";
}

}  // namespace tavorin
