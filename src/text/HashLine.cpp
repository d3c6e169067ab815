#include "text/HashLine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cstring>

#include "base/Bytes.h"
#include "base/Cp932.h"
#include "text/TextFields.h"

namespace tavorin {

namespace {

constexpr std::size_t kHashLength = 32;
constexpr std::size_t kTripLength = 10;
constexpr std::size_t kNone = std::string_view::npos;

constexpr std::array<bool, 256> MakeHexTable()
{
    std::array<bool, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    for (int c = 'A'; c <= 'F'; ++c) t[c] = true;
    for (int c = 'a'; c <= 'f'; ++c) t[c] = true;
    return t;
}
constexpr std::array<bool, 256> kHex = MakeHexTable();

bool Hex(char c) noexcept { return kHex[static_cast<unsigned char>(c)]; }
bool Lead(char c) noexcept { return IsLeadByte(static_cast<unsigned char>(c)); }

// The byte at pos is a second byte when the lead bytes right before it form
// a run of odd length.
bool IsSecondAt(std::string_view s, std::size_t pos) noexcept
{
    std::size_t run = 0;
    while (pos > run && Lead(s[pos - run - 1])) ++run;
    return run % 2 == 1;
}

// First space or comma at or after from that is not a second byte; from must
// begin a character. kNone when there is none.
std::size_t FindSeparator(std::string_view s, std::size_t from) noexcept
{
    for (std::size_t i = from; i < s.size();) {
        char c = s[i];
        if (c == ' ' || c == ',') return i;
        i += Lead(c) ? 2 : 1;
    }
    return kNone;
}

#if defined(__SSE2__)
// Bit k tells whether p[k] is a hexadecimal digit, for 16 bytes.
unsigned HexMask16(const char* p) noexcept
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // x in [lo, lo + n] exactly when the unsigned x - lo is at most n.
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
    const __m128i l = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(l, _mm_set1_epi8(5)), l);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
}
#endif

// The start of the run of hex digits that holds p[i], not before from.
std::size_t RunStart(const char* p, std::size_t from, std::size_t i) noexcept
{
    std::size_t a = i;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the run's bytes are the top bits of the mask.
    while (a - from >= 16) {
        const unsigned notHex = ~HexMask16(p + a - 16) & 0xFFFF;
        if (notHex != 0) return a - static_cast<std::size_t>(__builtin_clz(notHex) - 16);
        a -= 16;
    }
#endif
    while (a > from && Hex(p[a - 1])) --a;
    return a;
}

// One past the end of the run of hex digits that holds p[i - 1].
std::size_t RunEnd(const char* p, std::size_t n, std::size_t i) noexcept
{
    std::size_t b = i;
#if defined(__SSE2__)
    while (n - b >= 16) {
        const unsigned notHex = ~HexMask16(p + b) & 0xFFFF;
        if (notHex != 0) return b + static_cast<std::size_t>(__builtin_ctz(notHex));
        b += 16;
    }
#endif
    while (b < n && Hex(p[b])) ++b;
    return b;
}

// Start of the first run of at least 32 hexadecimal digits that begins at or
// after from (the byte before from is no hex digit). Every such run covers
// one of the positions tested with a stride of 32, so shorter runs are passed
// over without visiting all their bytes.
std::size_t FindHexRun(std::string_view s, std::size_t from) noexcept
{
    const char* p = s.data();
    const std::size_t n = s.size();
    std::size_t i = from + kHashLength - 1;
    while (i < n) {
        if (!Hex(p[i])) {
            i += kHashLength;
            continue;
        }
        const std::size_t a = RunStart(p, from, i);
        const std::size_t b = RunEnd(p, n, i + 1);
        if (b - a >= kHashLength) return a;
        i = b + kHashLength;
    }
    return kNone;
}

bool OnlyControlOrSpace(std::string_view w) noexcept
{
    for (char c : w) {
        if (static_cast<unsigned char>(c) > 0x20) return false;
    }
    return true;
}

}  // namespace

char HashKind(std::string_view token) noexcept
{
    if (token.size() < kHashLength) return '0';
    for (std::size_t i = 0; i < kHashLength; ++i) {
        if (!Hex(token[i])) return '0';
    }
    return token.size() == kHashLength ? '1' : '2';
}

bool MayHoldHash(std::string_view line) noexcept { return FindHexRun(line, 0) != kNone; }

