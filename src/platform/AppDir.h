#pragma once
#include <QStringList>
#include <optional>
#include <string>

namespace tavorin::platform {

// Where the program keeps its files, as a native path ending with "/":
// --home DIR when given (created with its parents when missing, made
// absolute); otherwise the executable's directory when it is writable
// (portable use); otherwise $XDG_DATA_HOME/Tavorin/ (usually
// ~/.local/share/Tavorin/), created. Needs no QApplication (the batch mode
// calls it). Throws Error when the chosen directory cannot be created.
std::string ResolveAppDir(const QStringList& arguments);

// The value of --home DIR (or --home=DIR) in the arguments, if any; the last
// one wins. Throws Error when --home has no directory after it.
std::optional<QString> HomeArgument(const QStringList& arguments);

// The choice of ResolveAppDir without touching the file system: homeArg is
// already absolute; xdgDataHome is ignored unless absolute (as the XDG rules
// say), home is the user's home directory. Ends with "/".
std::string ChooseAppDir(const std::optional<std::string>& homeArg, const std::string& exeDir,
                         bool exeDirWritable, const std::string& xdgDataHome,
                         const std::string& home);

}  // namespace tavorin::platform
