#include "import/Charset.h"

#include <errno.h>
#ifndef _WIN32
#include <iconv.h>
#endif
#include <uchardet/uchardet.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include "base/Cp932.h"
#include "base/Error.h"

namespace tavorin::import {
namespace {

// Enough of the file for the detector to decide; the rest only costs time.
constexpr std::size_t kDetectBytes = 1 << 20;
const std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

thread_local std::size_t detectorRuns = 0;

#ifndef _WIN32
struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Iconv = std::unique_ptr<void, IconvCloser>;

Iconv OpenIconv(const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw base::Error(std::string("文字コードの変換を用意できません: ") + from + " -> " + to);
    }
    return Iconv(cd);
}

const char* IconvName(TextEncoding encoding)
{
    switch (encoding) {
        case TextEncoding::Cp932:
            return "CP932";
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf16Le:
            return "UTF-16LE";
        case TextEncoding::Utf16Be:
            return "UTF-16BE";
    }
    return "CP932";
}
#endif

bool IsCp932Trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Below this many bytes of 0x80 and over a sample says too little to be
// sure of: a dozen Japanese characters, where one damaged spot in a short
// UTF-8 line could already tie the counts below.
constexpr std::size_t kClearHighBytes = 32;

// What a byte begins in CP932 text.
enum Cp932Start : unsigned char { kAscii = 0, kKana = 1, kLead = 2, kNoStart = 3 };

constexpr std::array<unsigned char, 256> MakeCp932Starts()
{
    std::array<unsigned char, 256> t{};
    for (int b = 0x80; b <= 0xFF; ++b) t[b] = kNoStart;  // 0x80, 0xA0, 0xFD-0xFF
    for (int b = 0xA1; b <= 0xDF; ++b) t[b] = kKana;
    for (int b = 0x81; b <= 0xFC; ++b)
        if (base::IsLeadByte(static_cast<unsigned char>(b))) t[b] = kLead;
    return t;
}
constexpr std::array<unsigned char, 256> kCp932Starts = MakeCp932Starts();

// Eight ASCII bytes at p: most of a thread's markup and numbers go by so.
bool AsciiWord(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

constexpr std::size_t kNotCp932 = static_cast<std::size_t>(-1);

#if defined(__SSE2__)
// Bit k of each mask tells about byte k of 64.
struct Cp932Masks {
    std::uint64_t lead = 0;
    std::uint64_t kana = 0;
    std::uint64_t trail = 0;
    std::uint64_t high = 0;
};

Cp932Masks ClassifyCp932(const unsigned char* p)
{
    // The bytes made signed to compare them as ranges.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    auto in = [](__m128i flipped, int lo, int hi) {
        return _mm_and_si128(
            _mm_cmpgt_epi8(flipped, _mm_set1_epi8(static_cast<char>(lo - 0x80 - 1))),
            _mm_cmplt_epi8(flipped, _mm_set1_epi8(static_cast<char>(hi - 0x80 + 1))));
    };
    Cp932Masks m;
    for (int k = 0; k < 4; ++k) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i v = _mm_xor_si128(raw, flip);
        auto bits = [k](__m128i x) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x)))
                   << (16 * k);
        };
        m.lead |= bits(_mm_or_si128(in(v, 0x81, 0x9F), in(v, 0xE0, 0xFC)));
        m.kana |= bits(in(v, 0xA1, 0xDF));
        m.trail |= bits(_mm_or_si128(in(v, 0x40, 0x7E), in(v, 0x80, 0xFC)));
        m.high |= bits(raw);
    }
    return m;
}

unsigned CountBits(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<unsigned>((x * 0x0101010101010101ULL) >> 56);
}
#endif

