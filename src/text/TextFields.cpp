#include "text/TextFields.h"

#include <algorithm>
#include <cstring>

#include "base/Cp932.h"

namespace tavorin::text {

namespace {

bool Lead(char c) noexcept { return base::IsLeadByte(static_cast<unsigned char>(c)); }

// Cuts at the separator found at 1-based position p (0: none).
std::string_view CutAt(std::string_view& line, std::size_t p) noexcept
{
    if (p == 0) {
        std::string_view all = line;
        line = {};
        return all;
    }
    std::string_view head = line.substr(0, p - 1);
    line.remove_prefix(p);
    return head;
}

std::string_view NthPiece(std::string_view line, int n, std::string_view sep) noexcept
{
    for (int i = 1; i < n; ++i) {
        std::size_t p = AnsiPos(sep, line);
        if (p == 0) break;
        line.remove_prefix(p);
    }
    std::size_t p = AnsiPos(sep, line);
    return p ? line.substr(0, p - 1) : line;
}

std::string ToOwned(std::string& line, std::string_view (*pop)(std::string_view&) noexcept)
{
    std::string_view view = line;
    std::string head(pop(view));
    line.erase(0, line.size() - view.size());
    return head;
}

}  // namespace

std::size_t AnsiPos(std::string_view sub, std::string_view text) noexcept
{
    const std::size_t m = sub.size();
    const std::size_t n = text.size();
    if (m == 0 || n == 0 || m > n) return 0;
    const char* base = text.data();
    std::size_t from = 0;
    // A known character start at or before every candidate still to be
    // tested: the parity of the lead bytes between it (or the last non-lead
    // byte) and a candidate tells a second byte, in linear time overall.
    std::size_t boundary = 0;
    while (from + m <= n) {
        // memchr on the first byte beats memmem on the short texts and words
        // of this program, whose setup costs more than the search.
        const void* hit = std::memchr(base + from, sub[0], n - m + 1 - from);
        if (!hit) return 0;
        std::size_t c = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
        if (m > 1 && std::memcmp(base + c + 1, sub.data() + 1, m - 1) != 0) {
            from = c + 1;
            continue;
        }
        std::size_t k = c;
        while (k > boundary && Lead(base[k - 1])) --k;
        if ((c - k) % 2 == 0) return c + 1;
        boundary = c + 1;  // c ends a character
        from = c + 1;
    }
    return 0;
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement)
{
    std::string out;
    if (text.empty()) return out;
    std::string_view rest = text;
    while (std::size_t p = AnsiPos(find, rest)) {
        out.append(rest.substr(0, p - 1));
        out.append(replacement);
        rest.remove_prefix(p - 1 + find.size());
    }
    out.append(rest);
    return out;
}

std::string NthField(std::string_view line, int n) { return std::string(NthPiece(line, n, ",")); }

std::string_view NthFieldView(std::string_view line, int n) noexcept
{
    return NthPiece(line, n, ",");
}

std::string NthWord(std::string_view line, int n)
{
    return std::string(NthPiece(ReplaceAll(line, kFullWidthSpace, " "), n, " "));
}

std::string_view PopField(std::string_view& line) noexcept
{
    return CutAt(line, AnsiPos(",", line));
}

std::string_view PopWord(std::string_view& line) noexcept
{
    return CutAt(line, AnsiPos(" ", line));
}

std::string_view PopToken(std::string_view& line) noexcept
{
    std::size_t space = AnsiPos(" ", line);
    // Only a comma left of the space can win; looking further is wasted.
    std::size_t comma = AnsiPos(",", line.substr(0, space ? space - 1 : line.size()));
    return CutAt(line, comma ? comma : space);
}

std::string PopField(std::string& line) { return ToOwned(line, &PopField); }
std::string PopWord(std::string& line) { return ToOwned(line, &PopWord); }
std::string PopToken(std::string& line) { return ToOwned(line, &PopToken); }

bool AllDigitsOrCommas(std::string_view text) noexcept
{
    // A lambda, not the function's address, so that the test is inlined.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsDigitOrComma(c); });
}

bool HasDoubleByte(std::string_view text) noexcept
{
    return std::any_of(text.begin(), text.end(), Lead);
}

}  // namespace tavorin::text
