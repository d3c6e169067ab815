#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The option that names the program's directory, DIR after it as the next
// argument or after "=". A macro too, for the usage texts written as literals.
#define TAVORIN_HOME_OPTION "--home"

namespace tavorin::base {

inline constexpr std::string_view kHomeOption = TAVORIN_HOME_OPTION;

// The home option at args[i]: how many arguments it takes (0 when args[i] is
// something else, 1 for "OPTION=DIR", 2 for "OPTION DIR") and its DIR;
// complete is false when the option is the last argument, DIR missing.
struct HomeOption {
    std::size_t length = 0;
    bool complete = true;
    std::string dir;
};
HomeOption HomeOptionAt(const std::vector<std::string>& args, std::size_t i);

// Every DIR the arguments give the home option, in order, anywhere among them;
// one given without a DIR is empty.
std::vector<std::string> HomeOptionValues(const std::vector<std::string>& args);

// The last of them, if any. Throws Error when one is empty: falling back to
// another directory would quietly use the wrong files.
std::optional<std::string> HomeOptionValue(const std::vector<std::string>& args);

// Where the program keeps its files, chosen without touching the file
// system: homeArg (the home option's DIR, already absolute) when given;
// otherwise the executable's directory when it is writable (portable use);
// otherwise $XDG_DATA_HOME/Tavorin/, xdgDataHome being ignored unless
// absolute (as the XDG rules say), or HOME/.local/share/Tavorin/. Ends with
// "/". The window and the batch scan both choose by it.
std::string ChooseAppDir(const std::optional<std::string>& homeArg, const std::string& exeDir,
                         bool exeDirWritable, const std::string& xdgDataHome,
                         const std::string& home);

}  // namespace tavorin::base
