// The Qt-free conversions both programs share.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/Cp932Convert.h"

namespace tavorin {
namespace {

using namespace std::string_literals;

// Checks the conversions between CP932, UTF-8 and UTF-16 in both directions, first with chosen
// strings and then exhaustively. Decoding puts U+FFFD where a character is broken, and encoding
// puts a question mark where one is lost. For the exhaustive part, DecodeRows and EncodeRows feed
// every input of a row through the converters and fold the output into one Fnv digest, and
// ExpectRows compares the 256 digests with the stored ones. The tables therefore depend on the
// exact order in which these functions hash.
TEST(Cp932Convert, ToUtf8ReplacesEachBrokenCharacterOnce)
{
    // The s suffix keeps the full length of each literal, so "a\0b"s has three characters; a plain
    // literal would end at the NUL. Two rows differ in how much is consumed: 85 40 is a
    // well-formed pair and becomes one U+FFFD, while in 81 followed by a space only the lead byte
    // is replaced and the space stays.
    const struct {
        std::string cp932;
        std::string utf8;
    } cases[] = {
        {"abc"s, "abc"s},
        {"\x8d\xec\x95\x69\xb1"s, "作品ｱ"s},
        {"\x81\x60\x87\x40"s, "～①"s},  // U+FF5E and the circled one, as on Windows
        {"\x85\x40x"s, "\uFFFDx"s},     // a pair CP932 has no character for: one
        {"\x81 x"s, "\uFFFD x"s},       // a lead byte without its trail byte
        {"\x80\xfd\xff"s, "\uFFFD\uFFFD\uFFFD"s},
        {"a\x81"s, "a\uFFFD"s},  // cut off at the end
        {"a\0b"s, "a\0b"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::Utf8FromCp932(c.cp932), c.utf8) << c.cp932;
        // Starting from a non-empty string shows that the function appends and does not overwrite
        // what the caller already has.
        std::string after = "<";
        base::AppendUtf8FromCp932(c.cp932, after);
        EXPECT_EQ(after, "<" + c.utf8);
    }
    std::u16string units = u"<";
    // Taken apart, 8d ec is 作, 85 40 is one replacement for the whole pair, b1 is a half-width
    // katakana of a single byte, and the last 81 lacks its trail byte and gives a second
    // replacement.
    base::AppendUtf16FromCp932("\x8d\xec\x85\x40\xb1\x81"s, units);
    EXPECT_EQ(units, u"<作\uFFFDｱ\uFFFD");
}

TEST(Cp932Convert, FromUnicodeWritesOneQuestionMarkPerLostCharacter)
{
    // What counts as one character depends on validity: the emoji is four valid bytes and gives a
    // single question mark, whereas malformed bytes give one each. The literal before "b" is split
    // because \xc3b would be read as one hex escape.
    const struct {
        std::string utf8;
        std::string cp932;
    } cases[] = {
        {"作品名"s, "\x8d\xec\x95\x69\x96\xbc"s},
        {"é😀x"s, "??x"s},  // unmapped, and a character beyond the BMP
        {"a\xff\xc3"
         "b"s,
         "a??b"s},                  // stray bytes, a lead without its rest
        {"\xe4\xbd"s, "??"s},       // cut off: each byte
        {"\xed\xa0\x80"s, "???"s},  // an encoded surrogate is no character
    };
    for (const auto& c : cases) EXPECT_EQ(base::Cp932FromUtf8(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(base::Cp932FromUtf16(u"a\xD83D\xDE00\xD800x\xDC00"), "a??x?");
}

// Both sides' answers for every one- and two-byte CP932 sequence and every
// BMP character, as digests per row: one row per first byte, and per high
// byte of the character. Written down from the iconv side; the Windows side,
// on its own code page 932, must give the same bytes.
std::uint32_t Fnv(std::uint32_t h, std::string_view bytes)
{
    // This is FNV-1a: exclusive or first, then the multiplication, which wraps modulo 2^32. The
    // cast to unsigned char is needed because a negative char would be sign-extended and would
    // disturb the upper 24 bits as well. Passing h in and out lets a digest be built over several
    // calls.
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

std::array<std::uint32_t, 256> DecodeRows()
{
    std::array<std::uint32_t, 256> rows{};
    for (int first = 0; first < 256; ++first) {
        // Each row starts again from the FNV offset basis, so the rows are independent and a
        // mismatch points to a single first byte.
        std::uint32_t h = 2166136261u;
        const std::string one(1, static_cast<char>(first));
        // Hashes both conversions of one sequence, so a fault in either the UTF-16 or the UTF-8
        // path changes the row.
        const auto add = [&h](const std::string& cp932) {
            std::u16string units;
            base::AppendUtf16FromCp932(cp932, units);
            // The units are hashed as raw memory, so the digest depends on the machine's byte
            // order as well as on the characters.
            h = Fnv(h, std::string_view(reinterpret_cast<const char*>(units.data()),
                                        units.size() * sizeof(char16_t)));
            h = Fnv(h, base::Utf8FromCp932(cp932));
            // The separator marks where the output for one input ends. Without it, text moving
            // from one input's result to the next could leave the digest unchanged.
            h = Fnv(h, "|");
        };
        add(one);
        // With the lone byte above, this makes 257 inputs per row. The second byte runs through
        // all values, so invalid trail bytes are covered, and so are pairs that are really two
        // single-byte characters.
        for (int second = 0; second < 256; ++second) add(one + static_cast<char>(second));
        rows[static_cast<std::size_t>(first)] = h;
    }
    return rows;
}

std::array<std::uint32_t, 256> EncodeRows()
{
    std::array<std::uint32_t, 256> rows{};
    for (int high = 0; high < 256; ++high) {
        std::uint32_t h = 2166136261u;
        for (int low = 0; low < 256; ++low) {
            // Builds the code unit from its two halves, for example 0x4e and 0x01 to U+4E01. The
            // shift binds tighter than the or, so no parentheses are needed.
            const auto unit = static_cast<char16_t>(high << 8 | low);
            // Units go in one at a time, so in rows 0xd8 to 0xdf each is a surrogate without a
            // partner and gives a question mark.
            h = Fnv(h, base::Cp932FromUtf16(std::u16string(1, unit)));
            h = Fnv(h, "|");
        }
        rows[static_cast<std::size_t>(high)] = h;
    }
    return rows;
}

void ExpectRows(const std::array<std::uint32_t, 256>& got,
                const std::array<std::uint32_t, 256>& want, const char* what)
{
    std::string table;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The longest cell is ten characters of number, a comma and a space or newline, which with
        // the terminator makes 13 bytes.
        char cell[16];
        std::snprintf(cell, sizeof(cell), "0x%08x,%s", static_cast<unsigned>(got[i]),
                      i % 6 == 5 ? "\n" : " ");
        table += cell;
        // EXPECT and not ASSERT, so the loop goes on after a mismatch and the table is complete
        // when it is printed. The row is shown in hex, which makes it directly the first byte or
        // the high byte.
        EXPECT_EQ(got[i], want[i]) << what << " row " << std::hex << i;
    }
    // Printed only on a difference, six values to a line and with commas, in a form that can stand
    // as an array initialiser.
    if (got != want) ADD_FAILURE() << what << " rows as this side gives them:\n" << table;
}

TEST(Cp932Convert, EveryCharacterConvertsAsOnTheIconvSide)
{
    // The position is the first byte of the sequence, so values may not be reordered. Too few
    // initialisers would still compile, with zeros filling the remaining rows.
    const std::array<std::uint32_t, 256> decode = {
        0x8fa0e721, 0x698e7289, 0x7a32a2e9, 0xe179b391, 0x8e109081, 0xdab0bae9, 0xa74eda89,
        0x10f81c71, 0x6c1f9ce1, 0x0aa94539, 0xa53b1599, 0xef134c91, 0x8b405ec1, 0xed01e799,
        0x861cb359, 0xb8eefe51, 0xd7112201, 0xc5857209, 0xec32b269, 0xb23dcf11, 0xba78f861,
        0x9ffe4869, 0xdb1f9329, 0xd2802a91, 0x79b5dd01, 0xb6ce3499, 0xf61f4539, 0x46770991,
        0x8e9739e1, 0x53098df9, 0x5d03c119, 0xded5eaf1, 0x277353e1, 0x7cc707c9, 0x5a8a5329,
        0x07c32011, 0x349e2181, 0xeffb6ae9, 0x6677ea09, 0x2e3b4331, 0xf5c51e21, 0x92b2a6f9,
        0x77516ed9, 0xf2264791, 0xa3eccac1, 0x2bf0e699, 0x9aa00cd9, 0xe8924b11, 0x6a4b0001,
        0x520cef49, 0x1f5909a9, 0xf6540891, 0xbff05fa1, 0xd57fec69, 0xd8e0e969, 0x6d05b711,
        0x93c15e01, 0xc56ff199, 0xb8ac37b9, 0x14991f91, 0xba928e21, 0x187fc039, 0x119a8219,
        0x6381c8f1, 0xe47e1621, 0x398bda09, 0xd0583369, 0x86b22491, 0xa65b7401, 0xf11af569,
        0x79ab0e89, 0xce54c7f1, 0xc5d93be1, 0x44890639, 0x95b99b99, 0x5de47411, 0x0172c9c1,
        0x55512819, 0x8f7594d9, 0xb31841d1, 0x844f8881, 0xbdda4d89, 0x03fe46e9, 0x952df711,
        0x7e0bba61, 0xf00b6ce9, 0x8fa94fa9, 0x1426ed91, 0x1116b181, 0xa4410719, 0x27149c39,
        0x24442e11, 0xd89b42e1, 0xf1de3cf9, 0x446eaf99, 0xe55e2f71, 0xec14a661, 0xc7d241c9,
        0x08775029, 0x3413d711, 0xaa546b01, 0x9c95cb69, 0x66d99909, 0x9b9fae31, 0xd73807a1,
        0xd8320a79, 0xb2977e59, 0xd5516311, 0xc977b4c1, 0x8b57e519, 0x39795b59, 0xf938ac11,
        0xd25c4681, 0x67f4f549, 0x9295f8a9, 0xbc25f191, 0xc20e3721, 0xdab5c5e9, 0xbbdf9269,
        0x6a1c8411, 0x6e450a81, 0xa3b88a19, 0xf4bf0cb9, 0x31ce6911, 0x6bd325a1, 0x68f977b9,
        0xb3e05299, 0xce9fef71, 0x09ee79e2, 0x01c8d2c1, 0xb174af42, 0xede42a33, 0x8a1905ce,
        0xdae6890b, 0xdae6890b, 0x47a0ad9f, 0x145efeed, 0xb72bd8d6, 0xbf5e0d6d, 0x6fd86985,
        0xbaeadd7d, 0x7dd3180b, 0x53eb220c, 0xa27b31e3, 0xee56d537, 0xd1e3ae65, 0x89a517d9,
        0x7fb097da, 0xd03dcbc0, 0x90e5df74, 0x2483f250, 0xeabd02a9, 0xf340d446, 0x867689b9,
        0x36bc9b13, 0xcd7b403e, 0x2a7ffa53, 0x8cc8fea7, 0x2f6dd8d5, 0xb185f505, 0x09ee79e2,
        0xdd73c194, 0xc14e5030, 0x100cd0ac, 0x46cde588, 0xfece2694, 0x76a8a9c8, 0xeec1ee4c,
        0x330b68f0, 0xf2c6b9f4, 0xc11ad1f0, 0x3fd5035c, 0xface9938, 0x023ebf54, 0x92fb2f98,
        0x24adce9c, 0xe3db1490, 0x8344b354, 0xf7deabf0, 0xd8275bec, 0x0e32df08, 0x663e0e54,
        0x0d9cac68, 0x35f95aec, 0x22001d30, 0x31ac32b4, 0xa3cf17b0, 0xcf71eafc, 0x5d038858,
        0x0c142c94, 0x682b0a98, 0x974afadc, 0xd3f306e1, 0x7de96455, 0x3e6916ed, 0x80e87e01,
        0xfceafe19, 0x757c7d15, 0xf0301e6d, 0xbbfeb779, 0x4ede8ed1, 0x68963505, 0xb935cc6d,
        0x7d5bceb1, 0xd321dff9, 0x132e09e5, 0x2588fc8d, 0x1715a8d9, 0x46b7b2e1, 0x18427f35,
        0x00a64ded, 0xf0cc7701, 0xcaf1a339, 0xdd27b8f5, 0xf692210d, 0x98ec02b9, 0x9c6a2531,
        0xb80ad4c5, 0x850e0e2d, 0x41bb1251, 0x02128cd9, 0x375051e5, 0x800d032d, 0xd27d3d19,
        0xbfd9fa92, 0x3a5f98f4, 0xaeec986b, 0x7d732c88, 0xbce8fe8d, 0x71ff4f4d, 0xa8485d29,
        0xa737a33f, 0x63786909, 0x9affecc3, 0x3afa2fe6, 0xdae6890b, 0xdae6890b, 0x8345fcd7,
        0x6fd01847, 0xdae6890b, 0x1300b325, 0x3d99ab23, 0xdcea731b, 0xc21104d3, 0x42ebb98b,
        0xb67572d5, 0xc31a4e35, 0x54197ff5, 0xac287175, 0x32e9ec1f, 0xf3204ed1, 0x1772cf5b,
        0x78728f16, 0x09ee79e2, 0x09ee79e2, 0x09ee79e2,
    };
    // Here the position is the high byte of the code unit. Any change to what EncodeRows hashes,
    // even the separator, makes the whole table invalid.
    const std::array<std::uint32_t, 256> encode = {
        0x96ef802e, 0x26b2e5c5, 0x26b2e5c5, 0x1db4ae21, 0xbe26bedf, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x0f7a389c, 0x7ea223ba, 0xee3271cb,
        0x86f4a467, 0x55291525, 0x61e7fe7b, 0xe3d3ef06, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0xaf2186f9,
        0x26b2e5c5, 0xb248e6c5, 0x4c9f99ca, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x00c7a730, 0xd4097f9d, 0xca379ed2, 0xd3c81476, 0x05328303, 0x5c771b5e,
        0xf6b4e7a7, 0xa0b54bc2, 0xcd3098cb, 0x05f55b55, 0xb127561f, 0x0585f748, 0xb10c9e0d,
        0x13161e6c, 0x0e5bccee, 0x61d03b99, 0x832831a4, 0x110caa1b, 0xdc58b8f7, 0xbe320c01,
        0xd39e6d25, 0xfa35c039, 0x63d65928, 0xc89a55c5, 0x99c45842, 0x1b24e260, 0x57191adc,
        0x7473b824, 0x9fac4821, 0xf99329b6, 0x5f1e6e45, 0xf129a500, 0xd0837210, 0xa63fc8d2,
        0x83c0f157, 0x390c5020, 0x27f2fb08, 0x688267c6, 0x5d0264f8, 0x0594d10d, 0x788603f2,
        0x46bb3194, 0xb7b64b5b, 0x54321ccc, 0xc6154b87, 0xa7f2c446, 0x68bb2060, 0xd124c597,
        0x9bd16526, 0x4b631b61, 0x0695a85a, 0xeaa63627, 0xba1d9af9, 0x152903c8, 0xd052c6a7,
        0xeb8bf5b4, 0x21d917d0, 0x24a9fdf9, 0x03bad817, 0x8b43f884, 0x044d10e6, 0xc983d806,
        0xf7b24fc7, 0xdcfb11eb, 0xa76f557f, 0x1c8d3f79, 0xb9555d85, 0xb918322d, 0xb2e12c42,
        0x3b7d03ad, 0x6fd4dcf5, 0x55dba358, 0xbcdf372e, 0x095ff99b, 0x7815babc, 0x6e8cd757,
        0x1480dfb2, 0x8b31774a, 0xbad80793, 0x3c5cae01, 0x183cbbf6, 0x2b18f154, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x17f2f64d, 0xbde4d3d2, 0x2de39eaa, 0xae2685b5, 0x4f538282, 0x7a71ad4a, 0xccd468ad,
        0xfc326dbd, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0xe6ac6a2f, 0x601ec13c, 0x26b2e5c5,
        0x26b2e5c5, 0x26b2e5c5, 0x26b2e5c5, 0xf87766b2,
    };
    // ExpectRows does not abort the test, so a failure in decoding still lets the encoding rows be
    // checked and printed.
    ExpectRows(DecodeRows(), decode, "CP932 to Unicode");
    ExpectRows(EncodeRows(), encode, "Unicode to CP932");
}

}  // namespace
}  // namespace tavorin
