#include "platform/AppDir.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "platform/Cp932Codec.h"

namespace tavorin::platform {
namespace {

std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string UserHome()
{
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            home = pw->pw_dir;
        }
    }
    return home;
}

std::string ExecutableDir()
{
    if (QCoreApplication::instance() != nullptr) {
        return NativePathFromQString(QCoreApplication::applicationDirPath());
    }
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    return exe.parent_path().string();
}

bool IsWritableDir(const std::string& dir)
{
    return !dir.empty() && DirectoryExists(dir) && access(dir.c_str(), W_OK) == 0;
}

void EnsureDirectory(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!DirectoryExists(dir)) {
        ThrowFileError("ディレクトリを作成できません", dir, ec ? ec.value() : ENOTDIR);
    }
}

}  // namespace

std::optional<QString> HomeArgument(const QStringList& arguments)
{
    const QString flag = QStringLiteral("--home");
    const QString prefix = QStringLiteral("--home=");
    std::optional<QString> found;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        QString value;
        if (arg == flag) {
            if (i + 1 < arguments.size()) value = arguments[++i];
        } else if (arg.startsWith(prefix)) {
            value = arg.mid(prefix.size());
        } else {
            continue;
        }
        // Falling back to another directory would quietly use the wrong files.
        if (value.isEmpty()) throw Error("--home の後にディレクトリを指定してください。");
        found = value;
    }
    return found;
}

std::string ResolveAppDir(const QStringList& arguments)
{
    std::optional<std::string> homeArg;
    if (const std::optional<QString> given = HomeArgument(arguments)) {
        homeArg = NativePathFromQString(QDir::cleanPath(QDir(*given).absolutePath()));
    }
    const std::string exeDir = homeArg ? std::string() : ExecutableDir();
    const std::string dir = ChooseAppDir(homeArg, exeDir, !homeArg && IsWritableDir(exeDir),
                                         EnvOrEmpty("XDG_DATA_HOME"), UserHome());
    EnsureDirectory(dir);
    return dir;
}

}  // namespace tavorin::platform