// The bytes of 0x80 and over, or kNotCp932 when one of them is part of no
// CP932 character: a lead byte (0x81-0x9F, 0xE0-0xFC) with its trail byte,
// or a half-width kana (0xA1-0xDF). A lead byte cut off by the end counts.
std::size_t Cp932HighBytes(const unsigned char* p, std::size_t n)
{
    std::size_t high = 0;
#if defined(__SSE2__)
    // Sixty-four bytes at a time. Which bytes are second bytes follows from
    // the lead bytes as escaped characters follow from backslashes: a lead
    // byte that is itself a second byte leads nothing. carry: the first byte
    // of the next piece is a second byte.
    constexpr std::uint64_t kEven = 0x5555555555555555ULL;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < n; i += 64) {
        const std::size_t len = std::min<std::size_t>(64, n - i);
        Cp932Masks m;
        if (len == 64) {
            m = ClassifyCp932(p + i);
        } else {
            unsigned char tail[64] = {};
            std::memcpy(tail, p + i, len);
            m = ClassifyCp932(tail);
        }
        const std::uint64_t real = len == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << len) - 1;
        const std::uint64_t lead = m.lead & ~carry;
        const std::uint64_t followsLead = lead << 1 | carry;
        const std::uint64_t oddStarts = lead & ~kEven & ~followsLead;
        std::uint64_t evenRuns = 0;
        carry = __builtin_add_overflow(oddStarts, lead, &evenRuns) ? 1 : 0;
        const std::uint64_t second = (kEven ^ (evenRuns << 1)) & followsLead;
        const std::uint64_t noStart = m.high & ~m.kana & ~m.lead & ~second;
        const std::uint64_t badTrail = second & ~m.trail;
        if (((noStart | badTrail) & real) != 0) return kNotCp932;
        high += CountBits(m.high & real);
    }
#else
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            // Past an ASCII byte, more of them are likely: eight at a time.
            ++i;
            while (i + 8 <= n && AsciiWord(p + i)) i += 8;
            continue;
        }
        const unsigned start = kCp932Starts[p[i]];
        if (start == kLead) {
            if (i + 1 == n) {  // the sample cut a character in two
                ++high;
                break;
            }
            const unsigned char trail = p[i + 1];
            if (!IsCp932Trail(trail)) return kNotCp932;
            high += 1 + (trail >> 7);
            i += 2;
        } else if (start == kNoStart) {
            return kNotCp932;
        } else {
            ++high;  // a half-width kana
            ++i;
        }
    }
#endif
    return high;
}

// How many bytes of 0xC2-0xF4 are followed by one of 0x80-0xBF.
std::size_t Utf8LeadPairs(const unsigned char* p, std::size_t n)
{
    std::size_t pairs = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time, the bytes made signed to compare them as ranges.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i leadLow = _mm_set1_epi8(0xC2 - 0x80 - 1);
    const __m128i leadHigh = _mm_set1_epi8(0xF4 - 0x80 + 1);
    const __m128i nextLow = _mm_set1_epi8(-1);
    const __m128i nextHigh = _mm_set1_epi8(0xBF - 0x80 + 1);
    // Each pair takes one from a byte's count: 255 rounds at most fit in
    // the bytes before they are added up.
    const __m128i zero = _mm_setzero_si128();
    while (i + 17 <= n) {
        __m128i counts = zero;
        for (int round = 0; round < 255 && i + 17 <= n; ++round, i += 16) {
            const __m128i a =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), flip);
            const __m128i b =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1)), flip);
            const __m128i lead =
                _mm_and_si128(_mm_cmpgt_epi8(a, leadLow), _mm_cmplt_epi8(a, leadHigh));
            const __m128i next =
                _mm_and_si128(_mm_cmpgt_epi8(b, nextLow), _mm_cmplt_epi8(b, nextHigh));
            counts = _mm_sub_epi8(counts, _mm_and_si128(lead, next));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        pairs += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i + 1 < n; ++i)
        pairs += static_cast<std::size_t>((p[i] - 0xC2U <= 0xF4U - 0xC2U) &
                                          (p[i + 1] - 0x80U <= 0xBFU - 0x80U));
    return pairs;
}

// The well-formed multi-byte UTF-8 sequences of the bytes and the bytes of
// 0x80 and over that begin none. done(multi, broken, high bytes read so far)
// may end the count early once its answer is settled.
struct Utf8Count {
    std::size_t multi = 0;
    std::size_t broken = 0;
};

