#pragma once
// Files for tests: a fresh directory under /tmp for one test, removed with
// everything in it, and whole files read and written as bytes.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace tavorin::testing {

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/tavorin-test-XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir()
    {
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
            if (!e.is_symlink()) ::chmod(e.path().c_str(), 0700);
        }
        ::chmod(path_.c_str(), 0700);
        std::filesystem::remove_all(path_, ec);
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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Bytes of a file, or empty when missing.
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tavorin::testing
