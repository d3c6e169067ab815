#include "base/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/Error.h"

namespace tavorin::base {

namespace {

constexpr const char* kCannotWrite = "ファイルに書き込めません";
constexpr std::size_t kBufferSize = 1 << 20;

// Writes everything, going on after EINTR and partial writes; false with
// errno set when the system refuses the rest.
bool WriteAll(int fd, const char* p, std::size_t n, std::size_t* written = nullptr)
{
    if (written) *written = 0;
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        if (written) *written += static_cast<std::size_t>(w);
    }
    return true;
}

// fsync on a device or pipe is not supported and means nothing there.
bool SyncFile(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        return errno == EINVAL || errno == EROFS;
    }
    return true;
}

std::string DirectoryOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string TempNameFor(const std::string& target, int attempt)
{
    static std::atomic<unsigned> counter{0};
    auto slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // A leading dot keeps the half-written sibling out of the directory listers.
    // IsAtomicWriteLeftover knows this name: keep the two alike.
    return dir + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(attempt);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)), target_(path_)
{
    struct stat st {};
    bool exists = false;
    if (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path_.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    if (::stat(target_.c_str(), &st) == 0) {
        exists = true;
        if (S_ISDIR(st.st_mode)) ThrowFileError(kCannotWrite, path_, EISDIR);
        // A device or a FIFO in the file's place (or at the end of its link)
        // is not ours to replace by a regular file.
        if (!S_ISREG(st.st_mode))
            throw Error(std::string(kCannotWrite) + ": " + path_ +
                        " (通常のファイルではありません)");
        // A read-only file stays read-only, as the profile functions would
        // refuse it, although the directory would allow a rename over it.
        if (::access(target_.c_str(), W_OK) != 0) ThrowFileError(kCannotWrite, path_, errno);
    }
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = TempNameFor(target_, attempt);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt > 100))
            ThrowFileError(kCannotWrite, path_, errno);
    }
    if (exists) (void)::fchmod(fd_, st.st_mode & 07777);
    buf_.reserve(kBufferSize);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

void AtomicFileWriter::Fail(int err)
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    ::unlink(temp_.c_str());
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
    if (!SyncFile(fd_)) Fail(errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    // Make the rename itself durable; a directory that cannot be synced
    // still holds the new file.
    int dir = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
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
    // No O_CREAT, no O_TRUNC: the file is Winny's, and a missing one is an
    // error to show, not a file to make.
    // O_NONBLOCK: a FIFO without a reader fails at once instead of hanging.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) ThrowFileError("ファイルを開けません", path, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) ThrowFileError("ファイルを開けません", path, errno);
    if (S_ISDIR(st.st_mode)) ThrowFileError("ファイルを開けません", path, EISDIR);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    if (bytes.empty()) return;
    std::string batch;
    if (prependLineBreakIfNeeded && S_ISREG(st.st_mode) && st.st_size > 0) {
        int rfd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (rfd < 0) ThrowFileError("ファイルを読み込めません", path, errno);
        char last = 0;
        ssize_t n;
        do {
            n = ::pread(rfd, &last, 1, st.st_size - 1);
        } while (n < 0 && errno == EINTR);
        int err = errno;
        ::close(rfd);
        if (n != 1) ThrowFileError("ファイルを読み込めません", path, n < 0 ? err : EIO);
        if (last != '\n') batch = "\r\n";
    }
    batch.append(bytes);

    std::size_t written = 0;
    if (!WriteAll(fd, batch.data(), batch.size(), &written)) {
        const int err = errno;
        // A disk that filled up within the batch left part of a line, which
        // Winny would take for a keyword condition. Take back exactly our own
        // bytes, and only while nothing was appended after them.
        struct stat now {};
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (written > 0 && S_ISREG(st.st_mode) && end >= static_cast<off_t>(written) &&
            ::fstat(fd, &now) == 0 && now.st_size == end) {
            // Should this fail too, the message below still says the append failed.
            [[maybe_unused]] const int rc = ::ftruncate(fd, end - static_cast<off_t>(written));
        }
        ThrowFileError(kCannotWrite, path, err);
    }
    if (!SyncFile(fd)) ThrowFileError(kCannotWrite, path, errno);
}

}  // namespace tavorin::base
