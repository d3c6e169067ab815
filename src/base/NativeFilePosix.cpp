/*
 * Thin layer over the POSIX file calls, in which a failed call leaves errno as the system set it.
 * Both Stat forms share Fill.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/NativeFile.h"

namespace tavorin::base::native {

namespace {

void Fill(const struct stat& st, FileInfo& info)
{
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isRegular = S_ISREG(st.st_mode);
    info.size = static_cast<std::int64_t>(st.st_size);
}

}  // namespace

int OpenForReading(const std::string& path, bool nonBlocking)
{
    // O_CLOEXEC keeps the descriptor from passing into a program started by exec.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0));
}

// The other status flags are read first and written back, so only O_NONBLOCK changes.
void EndNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

bool Stat(int fd, FileInfo& info)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    Fill(st, info);
    return true;
}

bool Stat(const std::string& path, FileInfo& info)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    Fill(st, info);
    return true;
}

std::int64_t Read(int fd, void* buf, std::size_t n)
{
    for (;;) {
        ssize_t got = ::read(fd, buf, n);
        // The signal came before any byte was read, so repeating the call loses nothing.
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

void Close(int fd) { ::close(fd); }

}  // namespace tavorin::base::native
