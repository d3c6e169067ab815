/*
 * Finds the home option in an argument list and chooses the program's directory. HomeOptionAt
 * reads one position, HomeOptionValues walks the list by the lengths it returns, and
 * HomeOptionValue keeps the last value; ChooseAppDir works only from the values passed to it.
 */
#include "base/AppDirRule.h"

#include "base/Error.h"
#include "base/FileSystem.h"

namespace tavorin::base {

HomeOption HomeOptionAt(const std::vector<std::string>& args, std::size_t i)
{
    const std::string& arg = args[i];
    if (arg == kHomeOption) {
        // Length 2 steps past the end here, so callers must loop with "<", not "!=".
        if (i + 1 == args.size()) return {2, false, std::string()};
        return {2, true, args[i + 1]};
    }
    // The size test keeps the index in range; "--home=" matches with an empty dir, "--homes" not
    // at all.
    if (arg.size() > kHomeOption.size() && arg.starts_with(kHomeOption) &&
        arg[kHomeOption.size()] == '=')
        return {1, true, arg.substr(kHomeOption.size() + 1)};
    return {};
}

std::vector<std::string> HomeOptionValues(const std::vector<std::string>& args)
{
    std::vector<std::string> values;
    for (std::size_t i = 0; i < args.size();) {
        HomeOption home = HomeOptionAt(args, i);
        if (home.length == 0) {
            ++i;
            continue;
        }
        values.push_back(std::move(home.dir));
        // DIR is skipped unread: "--home --home x" yields the single value "--home".
        i += home.length;
    }
    return values;
}

std::optional<std::string> HomeOptionValue(const std::vector<std::string>& args)
{
    std::optional<std::string> last;
    for (std::string& dir : HomeOptionValues(args)) {
        // Checked for each value, so an empty one throws even when a good one follows.
        if (dir.empty())
            throw Error(std::string(kHomeOption) + " の後にディレクトリを指定してください。");
        last = std::move(dir);
    }
    return last;
}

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

}  // namespace tavorin::base
