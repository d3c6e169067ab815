#pragma once
// The system's side of choosing the program's folder (ChooseAppDir is the
// rule): where the executable is, whether files can be made there, and the
// user's own data folder. One side per system.
#include <optional>
#include <string>

namespace tavorin::base {

// The running executable's folder, native, without a closing separator;
// empty when it cannot be told.
std::string ExecutableDir();

// Whether the program may create files in dir (an existing folder).
bool IsWritableDir(const std::string& dir);

// ChooseAppDir with this system's user folders: $XDG_DATA_HOME, then HOME
// (or the password entry) on Linux; %APPDATA%\Tavorin\ on Windows.
std::string ChooseSystemAppDir(const std::optional<std::string>& homeArg, const std::string& exeDir,
                               bool exeDirWritable);

}  // namespace tavorin::base