template <class Done>
Utf8Count CountUtf8(const unsigned char* p, std::size_t n, Done done)
{
    Utf8Count count;
    std::size_t read = 0;
    for (std::size_t i = 0; i < n;) {
        if (i + 8 <= n && AsciiWord(p + i)) {
            i += 8;
            continue;
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = base::Utf8SequenceAt(p + i, n - i);
        if (len == 0) {
            ++count.broken;
            ++read;
            ++i;
        } else {
            ++count.multi;
            read += len;
            i += len;
        }
        if (done(count.multi, count.broken, read)) break;
    }
    return count;
}

// True when the text reads as UTF-8 with at most a stray broken byte: a
// Shift_JIS text of any length breaks UTF-8's rules at nearly every
// character, while a UTF-8 text with one damaged spot still has the rest.
bool LooksLikeUtf8(std::string_view bytes)
{
    const Utf8Count count =
        CountUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                  [](std::size_t, std::size_t, std::size_t) { return false; });
    return count.multi > 0 && count.broken * 10 <= count.multi;
}

// True when the bytes can only be read as Shift_JIS: every byte of 0x80 and
// over (at least kClearHighBytes of them) is part of a CP932 character (a lead byte with a trail
// byte, or a half-width kana), and UTF-8 breaks on them at least as often as it reads a character.
// A UTF-8 text, even a damaged one, reads far more characters than it breaks, so LooksLikeUtf8
// cannot hold here, and the detector is then only a cost: on a thread's head it takes as long as
// scanning the whole file.
bool ReadsOnlyAsCp932(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    const std::size_t high = Cp932HighBytes(p, n);  // bytes of 0x80 and over
    if (high == kNotCp932) return false;
    if (high < kClearHighBytes) return false;
    // Every well-formed sequence begins with a byte of 0xC2-0xF4 followed by
    // one of 0x80-0xBF and holds four high bytes at most, the rest of them
    // being broken: with five high bytes or more for each such pair, the
    // broken ones are as many as the sequences could be, and the exact count
    // below is not needed. So it goes for Shift_JIS text.
    if (high >= 5 * Utf8LeadPairs(p, n)) return true;
    const Utf8Count count =
        CountUtf8(p, n, [&](std::size_t multi, std::size_t broken, std::size_t read) {
            // Each well-formed sequence still ahead takes two high bytes at
            // least: once the broken ones outnumber all the sequences there
            // could still be, the rest need not be read.
            return broken >= multi + (high - read) / 2;
        });
    return count.broken >= count.multi;
}

std::string DetectorCharset(std::string_view bytes)
{
    ++detectorRuns;
    std::unique_ptr<uchardet, void (*)(uchardet_t)> ud(uchardet_new(), uchardet_delete);
    if (!ud) return {};
    if (uchardet_handle_data(ud.get(), bytes.data(), bytes.size()) != 0) return {};
    uchardet_data_end(ud.get());
    std::string name = uchardet_get_charset(ud.get());
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// --- what the detector is shown ---

// ASCII runs longer than this keep their ends only: a megabyte of inline
// script on one line tells the detector nothing, and would push the text
// that does out of its sample.
constexpr std::size_t kLongAsciiRun = 256;
constexpr std::size_t kAsciiRunEnd = 32;

// Up to kDetectBytes of text from the start of bytes, the middles of long
// ASCII runs left out. The bytes on both sides of every high byte stay as
// they are, so that what a lead or trail byte pairs with does not change.
// A view of bytes itself when nothing needs leaving out.
std::string_view SampleOf(std::string_view bytes, std::string& holder)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t copied = 0;  // bytes before this are in holder, when it is used
    bool compacting = false;
    std::size_t i = 0;
    while (i < n) {
        if (!compacting && i >= kDetectBytes) return bytes.substr(0, kDetectBytes);
        if (compacting && holder.size() + (i - copied) >= kDetectBytes) break;
        if (p[i] >= 0x80) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end + 8 <= n && AsciiWord(p + end)) end += 8;
        while (end < n && p[end] < 0x80) ++end;
        if (end - i > kLongAsciiRun) {
            if (!compacting) {
                holder.reserve(std::min(n, kDetectBytes + kLongAsciiRun));
                compacting = true;
            }
            holder.append(bytes.substr(copied, i + kAsciiRunEnd - copied));
            holder += '\n';
            copied = end - kAsciiRunEnd;
        }
        i = end;
    }
    if (!compacting) return bytes.substr(0, kDetectBytes);
    holder.append(bytes.substr(copied, i - copied));
    if (holder.size() > kDetectBytes) holder.resize(kDetectBytes);
    return holder;
}

