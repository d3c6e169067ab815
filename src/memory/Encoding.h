#pragma once
// Small encodings shared by the writing and the reading side of the memory.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The spellings a hash may be remembered under, the case of its letters
// aside: as given, then all in lower case, then all in upper case, each
// once. Hashes are hexadecimal: a text that holds anything else than ASCII
// letters and digits has only the one.
inline std::vector<std::string> HashSpellings(const std::string& text)
{
    std::vector<std::string> out = {text};
    std::string lower = text, upper = text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            lower[i] = static_cast<char>(c - 'A' + 'a');
        } else if (c >= 'a' && c <= 'z') {
            upper[i] = static_cast<char>(c - 'a' + 'A');
        } else if (c < '0' || c > '9') {
            return out;
        }
    }
    for (const std::string& s : {lower, upper})
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
}

}  // namespace tavorin::memory
