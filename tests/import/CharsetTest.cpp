#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/Charset.h"
#include "support/Cp932Words.h"
#include "support/TempDir.h"

namespace tavorin::testing {
namespace {

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

struct EncodingCase {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    bool detectorAsked;
};

// Where the bytes leave no doubt the detector is not asked; everywhere else
// it decides as it always did.
TEST(DetectEncoding, AsksTheDetectorOnlyWhenTheBytesLeaveItOpen)
{
    const std::string dir = TAVORIN_TEST_DATA "/import/";
    const std::string sjisLines = Repeat(kNamae + " " + kToukoubi + "\r\n", 10);
    // "あい " in UTF-8: its bytes are CP932 pairs too.
    const std::string both = Repeat("\xE3\x81\x82\xE3\x81\x84 ", 20);
    const std::vector<EncodingCase> cases = {
        {"a plain Shift_JIS thread", ReadBytes(dir + "thread-copied.txt"), TextEncoding::Cp932,
         false},
        {"Shift_JIS with LF", ReadBytes(dir + "thread-sjis-lf.txt"), TextEncoding::Cp932, false},
        {"a .dat log in Shift_JIS", ReadBytes(dir + "thread.dat"), TextEncoding::Cp932, false},
        {"Shift_JIS cut inside a character", sjisLines + kNamae.substr(0, 1), TextEncoding::Cp932,
         false},
        {"UTF-8", ReadBytes(dir + "thread-utf8.txt"), TextEncoding::Utf8, true},
        {"UTF-8 with a byte no CP932 has", Repeat("名前と投稿日\n", 5) + "\xFF\n",
         TextEncoding::Utf8, true},
        // One character cut short: its lead byte takes a space as CP932 trail.
        {"UTF-8 with a broken character", both + "\xE3\x81 " + both, TextEncoding::Utf8, true},
        {"high bytes valid in both", both, TextEncoding::Utf8, true},
        {"Shift_JIS with a broken pair", sjisLines + "\x81\x20\r\n", TextEncoding::Cp932, true},
        {"Shift_JIS with a byte it has no use for", sjisLines + "\xFD\r\n", TextEncoding::Cp932,
         true},
        {"a short Shift_JIS text", kNamae + "\r\n", TextEncoding::Cp932, true},
        {"a short UTF-8 text", "名前\n", TextEncoding::Utf8, true},
        {"a few half-width kana", kKatakana10 + "\r\n", TextEncoding::Cp932, true},
        // ｱ..ｺ are UTF-8 continuation bytes without a lead: nothing but broken.
        {"half-width kana only", Repeat(kKatakana10, 10) + "\r\n", TextEncoding::Cp932, false},
        // ﾃﾞ: 0xC3 0xDE is no UTF-8 pair, but ﾞｰ (0xDE 0xB0) is one.
        {"half-width kana, some pairs well-formed UTF-8",
         Repeat("\xC3\xDE\xB0\xC0\xCD\xDE\xB0\xBD ", 10), TextEncoding::Cp932, false},
        // Characters over the edges of the pieces of 64 bytes looked at together.
        // 0x81 0x80 is ÷: its trail byte begins no character.
        {"a character over 64 bytes", std::string(63, 'a') + "\x81\x80" + sjisLines,
         TextEncoding::Cp932, false},
        {"a broken pair over 64 bytes", std::string(63, 'a') + "\x96\x20" + sjisLines,
         TextEncoding::Cp932, true},
        // 0x89 0x89 is one character: each second 0x89 leads nothing.
        {"lead bytes as trail bytes over 64 bytes", Repeat("\x89\x89", 50) + "\r\n",
         TextEncoding::Cp932, false},
        {"one lead byte more, before a space", Repeat("\x89\x89", 50) + "\x89 \r\n",
         TextEncoding::Cp932, true},
        {"ASCII", "abc\r\n", TextEncoding::Cp932, false},
    };
    for (const EncodingCase& c : cases) {
        const std::size_t before = DetectorRunsOnThisThread();
        EXPECT_EQ(DetectEncoding(c.bytes).encoding, c.encoding) << c.what;
        EXPECT_EQ(DetectorRunsOnThisThread() != before, c.detectorAsked) << c.what;
    }
}

}  // namespace
}  // namespace tavorin::testing
