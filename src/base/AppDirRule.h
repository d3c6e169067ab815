#pragma once
#include <optional>
#include <string>

namespace tavorin {

// Where the program keeps its files, chosen without touching the file
// system: homeArg (--home, already absolute) when given; otherwise the
// executable's directory when it is writable (portable use); otherwise
// $XDG_DATA_HOME/Tavorin/, xdgDataHome being ignored unless absolute (as
// the XDG rules say), or HOME/.local/share/Tavorin/. Ends with "/". The
// window and the batch scan both choose by it.
std::string ChooseAppDir(const std::optional<std::string>& homeArg, const std::string& exeDir,
                         bool exeDirWritable, const std::string& xdgDataHome,
                         const std::string& home);

}  // namespace tavorin