// --- UTF-16 without a byte order mark ---

constexpr std::size_t kUtf16Sample = 64 << 10;

// Japanese UTF-16 is told by its NULs: every ASCII character (digits, line
// ends, the markup of a hash line) has one in its high byte, on the same
// side of each pair, while a kanji or kana has none or few; no text in
// CP932 or UTF-8 holds a NUL at all.
std::optional<TextEncoding> Utf16ByItsNuls(std::string_view bytes)
{
    const std::size_t n = std::min(bytes.size(), kUtf16Sample) & ~std::size_t{1};
    std::size_t even = 0;  // NULs at even offsets: the high byte of UTF-16BE
    std::size_t odd = 0;
    for (std::size_t i = 0; i < n; i += 2) {
        even += bytes[i] == '\0';
        odd += bytes[i + 1] == '\0';
    }
    const std::size_t units = n / 2;
    auto clear = [units](std::size_t nuls, std::size_t others) {
        return nuls >= 2 && nuls * 16 >= units && others * 8 <= nuls;
    };
    if (clear(odd, even)) return TextEncoding::Utf16Le;
    if (clear(even, odd)) return TextEncoding::Utf16Be;
    return std::nullopt;
}

// --- the charset a page declares ---

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::size_t FindNoCase(std::string_view text, std::string_view word, std::size_t from = 0)
{
    for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
        const char first[2] = {static_cast<char>(std::tolower(word[0])),
                               static_cast<char>(std::toupper(word[0]))};
        i = text.find_first_of(std::string_view(first, 2), i);
        if (i == std::string_view::npos || i + word.size() > text.size()) break;
        if (StartsWithNoCase(text.substr(i), word)) return i;
    }
    return std::string_view::npos;
}

std::optional<TextEncoding> EncodingNamed(std::string_view name)
{
    static constexpr std::string_view kUtf8[] = {"utf-8", "utf8"};
    static constexpr std::string_view kShiftJis[] = {"shift_jis", "shift-jis",   "sjis",
                                                     "x-sjis",    "windows-31j", "cp932",
                                                     "ms932",     "ms_kanji",    "csshiftjis"};
    auto is = [name](std::string_view known) {
        return name.size() == known.size() && StartsWithNoCase(name, known);
    };
    if (std::any_of(std::begin(kUtf8), std::end(kUtf8), is)) return TextEncoding::Utf8;
    if (std::any_of(std::begin(kShiftJis), std::end(kShiftJis), is)) return TextEncoding::Cp932;
    return std::nullopt;
}

// The value after "key", "=" and an optional quote, up to the end of a name.
std::string_view ValueAfter(std::string_view text, std::size_t keyEnd)
{
    std::size_t i = text.find_first_not_of(" \t\r\n", keyEnd);
    if (i == std::string_view::npos || text[i] != '=') return {};
    i = text.find_first_not_of(" \t\r\n\"'", i + 1);
    if (i == std::string_view::npos) return {};
    const std::size_t end = text.find_first_of(" \t\r\n\"';>/?", i);
    return text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
}

