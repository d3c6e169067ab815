// The Qt-free conversions both programs share.
#include <gtest/gtest.h>

#include <string>

#include "base/Cp932Convert.h"

namespace tavorin {
namespace {

using namespace std::string_literals;

TEST(Cp932Convert, ToUtf8ReplacesEachBrokenCharacterOnce)
{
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
        std::string after = "<";
        base::AppendUtf8FromCp932(c.cp932, after);
        EXPECT_EQ(after, "<" + c.utf8);
    }
    std::u16string units = u"<";
    base::AppendUtf16FromCp932("\x8d\xec\x85\x40\xb1\x81"s, units);
    EXPECT_EQ(units, u"<作\uFFFDｱ\uFFFD");
}

TEST(Cp932Convert, FromUnicodeWritesOneQuestionMarkPerLostCharacter)
{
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

}  // namespace
}  // namespace tavorin
