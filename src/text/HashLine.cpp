#include "text/HashLine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/Bytes.h"
#include "base/Cp932.h"
#include "text/Simd.h"
#include "text/TextFields.h"

namespace tavorin::text {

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
bool Lead(char c) noexcept { return base::IsLeadByte(static_cast<unsigned char>(c)); }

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

// AllDigitsOrCommas and !HasDoubleByte, here for the compiler to inline.
bool DigitsOrCommas(std::string_view w) noexcept
{
    for (char c : w) {
        if (!IsDigitOrComma(c)) return false;
    }
    return !w.empty();
}

bool NoLeadByte(std::string_view w) noexcept
{
    for (char c : w) {
        if (Lead(c)) return false;
    }
    return true;
}

// A line of up to kMarkedMost bytes is classified 64 bytes at a time into bit
// masks, from which come the places of the few bytes the rules look for:
// every space, comma and "." that begins a character, and every "　" whose
// first byte does. The rules then walk these marks instead of the bytes.
constexpr std::size_t kMarkedMost = 1024;

// One 64-byte piece of a line, classified; bit i tells about byte i.
// No initializers: a line's array of them is filled, never cleared.
struct PieceMasks {
    std::uint64_t lead;        // CP932 lead bytes
    std::uint64_t space;       // ' '
    std::uint64_t comma;       // ','
    std::uint64_t dot;         // '.'
    std::uint64_t fullWidth0;  // 0x81, the first byte of "　"
    std::uint64_t fullWidth1;  // 0x40, its second byte
};

#if defined(__SSE2__)
PieceMasks ClassifyPiece(const char* p) noexcept
{
    // x in [lo, lo + n] exactly when the unsigned x - lo is at most n.
    auto in = [](__m128i v, unsigned char lo, unsigned char n) {
        const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo)));
        return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(n))), d);
    };
    PieceMasks m{};
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        auto bits = [k](__m128i x) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x)))
                   << (16 * k);
        };
        const __m128i lead = _mm_or_si128(in(v, 0x81, 0x9F - 0x81), in(v, 0xE0, 0xFC - 0xE0));
        m.lead |= bits(lead);
        m.space |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
        m.comma |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
        m.dot |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
        m.fullWidth0 |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(kFullWidthSpace[0])));
        m.fullWidth1 |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(kFullWidthSpace[1])));
    }
    return m;
}

