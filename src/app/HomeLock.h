#pragma once
// One running window per home: two copies on one home would purge each
// other's captures and overwrite each other's settings and histories.
#include <QLockFile>
#include <QString>
#include <memory>
#include <string>

namespace tavorin::app {
class MainWindow;
}

namespace tavorin::app {

// The lock file in the home; a dot name keeps it out of the listings.
constexpr const char* kHomeLockName = ".Tavorin.lock";

struct HomeLock {
    std::unique_ptr<QLockFile> lock;  // held when set
    bool inUse = false;               // another running copy holds the home
};

// Takes the home for this process. A lock left by a process that is gone is
// taken over. A home where no lock can be made (read-only) is not in use:
// the window starts there without the lock, as before.
HomeLock LockHome(const std::string& appDir);

// What a second start on the home says.
QString HomeInUseMessage(const std::string& appDir);

// Deletes the half-written files that an interrupted save of ours left in
// the home, in TEMP and in the saved sets. Only for the holder of the lock:
// no other copy can be writing them then.
void RemoveWriteLeftovers(const std::string& appDir);

// The main window on the home, holding its lock; or, when another running
// copy has the home, the message and null, without touching any file.
std::unique_ptr<MainWindow> OpenMainWindow(const std::string& appDir);

}  // namespace tavorin::app