// The charset an XML declaration or a <meta> of a page's head names, when it
// is one of the encodings read here. Only the head is looked at: a post may
// well quote markup.
std::optional<TextEncoding> DeclaredEncoding(std::string_view bytes)
{
    const std::size_t start = bytes.find_first_not_of(" \t\r\n\f");
    if (start == std::string_view::npos || bytes[start] != '<') return std::nullopt;
    bytes.remove_prefix(start);
    if (bytes.starts_with("<?xml")) {
        const std::string_view decl = bytes.substr(0, bytes.find("?>"));
        const std::size_t key = decl.find("encoding");
        if (key != std::string_view::npos) {
            return EncodingNamed(ValueAfter(decl, key + std::strlen("encoding")));
        }
    }
    const std::string_view head = bytes.substr(0, FindNoCase(bytes, "<body"));
    for (std::size_t meta = FindNoCase(head, "<meta"); meta != std::string_view::npos;
         meta = FindNoCase(head, "<meta", meta + 5)) {
        const std::size_t close = head.find('>', meta);
        const std::string_view tag = head.substr(
            meta, close == std::string_view::npos ? std::string_view::npos : close - meta);
        const std::size_t key = FindNoCase(tag, "charset");
        if (key == std::string_view::npos) continue;
        return EncodingNamed(ValueAfter(tag, key + std::strlen("charset")));
    }
    return std::nullopt;
}

// True when the declared encoding reads the bytes: UTF-8 with at most a
// stray broken spot; CP932 where every high byte is part of a character and
// the text is not plainly UTF-8 instead (a UTF-8 text often pairs up as
// CP932 by chance, a CP932 one is hardly ever well-formed UTF-8).
bool BytesAgreeWith(std::string_view bytes, TextEncoding declared)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (declared == TextEncoding::Utf8) {
        const Utf8Count utf8 =
            CountUtf8(p, bytes.size(), [](std::size_t, std::size_t, std::size_t) { return false; });
        return utf8.multi > 0 && utf8.broken * 10 <= utf8.multi;
    }
    if (Cp932HighBytes(p, bytes.size()) == kNotCp932) return false;
    const Utf8Count utf8 = CountUtf8(
        p, bytes.size(), [](std::size_t, std::size_t broken, std::size_t) { return broken > 0; });
    return utf8.broken > 0;
}

// The code point of a well-formed sequence of len bytes.
char32_t CodePointOf(const unsigned char* p, std::size_t len)
{
    if (len == 1) return p[0];
    char32_t c = p[0] & (0xFF >> (len + 1));
    for (std::size_t i = 1; i < len; ++i) c = c << 6 | (p[i] & 0x3F);
    return c;
}

std::size_t CountLines(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// What takes the place of the UTF-8 at p (left bytes) that CP932 cannot
// hold; len becomes the bytes it stands for.
std::string InsteadOfUnmapped(const unsigned char* p, std::size_t left, std::size_t& len)
{
    len = base::Utf8SequenceAt(p, left);
    if (len == 0) {
        len = 1;  // a broken byte
        return "?";
    }
    if (len == 2 && p[0] == 0xC2 && p[1] == 0xA0) return " ";
    // What Shift_JIS cannot hold stays a numeric character reference, as the
    // board keeps it in its own logs. U+FFFD marks bytes already reported as
    // unreadable: "?" as said.
    if (const char32_t c = CodePointOf(p, len); c != 0xFFFD)
        return "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    return "?";
}

#ifdef _WIN32
// Windows has no iconv: CP932 goes through the shared converter (held equal
// to the iconv one), UTF-8 and UTF-16 are read here by the same rules iconv
// follows, each bad sequence one U+FFFD.
void NoteInvalid(Converted& out)
{
    if (out.invalid.count++ == 0) out.invalid.firstLine = CountLines(out.text);
}

void AppendUtf8Of(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void DecodeCp932(std::string_view bytes, Converted& out)
{
    // No CP932 character reads as U+FFFD: each one in the text is a bad
    // sequence.
    out.text = base::Utf8FromCp932(bytes);
    for (std::size_t at = out.text.find(kReplacementUtf8); at != std::string::npos;
         at = out.text.find(kReplacementUtf8, at + kReplacementUtf8.size())) {
        if (out.invalid.count++ == 0)
            out.invalid.firstLine = CountLines(std::string_view(out.text).substr(0, at));
    }
}

void DecodeUtf8(std::string_view bytes, Converted& out)
{
    out.text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t len = base::Utf8SequenceAt(p + i, bytes.size() - i);
        if (len == 0) {
            NoteInvalid(out);
            out.text.append(kReplacementUtf8);
            ++i;
            continue;
        }
        out.text.append(bytes.substr(i, len));
        i += len;
    }
}

void DecodeUtf16(std::string_view bytes, bool littleEndian, Converted& out)
{
    out.text.reserve(bytes.size() * 3 / 2);
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(littleEndian ? (b << 8 | a) : (a << 8 | b));
    };
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes.size() - i < 2) {
            NoteInvalid(out);  // half a unit at the end
            out.text.append(kReplacementUtf8);
            break;
        }
        const char32_t u = unitAt(i);
        if (u >= 0xD800 && u <= 0xDBFF && bytes.size() - i >= 4) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8Of(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out.text);
                i += 4;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            NoteInvalid(out);
            out.text.append(kReplacementUtf8);
        } else {
            AppendUtf8Of(u, out.text);
        }
        i += 2;
    }
}
#endif

}  // namespace