// Whether the 32 bytes at p are hex digits.
bool Hex32(const char* p) noexcept { return (HexMask16(p) & HexMask16(p + 16)) == 0xFFFF; }
#else
PieceMasks ClassifyPiece(const char* p) noexcept
{
    PieceMasks m{};
    for (int i = 0; i < 64; ++i) {
        const char c = p[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (Lead(c)) m.lead |= bit;
        if (c == ' ') m.space |= bit;
        if (c == ',') m.comma |= bit;
        if (c == '.') m.dot |= bit;
        if (c == kFullWidthSpace[0]) m.fullWidth0 |= bit;
        if (c == kFullWidthSpace[1]) m.fullWidth1 |= bit;
    }
    return m;
}

bool Hex32(const char* p) noexcept
{
    for (int i = 0; i < 32; ++i) {
        if (!Hex(p[i])) return false;
    }
    return true;
}
#endif

// The pieces of a line of size bytes classified one after the other into
// masks; the last one is read through a copy padded with zeros, which no
// class holds.
template <typename Classify>
inline __attribute__((always_inline)) void ClassifyPieces(const char* p, std::size_t size,
                                                          PieceMasks* masks, Classify classify)
{
    std::size_t at = 0;
    for (; size - at >= 64; at += 64) *masks++ = classify(p + at);
    if (at == size) return;
    if (size >= 64) {
        // The last 64 bytes of the line, moved down to where the piece begins.
        PieceMasks m = classify(p + size - 64);
        const unsigned shift = static_cast<unsigned>(64 - (size - at));
        m.lead >>= shift;
        m.space >>= shift;
        m.comma >>= shift;
        m.dot >>= shift;
        m.fullWidth0 >>= shift;
        m.fullWidth1 >>= shift;
        *masks = m;
        return;
    }
    char tail[64] = {};
    std::memcpy(tail, p, size);
    *masks = classify(tail);
}

#if defined(TAVORIN_AVX2)
__attribute__((target("avx2"))) inline PieceMasks ClassifyPieceAvx2(const char* p) noexcept
{
    // x in [lo, lo + n] exactly when the unsigned x - lo is at most n.
    const __m256i leadLow = _mm256_set1_epi8(static_cast<char>(0x81));
    const __m256i leadLowRange = _mm256_set1_epi8(0x9F - 0x81);
    const __m256i leadHigh = _mm256_set1_epi8(static_cast<char>(0xE0));
    const __m256i leadHighRange = _mm256_set1_epi8(0xFC - 0xE0);
    PieceMasks m{};
    for (int k = 0; k < 2; ++k) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
        const __m256i low = _mm256_sub_epi8(v, leadLow);
        const __m256i high = _mm256_sub_epi8(v, leadHigh);
        const __m256i lead =
            _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(low, leadLowRange), low),
                            _mm256_cmpeq_epi8(_mm256_min_epu8(high, leadHighRange), high));
        const unsigned shift = 32 * static_cast<unsigned>(k);
        auto bits = [shift](int mask) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(mask)) << shift;
        };
        m.lead |= bits(_mm256_movemask_epi8(lead));
        m.space |= bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' '))));
        m.comma |= bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(','))));
        m.dot |= bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('.'))));
        m.fullWidth0 |=
            bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(kFullWidthSpace[0]))));
        m.fullWidth1 |=
            bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(kFullWidthSpace[1]))));
    }
    return m;
}

__attribute__((target("avx2"))) void ClassifyPiecesAvx2(const char* p, std::size_t size,
                                                        PieceMasks* masks) noexcept
{
    ClassifyPieces(p, size, masks, ClassifyPieceAvx2);
}
#endif

void ClassifyLinePieces(const char* p, std::size_t size, PieceMasks* masks) noexcept
{
#if defined(TAVORIN_AVX2)
    if (HasAvx2()) return ClassifyPiecesAvx2(p, size, masks);
#endif
    ClassifyPieces(p, size, masks, ClassifyPiece);
}

// The bytes right after a run of lead bytes of odd length: the second bytes
// that are no lead bytes themselves, which are all the rules ask about (no
// separator, "." or "@" is a lead byte). odd carries whether the piece before
// ended inside such a run. The carries of an addition walk each run.
std::uint64_t SecondBytes(std::uint64_t lead, std::uint64_t& odd) noexcept
{
    constexpr std::uint64_t kEven = 0x5555555555555555ULL;
    const std::uint64_t starts = lead & ~(lead << 1);
    // A run going on from the piece before starts at bit 0 as if one byte
    // earlier when what came before it was odd.
    const std::uint64_t evenStart = kEven ^ odd;
    const std::uint64_t evenCarries = lead + (starts & evenStart);
    std::uint64_t oddCarries = 0;
    const bool endsOdd = __builtin_add_overflow(lead, starts & ~evenStart, &oddCarries);
    oddCarries |= odd;
    odd = endsOdd ? 1 : 0;
    return ((evenCarries & ~lead) & ~kEven) | ((oddCarries & ~lead) & kEven);
}

