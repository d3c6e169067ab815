#pragma once
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "base/AppDirRule.h"

namespace tavorin::platform {

// Where the program keeps its files, as a native path ending with "/":
// the home option's DIR when given (created with its parents when missing, made
// absolute); otherwise the executable's directory when it is writable
// (portable use); otherwise $XDG_DATA_HOME/Tavorin/ (usually
// ~/.local/share/Tavorin/), created; see ChooseAppDir. Needs no QApplication (the batch mode
// calls it). Throws Error when the chosen directory cannot be created.
std::string ResolveAppDir(const QStringList& arguments);

// The home option's DIR in the arguments, if any (HomeOptionValue, for
// QString arguments); the last one wins. Throws Error when one has no DIR.
std::optional<QString> HomeArgument(const QStringList& arguments);

// Throws Error when a home option's DIR among the raw arguments is not valid
// UTF-8: a QString would hold U+FFFD in place of its bad bytes and name
// another folder than the one given, so the window refuses it instead.
void RefuseUnreadableHome(const std::vector<std::string>& rawArguments);

}  // namespace tavorin::platform
