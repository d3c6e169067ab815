#pragma once
// Small encodings shared by the writing and the reading side of the memory.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin::memory {

// 64-bit FNV-1a: the signature of a hash's only name, so that a lookup can
// tell "the same name" without reading the names.
inline std::uint64_t NameSignature(std::string_view bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A hash's capture list: 4-byte little-endian capture ids.
inline std::size_t CaptureCount(std::string_view list) { return list.size() / 4; }

inline std::uint32_t CaptureAt(std::string_view list, std::size_t i)
{
    const auto* p = reinterpret_cast<const unsigned char*>(list.data()) + 4 * i;
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// Adds id unless the list holds it already.
inline void AddCapture(std::string& list, std::uint32_t id)
{
    for (std::size_t i = 0; i < CaptureCount(list); ++i)
        if (CaptureAt(list, i) == id) return;
    const char bytes[4] = {static_cast<char>(id & 0xff), static_cast<char>((id >> 8) & 0xff),
                           static_cast<char>((id >> 16) & 0xff),
                           static_cast<char>((id >> 24) & 0xff)};
    list.append(bytes, 4);
}

}  // namespace tavorin::memory
