#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "base/NativeFile.h"
#include "base/PathWin32.h"

namespace tavorin::base::native {

namespace {

void Fill(const struct _stat64& st, FileInfo& info)
{
    info.isDirectory = (st.st_mode & _S_IFMT) == _S_IFDIR;
    info.isRegular = (st.st_mode & _S_IFMT) == _S_IFREG;
    info.size = static_cast<std::int64_t>(st.st_size);
}

}  // namespace

int OpenForReading(const std::string& path, bool /*nonBlocking: no FIFOs by path here*/)
{
    std::wstring wide;
    if (!win32::Widen(path, wide)) return -1;
    // Shared for deleting and renaming too, as on Linux: a reader must not
    // stop the purge of TEMP or the replace of a settings file.
    HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = win32::ErrnoFrom(::GetLastError());
        // Without backup semantics a directory cannot be opened: "access denied".
        if (errno == EACCES && win32::Classify(path) == win32::Kind::Directory) errno = EISDIR;
        return -1;
    }
    // A C runtime descriptor in binary mode: text mode would drop CRs and
    // stop at 0x1A.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        errno = EMFILE;
    }
    return fd;
}

void EndNonBlocking(int) {}

bool Stat(int fd, FileInfo& info)
{
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) return false;
    Fill(st, info);
    return true;
}

bool Stat(const std::string& path, FileInfo& info)
{
    info = FileInfo{};
    switch (win32::Classify(path, &info.size)) {
        case win32::Kind::Missing:
            return false;
        case win32::Kind::Directory:
            info.isDirectory = true;
            break;
        case win32::Kind::Regular:
            info.isRegular = true;
            break;
        case win32::Kind::Other:
            break;
    }
    return true;
}

std::int64_t Read(int fd, void* buf, std::size_t n)
{
    // _read counts in unsigned int and reports at most INT_MAX.
    const unsigned chunk = n > INT_MAX ? INT_MAX : static_cast<unsigned>(n);
    return ::_read(fd, buf, chunk);
}

void Close(int fd) { ::_close(fd); }

}  // namespace tavorin::base::native
