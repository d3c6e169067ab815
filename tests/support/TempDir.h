#pragma once
// Files for tests: a fresh directory under the system's temporary directory
// for one test, removed with everything in it, and whole files read and
// written as bytes. Paths are UTF-8 on every system; on Windows the directory
// is a native one ("C:\...\Temp\tavorin-test-...").
#ifdef _WIN32
#include "base/WindowsApi.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/Utf8Path.h"

namespace tavorin::testing {

// A UTF-8 path as the standard library wants it on every system.
inline std::filesystem::path FsPath(const std::string& utf8) { return base::PathFromUtf8(utf8); }

inline std::string Utf8(const std::filesystem::path& p) { return base::Utf8FromPath(p); }

// The path with "/" between its names. Windows takes "\" and "/" alike, and
// a path there may come back from the program written either way; on other
// systems a "\" is part of a name and stays.
inline std::string Slashed(std::string path)
{
#ifdef _WIN32
    for (char& c : path)
        if (c == '\\') c = '/';
#endif
    return path;
}

class TempDir {
public:
    TempDir()
    {
        std::random_device seed;
        std::mt19937 random(seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::error_code ec;
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto dir = base / ("tavorin-test-" + std::to_string(random() % 100000000));
            if (std::filesystem::create_directory(dir, ec)) {
                path_ = Utf8(dir);
                return;
            }
        }
        throw std::runtime_error("cannot make a directory in " + Utf8(base));
    }
    ~TempDir()
    {
        std::error_code ec;
        const std::filesystem::path top = FsPath(path_);
        for (auto& e : std::filesystem::recursive_directory_iterator(top, ec)) {
            if (!e.is_symlink())
                std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        }
        std::filesystem::permissions(top, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(top, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory with a trailing "/".
    std::string Dir() const { return path_ + "/"; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Replaces the file with the bytes; throws when it cannot, so that a test
// never goes on over a fixture it did not get.
inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Bytes of a file, or empty when missing.
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(FsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Portable stand-ins for the few POSIX calls the tests make.
inline bool MakeDir(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::create_directory(FsPath(path), ec);
}

inline void SetReadOnly(const std::string& path, bool readOnly)
{
    using std::filesystem::perms;
    std::error_code ec;
    std::filesystem::permissions(
        FsPath(path), perms::owner_write | perms::group_write | perms::others_write,
        readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add, ec);
}

// Root writes where permissions say no; there is no such user on Windows.
inline bool RunningAsRoot()
{
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// Whether this process may write to a file made read-only: root may on
// POSIX, and so may Wine run by Unix root (Wine asks Unix, not the file's
// attribute); Windows itself refuses. Found out once, on a file of its own.
inline bool WritesReadOnlyFiles()
{
#ifdef _WIN32
    static const bool writes = [] {
        const std::filesystem::path probe =
            std::filesystem::temp_directory_path() /
            ("tavorin-read-only-" + std::to_string(::GetCurrentProcessId()));
        const HANDLE made = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_READONLY, nullptr);
        if (made == INVALID_HANDLE_VALUE) return false;
        ::CloseHandle(made);
        const HANDLE again = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (again != INVALID_HANDLE_VALUE) ::CloseHandle(again);
        ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(probe.c_str());
        return again != INVALID_HANDLE_VALUE;
    }();
    return writes;
#else
    return RunningAsRoot();
#endif
}

// What tells one file from another on the same disk (the inode, or the file
// index on Windows): a file appended to keeps it, a replacement does not.
// 0 when the file cannot be examined.
inline std::uint64_t FileId(const std::string& path)
{
#ifdef _WIN32
    HANDLE h = ::CreateFileW(FsPath(path).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    return ok ? (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow : 0;
#else
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
#endif
}

}  // namespace tavorin::testing