std::size_t DetectorRunsOnThisThread() { return detectorRuns; }

DetectedEncoding DetectEncoding(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) return {TextEncoding::Utf8, 3};
    if (bytes.starts_with("\xFF\xFE")) return {TextEncoding::Utf16Le, 2};
    if (bytes.starts_with("\xFE\xFF")) return {TextEncoding::Utf16Be, 2};
    if (const std::optional<TextEncoding> utf16 = Utf16ByItsNuls(bytes)) return {*utf16, 0};
    // ASCII reads the same in both; what decides is the text after it, and
    // a page may begin with a long stretch of markup and script.
    const std::size_t first = static_cast<std::size_t>(
        std::find_if(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
        bytes.begin());
    if (first == bytes.size()) return {TextEncoding::Cp932, 0};
    if (const std::optional<TextEncoding> declared = DeclaredEncoding(bytes)) {
        if (BytesAgreeWith(bytes.substr(first), *declared)) return {*declared, 0};
    }
    const std::size_t lineStart = bytes.rfind('\n', first);
    std::string compacted;
    const std::string_view sample =
        SampleOf(bytes.substr(lineStart == std::string_view::npos ? 0 : lineStart + 1), compacted);
    if (ReadsOnlyAsCp932(sample)) return {TextEncoding::Cp932, 0};
    if (DetectorCharset(sample) == "UTF-8" || LooksLikeUtf8(sample)) {
        return {TextEncoding::Utf8, 0};
    }
    return {TextEncoding::Cp932, 0};
}

const char* EncodingName(TextEncoding encoding)
{
    switch (encoding) {
        case TextEncoding::Cp932:
            return "Shift_JIS";
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            return "UTF-16";
    }
    return "Shift_JIS";
}