// Writes the size word with its commas made dots, eight bytes at a time and
// without a branch on where they fall; returns the end.
char* PutSize(std::string_view size, char* out) noexcept
{
    const std::size_t n = size.size();
    if (n == 0) return out;  // an empty view may have no data pointer at all
    std::memcpy(out, size.data(), n);
    auto dots = [](char* at) {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        std::uint64_t x;
        std::memcpy(&x, at, 8);
        // 0x80 in each byte that was ',', exactly; ',' ^ '.' is 2.
        const std::uint64_t t = x ^ 0x2C2C2C2C2C2C2C2CULL;
        const std::uint64_t commas = ~(((t & kLow7) + kLow7) | t | kLow7);
        x ^= commas >> 6;
        std::memcpy(at, &x, 8);
    };
    if (n >= 8) {
        // The last eight overlap those before: a dot stays a dot.
        for (std::size_t k = 0; k + 8 <= n; k += 8) dots(out + k);
        if (n % 8 != 0) dots(out + n - 8);
    } else {
        for (std::size_t k = 0; k < n; ++k) out[k] = out[k] == ',' ? '.' : out[k];
    }
    return out + n;
}

}  // namespace

// Where the parts of a record lie in its line.
struct HashLineParser::Layout {
    std::string_view line;
    std::string_view hash;
    bool fullWidth = false;  // the "　"s count as spaces
    bool hasName = false;
    std::size_t nameStop = 0;  // the name is line[0, nameStop)
    std::size_t nameSize = 0;  // as written, each "　" one space
    std::string_view trip;     // empty unless written
    std::string_view size;
    std::size_t Size() const noexcept
    {
        return nameSize + 3 + trip.size() + size.size() + hash.size();
    }
};

// The separators of one line as bit masks, bit i of word w for byte 64 w + i:
// the spaces, commas and "."s that begin a character, and the second bytes
// of the "　"s whose first byte does. The rules find their separators as set
// bits, with no look at the bytes.
struct HashLineParser::Marks {
    static constexpr std::size_t kWords = kMarkedMost / 64;
    std::size_t size = 0;
    std::size_t words = 0;
    std::uint64_t space[kWords];
    std::uint64_t comma[kWords];
    std::uint64_t dot[kWords];
    std::uint64_t wide[kWords];  // the "@" of each "　"

    // line.size() <= kMarkedMost.
    void Classify(std::string_view line) noexcept
    {
        size = line.size();
        words = (size + 63) / 64;
        PieceMasks pieces[kWords];
        ClassifyLinePieces(line.data(), size, pieces);
        std::uint64_t odd = 0;
        std::uint64_t carry = 0;  // the last byte of the piece before was 0x81
        for (std::size_t w = 0; w < words; ++w) {
            const PieceMasks& m = pieces[w];
            const std::uint64_t first = ~SecondBytes(m.lead, odd);
            space[w] = m.space & first;
            comma[w] = m.comma & first;
            dot[w] = m.dot & first;
            // An "@" that is a second byte right after 0x81 completes a "　"
            // whose 0x81 begins a character.
            wide[w] = m.fullWidth1 & ~first & ((m.fullWidth0 << 1) | carry);
            carry = m.fullWidth0 >> 63;
        }
    }

    // The 0x81 of each "　" counted, in word w.
    std::uint64_t WideStart(std::size_t w) const noexcept
    {
        return (wide[w] >> 1) | (w + 1 < words ? wide[w + 1] << 63 : 0);
    }

    // The first bit at or after from of the mask that bits(w) gives for each
    // word w; size when there is none.
    template <typename Bits>
    std::size_t NextSet(std::size_t from, Bits bits) const noexcept
    {
        std::size_t w = from / 64;
        if (w >= words) return size;
        std::uint64_t b = bits(w) & (~std::uint64_t{0} << (from % 64));
        while (b == 0) {
            if (++w == words) return size;
            b = bits(w);
        }
        return 64 * w + static_cast<std::size_t>(__builtin_ctzll(b));
    }

