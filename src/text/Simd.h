#pragma once
// Wider vectors where the processor has them: AVX2 is chosen at run time,
// beside the SSE2 every x86-64 has. Not on Windows, where GCC does not align
// the stack for the spills of 32-byte vectors.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#define TAVORIN_AVX2 1
#include <immintrin.h>

namespace tavorin::text {

inline bool HasAvx2() noexcept
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace tavorin::text
#endif
