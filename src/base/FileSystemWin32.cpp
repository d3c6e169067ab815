// The Windows side of base/FileSystem.h: wide calls on UTF-8 paths, "/" and
// "\" both taken as separators.
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/FileWrite.h"
#include "base/NativeFile.h"
#include "base/PathWin32.h"

namespace tavorin::base {

bool FileExists(const std::string& path) { return win32::Classify(path) == win32::Kind::Regular; }

bool DirectoryExists(const std::string& path)
{
    return win32::Classify(path) == win32::Kind::Directory;
}

bool CreateDirectories(const std::string& path)
{
    std::wstring wide;
    if (path.empty() || !win32::Widen(path, wide)) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(wide), ec);
    return DirectoryExists(path);
}

std::vector<DirEntry> ListDirectory(const std::string& dir)
{
    std::vector<DirEntry> entries;
    std::wstring pattern;
    if (dir.empty() || !win32::Widen(WithTrailingSlash(dir) + "*", pattern)) return entries;
    WIN32_FIND_DATAW found{};
    HANDLE h = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                  nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return entries;
    do {
        std::string name = win32::Narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        // A junction or a directory link is never taken for a directory:
        // walking into one could leave the tree, and the purge of TEMP
        // deletes what it lists.
        const DWORD attrs = found.dwFileAttributes;
        const bool isDir =
            (attrs & FILE_ATTRIBUTE_DIRECTORY) && !(attrs & FILE_ATTRIBUTE_REPARSE_POINT);
        entries.push_back({std::move(name), isDir});
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    return entries;
}

void CopyFileReplacing(const std::string& src, const std::string& dst)
{
    int fd = native::OpenForReading(src, false);
    if (fd < 0) ThrowFileError("ファイルを開けません", src, errno);
    struct Closer {
        int fd;
        ~Closer() { native::Close(fd); }
    } closer{fd};
    native::FileInfo info;
    if (native::Stat(fd, info) && info.isDirectory)
        ThrowFileError("ファイルを開けません", src, EISDIR);

    AtomicFileWriter writer(dst);
    std::string buf(1 << 20, '\0');
    for (;;) {
        const std::int64_t n = native::Read(fd, buf.data(), buf.size());
        if (n < 0) ThrowFileError("ファイルを読み込めません", src, errno);
        if (n == 0) break;
        writer.Write(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    }
    writer.Commit();
}

bool DeleteFileNoThrow(const std::string& path)
{
    std::wstring wide;
    if (path.empty() || !win32::Widen(path, wide)) return false;
    const DWORD attrs = ::GetFileAttributesW(wide.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return false;
    // A link to a directory is deleted as on Linux, the link and not what it
    // names; a real directory is not a file.
    if (attrs & FILE_ATTRIBUTE_DIRECTORY)
        return (attrs & FILE_ATTRIBUTE_REPARSE_POINT) && ::RemoveDirectoryW(wide.c_str());
    if (::DeleteFileW(wide.c_str())) return true;
    // Linux deletes a read-only file in a writable directory; so do we.
    if ((attrs & FILE_ATTRIBUTE_READONLY) &&
        ::SetFileAttributesW(wide.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY)) {
        if (::DeleteFileW(wide.c_str())) return true;
        ::SetFileAttributesW(wide.c_str(), attrs);
    }
    return false;
}

bool RemoveDirectoryNoThrow(const std::string& path)
{
    std::wstring wide;
    return !path.empty() && win32::Widen(path, wide) && ::RemoveDirectoryW(wide.c_str());
}

std::string WithTrailingSlash(const std::string& dir)
{
    // An empty directory name stays empty: "/" would turn it into the root;
    // "C:" stays the current directory of drive C, not its root.
    if (dir.empty() || win32::IsSeparator(dir.back())) return dir;
    if (win32::LastComponentStart(dir) == dir.size()) return dir;
    return dir + "/";
}

}  // namespace tavorin::base