    // FindHashToken(ConvertFullWidthSpaces(line)) in the places of line: a
    // token begins the line or follows a space, comma or "　", and its first
    // 32 bytes are hex digits; it ends before the next of them. No token
    // with 32 hex digits begins before firstRun, where they first begin.
    char FindToken(std::string_view line, std::size_t firstRun,
                   std::string_view& token) const noexcept
    {
        token = {};
        // A token begins one past the last byte of a separator.
        auto starts = [this](std::size_t w) {
            const std::uint64_t ends = space[w] | comma[w] | wide[w];
            const std::uint64_t before =
                w > 0 ? (space[w - 1] | comma[w - 1] | wide[w - 1]) >> 63 : 1;
            return (ends << 1) | before;
        };
        for (std::size_t r = NextSet(firstRun, starts); r + kHashLength <= size;
             r = NextSet(r + 1, starts)) {
            if (r == firstRun || Hex32(line.data() + r)) {
                // No separator lies among hex digits: the next one ends it.
                const std::size_t end = NextSet(r + kHashLength, [this](std::size_t w) {
                    return space[w] | comma[w] | WideStart(w);
                });
                token = line.substr(r, end - r);
                return end - r == kHashLength ? '1' : '2';
            }
        }
        return '0';
    }

    // AppendHashRecord over the marks of line, laid out; with fullWidth the
    // "　"s count as spaces, as in the converted line, and become spaces in
    // the name.
    void Lay(std::string_view line, std::string_view hash, bool fullWidth,
             Layout& lay) const noexcept
    {
        lay = Layout();
        lay.line = line;
        lay.hash = hash;
        lay.fullWidth = fullWidth;
        const std::uint64_t wideOn = fullWidth ? ~std::uint64_t{0} : 0;
        // The file name runs to the last "." that begins a character, plus the
        // token after it.
        std::size_t dot = size;
        for (std::size_t w = words; w > 0; --w) {
            if (this->dot[w - 1] != 0) {
                dot =
                    64 * (w - 1) + 63 - static_cast<std::size_t>(__builtin_clzll(this->dot[w - 1]));
                break;
            }
        }
        lay.hasName = dot < size;
        std::size_t a = 0;  // where the words begin
        if (lay.hasName) {
            const std::size_t end = NextSet(dot + 1, [&](std::size_t w) {
                return space[w] | comma[w] | (WideStart(w) & wideOn);
            });
            lay.nameStop = end;
            lay.nameSize = end;
            if (fullWidth) {
                for (std::size_t w = 0; 64 * w < end; ++w) {
                    const std::uint64_t below = end - 64 * w >= 64
                                                    ? ~std::uint64_t{0}
                                                    : (std::uint64_t{1} << (end - 64 * w)) - 1;
                    for (std::uint64_t b = wide[w] & below; b != 0; b &= b - 1) --lay.nameSize;
                }
            }
            // Past the separator: one byte, or two for a "　".
            a = end < size ? end + 1 + (line[end] == ' ' || line[end] == ',' ? 0 : 1) : size;
        }

        std::string_view trip;
        while (a < size) {
            // The word runs to the next space.
            const std::size_t b =
                NextSet(a, [&](std::size_t w) { return space[w] | (WideStart(w) & wideOn); });
            const std::string_view w = line.substr(a, b - a);
            if (w == hash) break;
            if (!(w.size() == 1 && w[0] == '0') && !OnlyControlOrSpace(w)) {
                if (DigitsOrCommas(w)) {
                    lay.size = w;
                } else if (w.size() == kTripLength && NoLeadByte(w)) {
                    trip = w;
                }
            }
            if (b == size) break;
            a = b + (line[b] == ' ' ? 1 : 2);
        }
        if (trip.find(',') == kNone) lay.trip = trip;
    }

    // Writes the record laid out, lay.Size() bytes; returns their end.
    char* Put(const Layout& lay, char* out) const noexcept
    {
        const char* line = lay.line.data();
        if (lay.hasName) {
            // Commas become dots, and each "　" (its "@" at p) a space.
            const std::uint64_t wideOn = lay.fullWidth ? ~std::uint64_t{0} : 0;
            std::size_t copied = 0;
            for (std::size_t w = 0; 64 * w < lay.nameStop; ++w) {
                for (std::uint64_t b = comma[w] | (wide[w] & wideOn); b != 0; b &= b - 1) {
                    const std::size_t p = 64 * w + static_cast<std::size_t>(__builtin_ctzll(b));
                    if (p >= lay.nameStop) break;
                    const bool isComma = line[p] == ',';
                    const std::size_t from = isComma ? p : p - 1;
                    std::memcpy(out, line + copied, from - copied);
                    out += from - copied;
                    *out++ = isComma ? '.' : ' ';
                    copied = p + 1;
                }
            }
            std::memcpy(out, line + copied, lay.nameStop - copied);
            out += lay.nameStop - copied;
        }
        *out++ = ',';
        if (!lay.trip.empty()) std::memcpy(out, lay.trip.data(), lay.trip.size());
        out += lay.trip.size();
        *out++ = ',';
        out = PutSize(lay.size, out);
        *out++ = ',';
        std::memcpy(out, lay.hash.data(), lay.hash.size());
        return out + lay.hash.size();
    }
};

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

