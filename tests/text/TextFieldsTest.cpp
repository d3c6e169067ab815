/*
 * Pins down how CP932 text is searched, replaced and cut into fields and words without taking the
 * second byte of a double-byte character for a character of its own. That matters because such a
 * second byte can have the value of '@' or of a letter, and a lone lead byte takes even a
 * following comma or space. The tests are tables of inputs and results, with bytes written out
 * where the pairing is the point. They share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "support/Cp932Words.h"
#include "text/TextFields.h"

namespace tavorin {
namespace {

using namespace tavorin::testing;

// Positions count bytes from 1, and 0 means not found, which is also the answer for an empty sub
// or an empty text. In "\x82,a," the lead byte takes the first comma, so the comma found is the
// one at 4. In "\x82\x82x" the two lead bytes pair with each other and leave the x free at 3.
TEST(AnsiPos, FindsFirstOccurrenceNotOnSecondByte)
{
    struct Case {
        std::string sub, text;
        std::size_t pos;
    } cases[] = {
        {"a", "", 0},
        {"", "abc", 0},
        {"c", "abc", 3},
        {"bc", "abcbc", 2},
        {"B", "abc", 0},
        {"abcd", "abc", 0},
        // 'ａ' then '@': the pair 0x81 0x40 begins on the second byte of 'ａ'.
        {kZenkakuSpace, kZenkakuA + "@", 0},
        {"@", kZenkakuA + "@", 3},
        {kZenkakuSpace, "a" + kZenkakuSpace, 2},
        // The first 0x40 is the second byte of the full-width space.
        {"@", kZenkakuSpace + "@", 3},
        // Leads pair up from the start of their run, whatever follows them.
        {"\x81", "\x81\x81\x81", 1},
        {"x", "\x82x", 0},
        {"x", "\x82\x82x", 3},
        {",", "\x82,a,", 4},
        // An occurrence may end inside a double-byte character.
        {"a\x82", "a" + kZenkakuA, 1},
        {std::string("a\0b", 3), std::string("xa\0b", 4), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::AnsiPos(c.sub, c.text), c.pos) << c.sub << " in " << c.text;
    }
}

// The search goes on behind the text just put in: "aaa" with "a" made "aa" gives six letters and
// ends, where a rescan would never finish. An empty find leaves the text as it is.
TEST(ReplaceAll, ReplacesWithoutRescanning)
{
    struct Case {
        std::string text, find, repl, result;
    } cases[] = {
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaaa", "aa", "b", "bb"},
        {"a,b,,c", ",", "", "abc"},
        {kZenkakuA + "@", kZenkakuSpace, " ", kZenkakuA + "@"},
        {"x" + kZenkakuSpace + "y" + kZenkakuSpace, kZenkakuSpace, " ", "x y "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::ReplaceAll(c.text, c.find, c.repl), c.result) << c.text;
    }
}

// Fields count from 1, 0 gives the first one, and a number past the end gives the last one instead
// of an empty string. A caller can't tell a missing field from a present one by the result: "abc"
// gives "abc" for field 5.
TEST(NthField, GivesLastFieldBeyondTheEnd)
{
    struct Case {
        std::string line;
        int n;
        std::string field;
    } cases[] = {
        {"a,b,c", 0, "a"},    {"a,b,c", 1, "a"},   {"a,b,c", 2, "b"}, {"a,b,c", 3, "c"},
        {"a,b,c", 4, "c"},    {"a,b,c", 100, "c"}, {"a,b,", 3, ""},   {",a", 1, ""},
        {",a", 2, "a"},       {"abc", 5, "abc"},   {"", 2, ""},       {"a,,b", 2, ""},
        {"\x82,x,y", 2, "y"},  // the first comma is a second byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::NthField(c.line, c.n), c.field) << c.line << " n=" << c.n;
    }
}

// A full-width space separates words like an ASCII one, and two spaces in a row enclose an empty
// word. The bytes of a full-width space that straddle two characters separate nothing.
TEST(NthWord, SplitsAtSpacesAfterFullWidthOnes)
{
    struct Case {
        std::string line;
        int n;
        std::string word;
    } cases[] = {
        {"x" + kZenkakuSpace + "y z", 2, "y"},
        {"x  y", 2, ""},
        {"x  y", 3, "y"},
        {"a b c", 9, "c"},
        {kZenkakuA + "@", 1, kZenkakuA + "@"},
        {kZenkakuA + "@", 2, kZenkakuA + "@"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::NthWord(c.line, c.n), c.word) << c.line << " n=" << c.n;
    }
}

// The head is returned and the line itself is shortened to what follows the separator; without a
// separator the whole line is the head and nothing remains. PopToken cuts at whichever of comma
// and space comes first, and leaves a full-width space inside the head.
TEST(Pop, CutsFirstPieceAndItsSeparator)
{
    using Pop = std::string (*)(std::string&);
    struct Case {
        Pop pop;
        std::string line, head, rest;
    } cases[] = {
        {text::PopField, "abc", "abc", ""},
        {text::PopField, ",x", "", "x"},
        {text::PopField, "x,", "x", ""},
        {text::PopField, "", "", ""},
        {text::PopField, "a b,c", "a b", "c"},
        {text::PopWord, "a b,c", "a", "b,c"},
        {text::PopWord, "  a", "", " a"},
        {text::PopToken, "a b,c", "a", "b,c"},
        {text::PopToken, "a,b c", "a", "b c"},
        {text::PopToken, " a", "", "a"},
        {text::PopToken, "abc", "abc", ""},
        {text::PopToken, "ab" + kZenkakuSpace + "c", "ab" + kZenkakuSpace + "c", ""},
        {text::PopToken, "\x82 a,b", "\x82 a", "b"},  // that space is a second byte
    };
    for (const Case& c : cases) {
        // The pop changes its argument, so it works on a copy and c.line stays whole for the
        // messages.
        std::string line = c.line;
        EXPECT_EQ(c.pop(line), c.head) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

TEST(CharacterTests, DigitsCommasAndLeadBytes)
{
    EXPECT_FALSE(text::AllDigitsOrCommas(""));
    EXPECT_TRUE(text::AllDigitsOrCommas(","));
    EXPECT_TRUE(text::AllDigitsOrCommas(",,,"));
    EXPECT_TRUE(text::AllDigitsOrCommas("123,456"));
    EXPECT_FALSE(text::AllDigitsOrCommas("1 000"));
    EXPECT_FALSE(text::AllDigitsOrCommas("-1"));
    EXPECT_FALSE(text::AllDigitsOrCommas(kZenkaku12));
    EXPECT_FALSE(text::IsDigitOrComma('.'));
    EXPECT_FALSE(text::IsDigitOrComma(' '));
    EXPECT_FALSE(text::HasDoubleByte(kKatakana10));
    EXPECT_FALSE(text::HasDoubleByte(""));
    EXPECT_TRUE(text::HasDoubleByte(kDiamond));
    // A lead byte counts even as the last byte, with no second byte after it.
    EXPECT_TRUE(text::HasDoubleByte("a\xfc"));
}

}  // namespace
}  // namespace tavorin
