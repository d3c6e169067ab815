#include "base/Cp932.h"

#include "base/Cp932Convert.h"  // Utf8SequenceAt, shared by both sides

namespace tavorin::base {

bool IsSecondByteAt(std::string_view text, std::size_t pos) noexcept
{
    if (pos == 0 || pos > text.size()) return false;
    // After any byte that is not a lead byte a character begins, so only the
    // run of lead bytes right before pos decides: they pair up from its start.
    std::size_t run = 0;
    for (std::size_t i = pos; i > 0 && IsLeadByte(static_cast<unsigned char>(text[i - 1])); --i) {
        ++run;
    }
    return run % 2 == 1;
}

std::size_t Utf8SequenceAt(const unsigned char* p, std::size_t left)
{
    const unsigned char b = p[0];
    if (b < 0x80) return 1;
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < left && p[i] >= lo && p[i] <= hi;
    };
    if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

}  // namespace tavorin::base
