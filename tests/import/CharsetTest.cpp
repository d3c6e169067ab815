#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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
    import::TextEncoding encoding;
    bool detectorAsked;
};

// The rule that spares the detector, written plainly: every byte of 0x80 and
// over is part of a CP932 character (a lead byte cut off by the end counts),
// there are at least 32 of them, and UTF-8 breaks on them at least as often
// as it reads a character.
bool ReadsOnlyAsCp932(const std::string& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t high = 0;
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            ++high;
            ++i;
        } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
            if (i + 1 == n) {  // cut off by the end
                ++high;
                break;
            }
            const unsigned char t = p[i + 1];
            if (!((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))) return false;
            high += t >= 0x80 ? 2 : 1;
            i += 2;
        } else {
            return false;
        }
    }
    if (high < 32) return false;
    std::size_t multi = 0;
    std::size_t broken = 0;
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = base::Utf8SequenceAt(p + i, n - i);
        if (len == 0) {
            ++broken;
            ++i;
        } else {
            ++multi;
            i += len;
        }
    }
    return broken >= multi;
}

// Where the bytes leave no doubt the detector is not asked; everywhere else
// it decides as it always did.
TEST(DetectEncoding, AsksTheDetectorOnlyWhenTheBytesLeaveItOpen)
{
    const std::string dir = TAVORIN_TEST_DATA "/import/";
    const std::string sjisLines = Repeat(kNamae + " " + kToukoubi + "\r\n", 10);
    // "あい " in UTF-8: its bytes are CP932 pairs too.
    const std::string both = Repeat("\xE3\x81\x82\xE3\x81\x84 ", 20);
    const std::vector<EncodingCase> cases = {
        {"a plain Shift_JIS thread", ReadBytes(dir + "thread-copied.txt"),
         import::TextEncoding::Cp932, false},
        {"Shift_JIS with LF", ReadBytes(dir + "thread-sjis-lf.txt"), import::TextEncoding::Cp932,
         false},
        {"a .dat log in Shift_JIS", ReadBytes(dir + "thread.dat"), import::TextEncoding::Cp932,
         false},
        {"Shift_JIS cut inside a character", sjisLines + kNamae.substr(0, 1),
         import::TextEncoding::Cp932, false},
        {"UTF-8", ReadBytes(dir + "thread-utf8.txt"), import::TextEncoding::Utf8, true},
        {"UTF-8 with a byte no CP932 has", Repeat("名前と投稿日\n", 5) + "\xFF\n",
         import::TextEncoding::Utf8, true},
        // One character cut short: its lead byte takes a space as CP932 trail.
        {"UTF-8 with a broken character", both + "\xE3\x81 " + both, import::TextEncoding::Utf8,
         true},
        {"high bytes valid in both", both, import::TextEncoding::Utf8, true},
        {"Shift_JIS with a broken pair", sjisLines + "\x81\x20\r\n", import::TextEncoding::Cp932,
         true},
        {"Shift_JIS with a byte it has no use for", sjisLines + "\xFD\r\n",
         import::TextEncoding::Cp932, true},
        {"a short Shift_JIS text", kNamae + "\r\n", import::TextEncoding::Cp932, true},
        {"a short UTF-8 text", "名前\n", import::TextEncoding::Utf8, true},
        {"a few half-width kana", kKatakana10 + "\r\n", import::TextEncoding::Cp932, true},
        // ｱ..ｺ are UTF-8 continuation bytes without a lead: nothing but broken.
        {"half-width kana only", Repeat(kKatakana10, 10) + "\r\n", import::TextEncoding::Cp932,
         false},
        // ﾃﾞ: 0xC3 0xDE is no UTF-8 pair, but ﾞｰ (0xDE 0xB0) is one.
        {"half-width kana, some pairs well-formed UTF-8",
         Repeat("\xC3\xDE\xB0\xC0\xCD\xDE\xB0\xBD ", 10), import::TextEncoding::Cp932, false},
        // Characters over the edges of the pieces of 64 bytes looked at together.
        // 0x81 0x80 is ÷: its trail byte begins no character.
        {"a character over 64 bytes", std::string(63, 'a') + "\x81\x80" + sjisLines,
         import::TextEncoding::Cp932, false},
        {"a broken pair over 64 bytes", std::string(63, 'a') + "\x96\x20" + sjisLines,
         import::TextEncoding::Cp932, true},
        // 0x89 0x89 is one character: each second 0x89 leads nothing.
        {"lead bytes as trail bytes over 64 bytes", Repeat("\x89\x89", 50) + "\r\n",
         import::TextEncoding::Cp932, false},
        {"one lead byte more, before a space", Repeat("\x89\x89", 50) + "\x89 \r\n",
         import::TextEncoding::Cp932, true},
        {"ASCII", "abc\r\n", import::TextEncoding::Cp932, false},
    };
    for (const EncodingCase& c : cases) {
        const std::size_t before = import::DetectorRunsOnThisThread();
        EXPECT_EQ(import::DetectEncoding(c.bytes).encoding, c.encoding) << c.what;
        EXPECT_EQ(import::DetectorRunsOnThisThread() != before, c.detectorAsked) << c.what;
    }
}

