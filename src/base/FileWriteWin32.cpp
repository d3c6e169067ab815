// The Windows side of base/FileWrite.h: the same functions, rules and
// messages, on UTF-8 paths turned into UTF-16 for the wide calls.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "base/Error.h"
#include "base/FileWrite.h"
#include "base/PathWin32.h"

namespace tavorin::base {

namespace {

constexpr const char* kCannotWrite = "ファイルに書き込めません";
constexpr std::size_t kBufferSize = 1 << 20;

[[noreturn]] void ThrowNotRegular(const char* what, const std::string& path)
{
    throw Error(std::string(what) + ": " + path + " (通常のファイルではありません)");
}

std::wstring WideOrThrow(const char* what, const std::string& path)
{
    std::wstring wide;
    if (!win32::Widen(path, wide)) ThrowFileError(what, path, errno);
    return wide;
}

// Everything into a C runtime descriptor opened in binary mode; false with
// errno set (ENOSPC for a full disk) when the system refuses the rest.
bool WriteAll(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const unsigned chunk = n > INT_MAX ? INT_MAX : static_cast<unsigned>(n);
        const int w = ::_write(fd, p, chunk);
        if (w < 0) return false;
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// The same for a Win32 handle; written counts what went out before a failure.
bool WriteAll(HANDLE h, const char* p, std::size_t n, std::size_t& written, DWORD& error)
{
    written = 0;
    while (n > 0) {
        const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
        DWORD w = 0;
        if (!::WriteFile(h, p, chunk, &w, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        if (w == 0) {
            error = ERROR_WRITE_FAULT;
            return false;
        }
        p += w;
        n -= w;
        written += w;
    }
    return true;
}

bool ReadAt(HANDLE h, std::int64_t offset, char* out, DWORD n)
{
    LARGE_INTEGER pos{};
    pos.QuadPart = offset;
    DWORD got = 0;
    return ::SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) &&
           ::ReadFile(h, out, n, &got, nullptr) && got == n;
}

std::string TempNameFor(const std::string& target, int attempt)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t start = win32::LastComponentStart(target);
    // A leading dot keeps the half-written sibling out of the directory listers.
    return target.substr(0, start) + "." + target.substr(start) + ".tmp-" +
           std::to_string(::_getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(attempt);
}

// The file a link finally names, so that the link itself stays as it is.
std::string FinalPathOf(const std::wstring& wide, const std::string& fallback)
{
    HANDLE h =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fallback;
    std::wstring buf(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= buf.size()) {
        buf.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    ::CloseHandle(h);
    if (n == 0 || n >= buf.size()) return fallback;
    buf.resize(n);
    return win32::Narrow(buf);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)), target_(path_)
{
    const std::wstring wide = WideOrThrow(kCannotWrite, path_);
    const DWORD linkAttrs = ::GetFileAttributesW(wide.c_str());
    if (linkAttrs != INVALID_FILE_ATTRIBUTES && (linkAttrs & FILE_ATTRIBUTE_REPARSE_POINT))
        target_ = FinalPathOf(wide, path_);
    switch (win32::Classify(target_)) {
        case win32::Kind::Missing:
            break;
        case win32::Kind::Directory:
            ThrowFileError(kCannotWrite, path_, EISDIR);
        case win32::Kind::Other:
            ThrowNotRegular(kCannotWrite, path_);
        case win32::Kind::Regular: {
            // Windows refuses to replace a read-only file (Wine allows it):
            // it stays read-only on every system, as the profile functions
            // would leave it.
            const DWORD attrs = ::GetFileAttributesW(WideOrThrow(kCannotWrite, target_).c_str());
            if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY))
                ThrowFileError(kCannotWrite, path_, EACCES);
            break;
        }
    }
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = TempNameFor(target_, attempt);
        fd_ = ::_wopen(WideOrThrow(kCannotWrite, temp_).c_str(),
                       _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
        if (fd_ < 0 && (errno != EEXIST || attempt > 100))
            ThrowFileError(kCannotWrite, path_, errno);
    }
    buf_.reserve(kBufferSize);
}

namespace {

void DeleteTemp(const std::string& temp)
{
    std::wstring wide;
    if (win32::Widen(temp, wide)) ::DeleteFileW(wide.c_str());
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter()
{
    if (fd_ >= 0) {
        ::_close(fd_);
        DeleteTemp(temp_);
    }
}

void AtomicFileWriter::Fail(int err)
{
    if (fd_ >= 0) {
        ::_close(fd_);
        fd_ = -1;
    }
    DeleteTemp(temp_);
    ThrowFileError(kCannotWrite, path_, err);
}

void AtomicFileWriter::Flush()
{
    if (!buf_.empty() && !WriteAll(fd_, buf_.data(), buf_.size())) Fail(errno);
    buf_.clear();
}

void AtomicFileWriter::Write(std::string_view bytes)
{
    if (fd_ < 0) ThrowFileError(kCannotWrite, path_, EBADF);
    if (buf_.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            if (!WriteAll(fd_, bytes.data(), bytes.size())) Fail(errno);
            return;
        }
    }
    buf_.append(bytes);
}

void AtomicFileWriter::Commit()
{
    if (fd_ < 0) ThrowFileError(kCannotWrite, path_, EBADF);
    Flush();
    if (::_commit(fd_) != 0) Fail(errno);
    int fd = fd_;
    fd_ = -1;
    if (::_close(fd) != 0) Fail(errno);

    const std::wstring target = WideOrThrow(kCannotWrite, target_);
    const std::wstring temp = WideOrThrow(kCannotWrite, temp_);
    // ReplaceFileW keeps the old file's attributes and security; where it
    // cannot work (no old file, a file system without it), a rename with
    // write-through does the same job with the new file's attributes.
    if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr)) {
        return;
    }
    if (!::MoveFileExW(temp.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(win32::ErrnoFrom(::GetLastError()));
}

void WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    AtomicFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

void AppendToExistingFile(const std::string& path, std::string_view bytes,
                          bool prependLineBreakIfNeeded)
{
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const std::wstring wide = WideOrThrow("ファイルを開けません", path);
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end,
    // even when Winny appends at the same time. OPEN_EXISTING: the file is
    // Winny's, and a missing one is an error to show, not a file to make.
    HANDLE h = ::CreateFileW(wide.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, kShareAll,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        int err = win32::ErrnoFrom(::GetLastError());
        if (err == EACCES && win32::Classify(path) == win32::Kind::Directory) err = EISDIR;
        ThrowFileError("ファイルを開けません", path, err);
    }
    struct Closer {
        HANDLE h;
        ~Closer() { ::CloseHandle(h); }
    } closer{h};
    const bool regular = ::GetFileType(h) == FILE_TYPE_DISK;

    if (bytes.empty()) return;
    std::string batch;
    LARGE_INTEGER size{};
    if (regular && !::GetFileSizeEx(h, &size))
        ThrowFileError("ファイルを開けません", path, win32::ErrnoFrom(::GetLastError()));
    if (prependLineBreakIfNeeded && regular && size.QuadPart > 0) {
        HANDLE r = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (r == INVALID_HANDLE_VALUE)
            ThrowFileError("ファイルを読み込めません", path, win32::ErrnoFrom(::GetLastError()));
        char last = 0;
        const bool ok = ReadAt(r, size.QuadPart - 1, &last, 1);
        const DWORD error = ::GetLastError();
        ::CloseHandle(r);
        if (!ok) ThrowFileError("ファイルを読み込めません", path, win32::ErrnoFrom(error));
        if (last != '\n') batch = "\r\n";
    }
    batch.append(bytes);

    std::size_t written = 0;
    DWORD error = 0;
    if (!WriteAll(h, batch.data(), batch.size(), written, error)) {
        // A disk that filled up within the batch left part of a line, which
        // Winny would take for a keyword condition. Take back exactly our own
        // bytes, and only while the file still ends with them.
        if (written > 0 && regular) {
            HANDLE t = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (t != INVALID_HANDLE_VALUE) {
                LARGE_INTEGER now{};
                std::string tail(written, '\0');
                if (::GetFileSizeEx(t, &now) &&
                    now.QuadPart >= static_cast<std::int64_t>(written) &&
                    ReadAt(t, now.QuadPart - static_cast<std::int64_t>(written), tail.data(),
                           static_cast<DWORD>(written)) &&
                    tail == std::string_view(batch).substr(0, written)) {
                    LARGE_INTEGER cut{};
                    cut.QuadPart = now.QuadPart - static_cast<std::int64_t>(written);
                    // Should this fail too, the message below still says the
                    // append failed.
                    if (::SetFilePointerEx(t, cut, nullptr, FILE_BEGIN)) ::SetEndOfFile(t);
                }
                ::CloseHandle(t);
            }
        }
        ThrowFileError(kCannotWrite, path, win32::ErrnoFrom(error));
    }
    if (regular && !::FlushFileBuffers(h))
        ThrowFileError(kCannotWrite, path, win32::ErrnoFrom(::GetLastError()));
}

}  // namespace tavorin::base
