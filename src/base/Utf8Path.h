#pragma once
// Our paths are UTF-8 strings on every system. A std::filesystem::path made
// from a std::string takes it in the ANSI code page on Windows, which garbles
// (or refuses) every name outside it: these two cross over instead.
#include <filesystem>
#include <string>
#include <string_view>

namespace tavorin::base {

inline std::filesystem::path PathFromUtf8(std::string_view utf8)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

// The path as UTF-8, its separators as the system writes them.
inline std::string Utf8FromPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.string();
#endif
}

}  // namespace tavorin::base