Converted DecodeToUtf8(std::string_view bytes, TextEncoding encoding)
{
    Converted out;
#ifdef _WIN32
    switch (encoding) {
        case TextEncoding::Cp932:
            DecodeCp932(bytes, out);
            break;
        case TextEncoding::Utf8:
            DecodeUtf8(bytes, out);
            break;
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            DecodeUtf16(bytes, encoding == TextEncoding::Utf16Le, out);
            break;
    }
    return out;
#else
    Iconv cd = OpenIconv("UTF-8", IconvName(encoding));
    // UTF-8 is at most three bytes per CP932 character or UTF-16 unit.
    out.text.resize(bytes.size() * 3 / 2 + 16);
    std::size_t used = 0;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* put = out.text.data() + used;
        std::size_t outLeft = out.text.size() - used;
        const std::size_t rc = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &put, &outLeft);
        used = static_cast<std::size_t>(put - out.text.data());
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.text.resize(out.text.size() * 2);
            continue;
        }
        // Skip one character's worth: a CP932 lead byte with its trail byte,
        // one UTF-16 unit, or one UTF-8 byte.
        std::size_t skip = 1;
        const auto b = static_cast<unsigned char>(in[0]);
        if (encoding == TextEncoding::Cp932 && base::IsLeadByte(b) && inLeft >= 2 &&
            IsCp932Trail(static_cast<unsigned char>(in[1]))) {
            skip = 2;
        } else if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be) {
            skip = std::min<std::size_t>(2, inLeft);
        }
        if (out.invalid.count++ == 0) {
            out.invalid.firstLine = CountLines(std::string_view(out.text.data(), used));
        }
        if (out.text.size() - used < kReplacementUtf8.size()) out.text.resize(out.text.size() * 2);
        out.text.replace(used, kReplacementUtf8.size(), kReplacementUtf8);
        used += kReplacementUtf8.size();
        in += skip;
        inLeft -= skip;
        iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
    }
    out.text.resize(used);
    return out;
#endif
}

std::string Utf8ToCp932(std::string_view utf8)
{
    // Converters from Shift_JIS write U+203E for ￣ (0x8150), which iconv
    // would make the ASCII tilde; every other character they write in place
    // of CP932's own (wave dash, double vertical line, minus, cent, pound,
    // not, em dash) iconv already pairs with the CP932 character.
    static constexpr std::string_view kOverline = "\xE2\x80\xBE";
    static constexpr std::string_view kFullwidthMacron = "\xEF\xBF\xA3";
    std::string mapped;
    if (utf8.find(kOverline) != std::string_view::npos) {
        mapped = utf8;
        for (std::size_t at = mapped.find(kOverline); at != std::string::npos;
             at = mapped.find(kOverline, at + kOverline.size())) {
            mapped.replace(at, kOverline.size(), kFullwidthMacron);
        }
        utf8 = mapped;
    }
#ifdef _WIN32
    // Character by character: the shared converter writes "?" for what it
    // cannot hold, which is told from a real "?" by the character itself.
    std::string out;
    out.reserve(utf8.size() + 16);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();) {
        if (bytes[i] < 0x80) {
            out.push_back(utf8[i++]);
            continue;
        }
        std::size_t len = base::Utf8SequenceAt(bytes + i, utf8.size() - i);
        const std::string cp932 = len != 0 ? base::Cp932FromUtf8(utf8.substr(i, len)) : "?";
        if (len != 0 && cp932 != "?") {
            out.append(cp932);
        } else {
            out.append(InsteadOfUnmapped(bytes + i, utf8.size() - i, len));
        }
        i += len;
    }
    return out;
#else
    Iconv cd = OpenIconv("CP932", "UTF-8");
    std::string out(utf8.size() + 16, '\0');  // longer only by references
    std::size_t used = 0;
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    while (inLeft > 0) {
        char* put = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t rc = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &put, &outLeft);
        used = static_cast<std::size_t>(put - out.data());
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        std::size_t len = 0;
        const std::string instead =
            InsteadOfUnmapped(reinterpret_cast<const unsigned char*>(in), inLeft, len);
        if (out.size() - used < instead.size()) out.resize(out.size() * 2 + instead.size());
        out.replace(used, instead.size(), instead);
        used += instead.size();
        in += len;
        inLeft -= len;
        iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
#endif
}

InvalidBytes CountInvalidCp932(std::string_view bytes)
{
    InvalidBytes invalid;
    std::size_t line = 1;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b == '\n') ++line;
        bool bad = false;
        if (base::IsLeadByte(b)) {
            if (i + 1 < n && IsCp932Trail(p[i + 1])) {
                ++i;
            } else {
                bad = true;
            }
        } else if (b == 0x80 || b == 0xA0 || b >= 0xFD) {
            bad = true;
        }
        if (bad && invalid.count++ == 0) invalid.firstLine = line;
    }
    return invalid;
}

}  // namespace tavorin::import
