/*
 * Claims a home directory through a lock file before a main window is built on it. OpenMainWindow
 * tries the lock first and either stops with a message or moves the lock into the new window. The
 * path helpers accept a directory with or without its final slash.
 */
#include "app/HomeLock.h"

#include "app/MainWindow.h"
#include "base/WriteLeftovers.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
namespace tavorin::app {

HomeLock LockHome(const std::string& appDir)
{
    HomeLock home;
    std::string dir = appDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    auto lock = std::make_unique<QLockFile>(platform::QStringFromNativePath(dir + kHomeLockName));
    // Only a dead owner makes a lock stale, never its age: a window may stay
    // open for weeks.
    lock->setStaleLockTime(0);
    // A wait of 0 makes a second start answer at once instead of hanging.
    if (lock->tryLock(0)) {
        home.lock = std::move(lock);
    } else {
        // Only LockFailedError means another holder; any other error, such as missing permission,
        // leaves lock null and inUse false, so OpenMainWindow still goes on.
        home.inUse = lock->error() == QLockFile::LockFailedError;
    }
    return home;
}

QString HomeInUseMessage(const std::string& appDir)
{
    return QStringLiteral(u"Tavorinはこのフォルダで既に起動しています。\n") +
           platform::QStringFromNativePath(appDir) +
           QStringLiteral(u"\n起動しているTavorinをお使い下さい。");
}

void RemoveWriteLeftovers(const std::string& appDir)
{
    std::string dir = appDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    base::RemoveAtomicWriteLeftovers(dir, false);
    base::RemoveAtomicWriteLeftovers(dir + "TEMP", true);
    base::RemoveAtomicWriteLeftovers(dir + "File", true);
}

std::unique_ptr<MainWindow> OpenMainWindow(const std::string& appDir)
{
    HomeLock home = LockHome(appDir);
    if (home.inUse) {
        platform::Dialogs().Message(nullptr, HomeInUseMessage(appDir), platform::MsgIcon::Warning);
        return nullptr;
    }
    return std::make_unique<MainWindow>(appDir, std::move(home.lock));
}

}  // namespace tavorin::app
