/*
 * Checks, lists, copies and deletes files and directories through POSIX calls, keeping no state
 * between calls. The existence checks follow symbolic links, while listing and deletion look at
 * the link itself. Failures come back as false or an empty list, except in the copy, which throws
 * Error and hands its bytes to AtomicFileWriter.
 */
#include "base/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "base/FileWrite.h"

namespace tavorin::base {

bool FileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectories(const std::string& path)
{
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The end state decides, not ec: a directory that already existed counts as success.
    return DirectoryExists(path);
}

std::vector<DirEntry> ListDirectory(const std::string& dir)
{
    std::vector<DirEntry> entries;
    if (dir.empty()) return entries;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return entries;
    std::string prefix = WithTrailingSlash(dir);
    while (const dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = false;
        if (e->d_type == DT_DIR) {
            isDir = true;
        } else if (e->d_type == DT_UNKNOWN) {
            // Some file systems leave d_type unknown, so the entry itself is asked; lstat keeps a
            // link from passing as its target.
            struct stat st {};
            isDir = ::lstat((prefix + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        // A symbolic link is never taken for a directory: walking into one
        // could leave the tree, and the purge of TEMP deletes what it lists.
        entries.push_back({std::move(name), isDir});
    }
    ::closedir(d);
    return entries;
}

void CopyFileReplacing(const std::string& src, const std::string& dst)
{
    int fd = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowFileError("ファイルを開けません", src, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // open with O_RDONLY succeeds on a directory, so it is refused here, before the writer creates
    // a sibling of dst.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        ThrowFileError("ファイルを開けません", src, EISDIR);

    AtomicFileWriter writer(dst);
    std::string buf(1 << 20, '\0');
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileError("ファイルを読み込めません", src, errno);
        if (n == 0) break;
        writer.Write(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    }
    // Until this call dst is untouched; a read error above throws and the writer's destructor
    // removes the sibling.
    writer.Commit();
}

bool DeleteFileNoThrow(const std::string& path)
{
    struct stat st {};
    // With lstat a link to a directory, or a dangling one, is still deleted, and its target stays.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool RemoveDirectoryNoThrow(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

std::string WithTrailingSlash(const std::string& dir)
{
    // An empty directory name stays empty: "/" would turn it into the root.
    if (dir.empty() || dir.back() == '/') return dir;
    // "a/b" becomes "a/b/", while "a/b/" was returned unchanged above.
    return dir + "/";
}

}  // namespace tavorin::base
