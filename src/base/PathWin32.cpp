/*
 * Converts paths between UTF-8 and UTF-16 and turns Win32 error codes into errno values. Classify
 * builds on both: it widens the path, opens a handle just to query it, and reports a failure as
 * Missing. The reason is then in errno, which alone tells an absent file from one that could not
 * be opened.
 */
#include "base/PathWin32.h"

#include <cerrno>

namespace tavorin::base::win32 {

bool Widen(std::string_view utf8, std::wstring& wide)
{
    wide.clear();
    if (utf8.empty()) return true;
    // The call with no buffer only measures. MB_ERR_INVALID_CHARS makes malformed bytes fail here
    // instead of turning into replacement characters, which would name another file. The length is
    // passed, so n counts no terminating null.
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) {
        errno = EINVAL;
        return false;
    }
    wide.resize(static_cast<std::size_t>(n));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                          wide.data(), n);
    return true;
}

// There is no error result: a failed conversion comes back as the empty string, the same as empty
// input.
std::string Narrow(std::wstring_view wide)
{
    if (wide.empty()) return std::string();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                              nullptr, nullptr);
    return out;
}

int ErrnoFrom(DWORD error)
{
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        // A file that another process holds open without sharing reads as EACCES too, just like
        // missing permission.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

std::size_t LastComponentStart(std::string_view path)
{
    // "C:\dir\a.txt" gives 7 and "C:name" gives 2. A path that ends in a separator gives its own
    // size, meaning an empty last component.
    const std::size_t sep = path.find_last_of("/\\");
    if (sep != std::string_view::npos) return sep + 1;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return 2;
    return 0;
}

Kind Classify(const std::string& path, std::int64_t* size)
{
    std::wstring wide;
    // Widen accepts empty text, so the empty path is caught here and gets ENOENT, as stat gives.
    if (path.empty()) {
        errno = ENOENT;
        return Kind::Missing;
    }
    if (!Widen(path, wide)) return Kind::Missing;
    // No access asked for: only the attributes, which no share mode refuses.
    // Backup semantics let the call open a directory; links are followed.
    HANDLE h =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ErrnoFrom(::GetLastError());
        return Kind::Missing;
    }
    // Stays Other for a handle that is not a disk file, such as a device or pipe, or when the
    // query fails; *size is then left untouched.
    Kind kind = Kind::Other;
    if (::GetFileType(h) == FILE_TYPE_DISK) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileInformationByHandle(h, &info)) {
            kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Directory
                                                                      : Kind::Regular;
            // The high half is widened before the shift, since shifting a 32-bit value by 32 is
            // undefined. High 1 and low 5 give 4294967301.
            if (size)
                *size = static_cast<std::int64_t>(
                    (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        }
    }
    ::CloseHandle(h);
    return kind;
}

}  // namespace tavorin::base::win32
