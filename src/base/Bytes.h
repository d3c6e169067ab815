#pragma once
#include <cstddef>
#include <cstring>

namespace tavorin::base {

// The last c in the n bytes at p, or nullptr: memrchr, which only glibc has.
inline const char* FindLastByte(const char* p, char c, std::size_t n)
{
#if defined(__GLIBC__)
    return static_cast<const char*>(::memrchr(p, c, n));
#else
    while (n > 0) {
        if (p[--n] == c) return p + n;
    }
    return nullptr;
#endif
}

}  // namespace tavorin::base
