#pragma once
#include <QStringList>
#include <optional>
#include <string>

namespace tavorin::platform {

// Where the program keeps its files, as a native path ending with "/":
// --home DIR when given (created when missing); otherwise the executable's
// directory when it is writable (portable use); otherwise
// $XDG_DATA_HOME/Tavorin/ (usually ~/.local/share/Tavorin/).
std::string ResolveAppDir(const QStringList& arguments);

// The value of --home DIR (or --home=DIR) in the arguments, if any.
std::optional<QString> HomeArgument(const QStringList& arguments);

}  // namespace tavorin::platform
