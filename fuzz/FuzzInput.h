#pragma once
// Helpers shared by the fuzz targets: cutting one input into parts, checks
// that crash loudly, and scratch files private to the running process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::fuzz {

// 0xFF never occurs in CP932 text, so it is free to separate the parts of an
// input (the rule, the post number, the text...). The last part takes the
// rest, 0xFF bytes included, so the main text still sees every byte value.
inline std::vector<std::string_view> SplitInput(const std::uint8_t* data, std::size_t size,
                                                std::size_t parts)
{
    // Empty parts still point into the input, as the program's own strings do.
    static const char kNothing = 0;
    std::string_view rest(size == 0 ? &kNothing : reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts) {
        const std::size_t cut = rest.find('\xff');
        if (cut == std::string_view::npos) {
            out.push_back(rest);
            rest.remove_prefix(rest.size());
            continue;
        }
        out.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    out.push_back(rest);
    return out;
}

// A check that must hold for every input. A failure aborts, which the fuzzer
// reports with the input that caused it, and the replay test fails.
[[noreturn]] inline void CheckFailed(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(cond) \
    ((cond) ? (void)0 : ::tavorin::fuzz::CheckFailed(#cond, __FILE__, __LINE__))

inline void WriteFile(const std::string& path, std::string_view bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    FUZZ_CHECK(std::fclose(f) == 0);
}

inline std::string ScratchName(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("tavorin-fuzz-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// A path in the temporary directory that only this process uses (the
// fuzzers run as several processes at once), removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const char* name) : path_(ScratchName(name)) {}
    ~ScratchFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

    void Write(std::string_view bytes) const { WriteFile(path_, bytes); }

private:
    std::string path_;
};

// A directory of its own for this process, ending with "/", removed with
// everything in it at exit.
class ScratchDir {
public:
    explicit ScratchDir(const char* name) : path_(ScratchName(name) + "/")
    {
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace tavorin::fuzz