namespace {

// AppendHashRecord one pass after the other, for a line too long for masks.
bool AppendLongHashRecord(std::string& out, std::string_view line, std::string_view hash)
{
    // The file name runs to the last "." that begins a character, plus the
    // token after it.
    std::size_t dot = line.size();
    while (dot > 0) {
        const char* d = base::FindLastByte(line.data(), '.', dot);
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

}  // namespace

bool AppendHashRecord(std::string& out, std::string_view line, std::string_view hash)
{
    if (line.size() > kMarkedMost) return AppendLongHashRecord(out, line, hash);
    HashLineParser::Marks marks;
    marks.Classify(line);
    HashLineParser::Layout lay;
    marks.Lay(line, hash, false, lay);
    const std::size_t start = out.size();
    out.resize(start + lay.Size());
    marks.Put(lay, out.data() + start);
    return lay.hasName;
}

std::size_t FirstHexRun(std::string_view line) noexcept { return FindHexRun(line, 0); }

HashLineParser::HashLineParser()
    : marks_(std::make_unique<Marks>()), layout_(std::make_unique<Layout>())
{
}
HashLineParser::~HashLineParser() = default;

char HashLineParser::Find(std::string_view line, std::size_t firstRun)
{
    line_ = line;
    hash_ = {};
    if (firstRun == kNone) return '0';
    if (line.size() > kMarkedMost) {
        converted_ = ConvertFullWidthSpaces(line, scratch_);
        return FindHashToken(converted_, hash_);
    }
    marks_->Classify(line);
    return marks_->FindToken(line, firstRun, hash_);
}

bool HashLineParser::Lay()
{
    if (line_.size() > kMarkedMost) {
        long_.clear();
        return LayLong(AppendLongHashRecord(long_, converted_, hash_));
    }
    marks_->Lay(line_, hash_, true, *layout_);
    long_.clear();
    return layout_->hasName;
}

void HashLineParser::LayJoined(std::string_view joined)
{
    line_ = joined;
    long_.clear();
    if (joined.size() > kMarkedMost) {
        LayLong(AppendLongHashRecord(long_, joined, hash_));
        return;
    }
    marks_->Classify(joined);
    marks_->Lay(joined, hash_, false, *layout_);
}

bool HashLineParser::LayLong(bool hasName)
{
    // A record that is never empty tells the long way from the marks.
    layout_->hasName = hasName;
    return hasName;
}

std::size_t HashLineParser::RecordSize() const noexcept
{
    return long_.empty() ? layout_->Size() : long_.size();
}

char* HashLineParser::PutRecord(char* out) const noexcept
{
    if (long_.empty()) return marks_->Put(*layout_, out);
    std::memcpy(out, long_.data(), long_.size());
    return out + long_.size();
}

HashRecord FindHashRecord(std::string_view line)
{
    HashRecord found;
    HashLineParser parser;
    found.kind = parser.Find(line, FirstHexRun(line));
    if (found.kind == '0') return found;
    parser.Lay();
    found.record.resize(parser.RecordSize());
    parser.PutRecord(found.record.data());
    return found;
}

std::string BuildHashRecord(std::string_view line, std::string_view hash)
{
    std::string record;
    AppendHashRecord(record, line, hash);
    return record;
}

}  // namespace tavorin::text