std::string_view ConvertFullWidthSpaces(std::string_view line, std::string& scratch)
{
    // ReplaceAll's rule (AnsiPos's matches, left to right), found from the
    // "@"s: rare in text, where the 0x81 before it leads every Japanese
    // punctuation mark. boundary is a known character start at or before the
    // match tested, so that the lead bytes before it are counted once.
    std::size_t boundary = 0;
    std::size_t copied = 0;
    for (std::size_t at = line.find(kFullWidthSpace[1], 1); at != kNone;
         at = line.find(kFullWidthSpace[1], at + 1)) {
        const std::size_t c = at - 1;
        if (line[c] != kFullWidthSpace[0]) continue;
        std::size_t k = c;
        while (k > boundary && Lead(line[k - 1])) --k;
        if ((c - k) % 2 != 0) {
            boundary = c + 1;  // c is a second byte: a character begins after it
            continue;
        }
        if (copied == 0) scratch.clear();
        scratch.append(line.substr(copied, c - copied));
        scratch.push_back(' ');
        copied = boundary = c + 2;
    }
    if (copied == 0) return line;
    scratch.append(line.substr(copied));
    return scratch;
}

char FindHashToken(std::string_view s, std::string_view& token) noexcept
{
    token = {};
    // A hash token's first 32 bytes are a hex run, and a token can only begin
    // where such a run begins: inside a run there is no separator.
    for (std::size_t r = FindHexRun(s, 0); r != kNone;) {
        bool tokenStart = r == 0 || ((s[r - 1] == ' ' || s[r - 1] == ',') && !IsSecondAt(s, r - 1));
        if (tokenStart) {
            // The 32nd byte is no lead byte, so a character begins after it.
            std::size_t end = FindSeparator(s, r + kHashLength);
            if (end == kNone) end = s.size();
            token = s.substr(r, end - r);
            return end - r == kHashLength ? '1' : '2';
        }
        r = FindHexRun(s, RunEnd(s.data(), s.size(), r + kHashLength));
    }
    return '0';
}

bool AppendHashRecord(std::string& out, std::string_view line, std::string_view hash)
{
    // The file name runs to the last "." that begins a character, plus the
    // token after it.
    std::size_t dot = line.size();
    while (dot > 0) {
        const char* d = FindLastByte(line.data(), '.', dot);
        if (!d) {
            dot = 0;
            break;
        }
        dot = static_cast<std::size_t>(d - line.data());
        if (!IsSecondAt(line, dot)) {
            ++dot;  // one past the "."
            break;
        }
    }
    std::string_view rest = line;
    const bool hasName = dot > 0;
    if (hasName) {
        std::size_t end = FindSeparator(line, dot);
        if (end == kNone) end = line.size();
        std::size_t start = out.size();
        out.append(line.substr(0, end));
        for (std::size_t c = line.find(',');; c = line.find(',', c + 1)) {
            if (c == kNone || c >= end) break;
            if (!IsSecondAt(line, c)) out[start + c] = '.';
        }
        rest = end < line.size() ? line.substr(end + 1) : std::string_view{};
    }
    out.push_back(',');

    std::string_view trip;
    std::string_view size;
    while (!rest.empty()) {
        std::string_view w = PopWord(rest);
        if (w == hash) break;
        if (w == "0" || OnlyControlOrSpace(w)) continue;
        if (AllDigitsOrCommas(w)) {
            size = w;
        } else if (w.size() == kTripLength && !HasDoubleByte(w)) {
            trip = w;
        }
    }
    if (trip.find(',') == kNone) out.append(trip);
    out.push_back(',');
    // Commas become dots without a branch: where they fall cannot be foreseen.
    const std::size_t sizeStart = out.size();
    out.resize(sizeStart + size.size());
    char* put = out.data() + sizeStart;
    for (std::size_t k = 0; k < size.size(); ++k)
        put[k] = static_cast<char>(size[k] ^ ((size[k] == ',') << 1));  // ',' ^ '.' is 2
    out.push_back(',');
    out.append(hash);
    return hasName;
}

HashRecord FindHashRecord(std::string_view line)
{
    HashRecord found;
    if (!MayHoldHash(line)) return found;
    std::string scratch;
    std::string_view converted = ConvertFullWidthSpaces(line, scratch);
    std::string_view token;
    found.kind = FindHashToken(converted, token);
    if (found.kind != '0') AppendHashRecord(found.record, converted, token);
    return found;
}

std::string BuildHashRecord(std::string_view line, std::string_view hash)
{
    std::string record;
    AppendHashRecord(record, line, hash);
    return record;
}

}  // namespace tavorin
