#pragma once
#include <cstddef>
#include <string_view>

namespace tavorin::base {

// CP932 lead bytes, fixed: the program's data is Shift_JIS whatever the locale.
constexpr bool IsLeadByte(unsigned char b) noexcept
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// True when the byte at pos begins on the second byte of a double-byte
// character: the lead-byte run right before it has odd length.
bool IsSecondByteAt(std::string_view text, std::size_t pos) noexcept;

}  // namespace tavorin::base
