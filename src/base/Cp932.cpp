#include "base/Cp932.h"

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

}  // namespace tavorin::base