// A charset the page declares decides when its bytes agree; UTF-16 is told
// by its NULs without a byte order mark.
TEST(DetectEncoding, TakesTheDeclaredCharsetTheBytesAgreeWithAndUtf16ByItsNuls)
{
    const std::string dir = TAVORIN_TEST_DATA "/import/";
    const std::string sjis = Repeat(kNamae + " " + kToukoubi + "\r\n", 10);
    const std::string utf8 = Repeat("名前 投稿日\n", 10);
    auto page = [](const std::string& meta, const std::string& text) {
        return "<html><head>" + meta + "</head><body>" + text + "</body></html>";
    };
    const std::string metaUtf8 = "<meta charset=\"UTF-8\">";
    const std::string metaSjis =
        "<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">";
    // A stray byte, then more than a megabyte of markup before the text: a
    // sample of the megabyte from the stray byte's line would show nothing
    // but it.
    const std::string farText = "<!-- \xA0 -->\n" + Repeat("<p>a b c d e f g</p>\n", 60000) + utf8;
    const std::string utf16le = ReadBytes(dir + "thread-utf16le.txt").substr(2);
    const std::string utf16be = ReadBytes(dir + "thread-utf16be.txt").substr(2);
    const std::vector<EncodingCase> cases = {
        {"declared UTF-8, UTF-8 far on", page(metaUtf8, farText), import::TextEncoding::Utf8,
         false},
        {"undeclared, UTF-8 far on", page("", farText), import::TextEncoding::Utf8, true},
        {"declared Shift_JIS", page(metaSjis, sjis), import::TextEncoding::Cp932, false},
        {"an XML declaration of Shift_JIS",
         "<?xml version=\"1.0\" encoding='Shift_JIS'?>" + page("", sjis),
         import::TextEncoding::Cp932, false},
        {"declared UTF-8, Shift_JIS bytes", page(metaUtf8, sjis), import::TextEncoding::Cp932,
         false},
        {"declared Shift_JIS, UTF-8 bytes", page(metaSjis, utf8), import::TextEncoding::Utf8, true},
        {"a charset named in a post only", page("", "charset=UTF-8 " + sjis),
         import::TextEncoding::Cp932, false},
        {"UTF-16LE without a byte order mark", utf16le, import::TextEncoding::Utf16Le, false},
        {"UTF-16BE without a byte order mark", utf16be, import::TextEncoding::Utf16Be, false},
        // NULs on both sides are a binary file's, not UTF-16's.
        {"NULs on both sides", Repeat(std::string("a\0\0b", 4), 50), import::TextEncoding::Cp932,
         false},
    };
    for (const EncodingCase& c : cases) {
        const std::size_t before = import::DetectorRunsOnThisThread();
        EXPECT_EQ(import::DetectEncoding(c.bytes).encoding, c.encoding) << c.what;
        EXPECT_EQ(import::DetectorRunsOnThisThread() != before, c.detectorAsked) << c.what;
    }
}

// Random mixes of ASCII, Shift_JIS, half-width kana, UTF-8 and stray bytes,
// at every alignment: the fast check spares the detector exactly where the
// plain rule does.
TEST(DetectEncoding, SparesTheDetectorExactlyByThePlainRule)
{
    std::mt19937 rng(20261231);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 3000; ++round) {
        std::string s;
        const int pieces = pick(0, 120);
        const int weights[] = {pick(0, 9), pick(0, 9), pick(0, 3), pick(0, 3), pick(0, 1)};
        const int total = weights[0] + weights[1] + weights[2] + weights[3] + weights[4] + 1;
        for (int k = 0; k < pieces; ++k) {
            int w = pick(0, total - 1);
            int kind = 0;
            while (kind < 4 && w >= weights[kind]) w -= weights[kind++];
            switch (kind) {
                case 0:  // ASCII, sometimes long runs
                    // now and then a run long enough to be left out of the sample
                    s.append(static_cast<std::size_t>(
                                 pick(0, 40) == 0 ? pick(250, 2000) : pick(1, pick(0, 1) ? 3 : 70)),
                             static_cast<char>(pick(0x20, 0x7E)));
                    break;
                case 1: {  // a double-byte Shift_JIS character
                    int lead = pick(0x81, 0xFC);
                    if (lead >= 0xA0 && lead <= 0xDF) lead -= 0x40;
                    int trail = pick(0x40, 0xFC);
                    if (trail == 0x7F) trail = 0x80;
                    s += static_cast<char>(lead);
                    s += static_cast<char>(trail);
                    break;
                }
                case 2:  // a half-width kana
                    s += static_cast<char>(pick(0xA1, 0xDF));
                    break;
                case 3:  // a UTF-8 character of three bytes
                    s += "\xE3";
                    s += static_cast<char>(pick(0x80, 0xBF));
                    s += static_cast<char>(pick(0x80, 0xBF));
                    break;
                default:  // any byte but a line end
                    s += static_cast<char>(pick(0x80, 0xFF));
                    break;
            }
        }
        const bool ascii = std::all_of(s.begin(), s.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const bool spared = ascii || ReadsOnlyAsCp932(s);
        const std::size_t before = import::DetectorRunsOnThisThread();
        const import::TextEncoding got = import::DetectEncoding(s).encoding;
        ASSERT_EQ(import::DetectorRunsOnThisThread() == before, spared) << "round " << round;
        if (spared) {
            ASSERT_EQ(got, import::TextEncoding::Cp932) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace tavorin::testing
