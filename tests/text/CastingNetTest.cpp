/*
 * Checks how a set of text boxes becomes casting-net lines of the form name, trip, minimum size,
 * maximum size, an empty field and a 1 or 0 flag. Most tests fill the boxes through one helper,
 * change a box or two and compare the built lines byte for byte. Two functions that work on the
 * boxes beside the builder are tested alone: one rewrites bad numbers in place, the other reports
 * a box holding a comma. The remaining tests fix which ranges give no line, which give the title
 * alone and which throw.
 */
#include <gtest/gtest.h>

#include "base/Error.h"
#include "text/CastingNet.h"

namespace tavorin {
namespace {

// CP932 bytes of the page's usual prefix and suffix.
const std::string kDai = "\x91\xe6";  // 第
// A hex escape takes in every hex digit after it, so the tests join episode numbers with + instead
// of writing them in the same literal.
const std::string kWa = "\x98\x62";   // 話

// Prefix, trip and deleteWhenDone keep their defaults, which the expected lines show as two empty
// strings and a closing 1.
text::CastingNetBoxes Boxes(std::string first, std::string last)
{
    text::CastingNetBoxes b;
    b.title = "ABC";
    b.first = std::move(first);
    b.last = std::move(last);
    b.suffix = kWa;
    b.minSize = "0";
    b.maxSize = "0";
    return b;
}

TEST(CastingNet, TwelveEpisodesWithPrefixAndSuffix)
{
    text::CastingNetBoxes b = Boxes("1", "12");
    b.prefix = kDai;
    const base::StringList lines = text::BuildCastingNetLines(b);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front(), "ABC " + kDai + "01" + kWa + ",,0,0,,1");
    // Index 6 is episode 1 + 6 = 7, padded to the two digits of "12".
    EXPECT_EQ(lines[6], "ABC " + kDai + "07" + kWa + ",,0,0,,1");
    EXPECT_EQ(lines.back(), "ABC " + kDai + "12" + kWa + ",,0,0,,1");
}

TEST(CastingNet, WidthComesFromTheLastBoxAsTyped)
{
    // The width is the length of the last box's text, leading zeros included: "010" has three
    // characters, so 8 becomes 008. A reversed range such as 5 to 3 gives an empty list, not an
    // error. The final row ends at the largest 32-bit int, where a counter stepping past the end
    // would overflow.
    struct Case {
        const char* first;
        const char* last;
        base::StringList numbers;
    };
    const Case cases[] = {
        {"8", "010", {"008", "009", "010"}},
        {"8", "10", {"08", "09", "10"}},
        {"0008", "10", {"08", "09", "10"}},  // the first box's digits do not count
        {"98", "101", {"098", "099", "100", "101"}},
        {"9", "10", {"09", "10"}},
        {"5", "3", {}},
        {"7", "7", {"7"}},
        {"2147483646", "2147483647", {"2147483646", "2147483647"}},
    };
    for (const Case& c : cases) {
        text::CastingNetBoxes b = Boxes(c.first, c.last);
        b.suffix.clear();
        base::StringList expected;
        for (const std::string& n : c.numbers) expected.push_back("ABC " + n + ",,0,0,,1");
        EXPECT_EQ(text::BuildCastingNetLines(b), expected) << c.first << " - " << c.last;
    }
    text::CastingNetBoxes wide = Boxes("100", "101");
    wide.last = "0101";
    // The range is now 99 to 0101, so four typed characters make the first number 0099.
    wide.first = "99";
    wide.suffix.clear();
    EXPECT_EQ(text::BuildCastingNetLines(wide).front(), "ABC 0099,,0,0,,1");
}

TEST(CastingNet, OneRangeBoxGivesTheTitleAlone)
{
    // std::pair deduces const char* for both members whatever the literal lengths, so the three
    // items share one type. The suffix from the helper must vanish along with the number.
    for (const auto& [first, last] : {std::pair{"3", ""}, std::pair{"", "3"}, std::pair{"", ""}}) {
        EXPECT_EQ(text::BuildCastingNetLines(Boxes(first, last)), base::StringList{"ABC,,0,0,,1"});
    }
}

TEST(CastingNet, TripSizesAndClearedFlag)
{
    text::CastingNetBoxes b = Boxes("1", "2");
    b.trip = "TripAbcdef";
    b.minSize = "100";
    b.maxSize = "700";
    b.deleteWhenDone = false;
    EXPECT_EQ(text::BuildCastingNetLines(b),
              (base::StringList{"ABC 1" + kWa + ",TripAbcdef,100,700,,0",
                                "ABC 2" + kWa + ",TripAbcdef,100,700,,0"}));
}

TEST(CastingNet, CorrectionsOfTheNumberBoxes)
{
    struct Case {
        const char* typed;
        const char* range;  // what a range box becomes
        const char* size;   // what a size box becomes
    };
    const Case cases[] = {
        {"abc", "", "0"},      {"", "", "0"},   {"1a", "", "0"},       {"12", "12", "12"},
        {"1,0", "1,0", "1,0"}, {"-1", "", "0"}, {"\x82\x50", "", "0"},  // full-width 1
    };
    for (const Case& c : cases) {
        text::CastingNetBoxes b;
        // One text goes into all four boxes because the replacement differs: a rejected range box
        // is emptied, a rejected size box becomes "0". "1,0" passes through unchanged.
        b.first = b.last = b.minSize = b.maxSize = c.typed;
        text::CorrectCastingNetNumbers(b);
        EXPECT_EQ(b.first, c.range) << c.typed;
        EXPECT_EQ(b.last, c.range) << c.typed;
        EXPECT_EQ(b.minSize, c.size) << c.typed;
        EXPECT_EQ(b.maxSize, c.size) << c.typed;
    }
}

TEST(CastingNet, CommaIsFoundInTheBoxesThatBecomeFields)
{
    EXPECT_EQ(text::BoxWithComma(Boxes("1", "2")), std::nullopt);
    const std::pair<std::string text::CastingNetBoxes::*, text::CastingNetBox> boxes[] = {
        {&text::CastingNetBoxes::title, text::CastingNetBox::Title},
        {&text::CastingNetBoxes::prefix, text::CastingNetBox::Prefix},
        {&text::CastingNetBoxes::suffix, text::CastingNetBox::Suffix},
        {&text::CastingNetBoxes::minSize, text::CastingNetBox::MinSize},
        {&text::CastingNetBoxes::maxSize, text::CastingNetBox::MaxSize},
        {&text::CastingNetBoxes::trip, text::CastingNetBox::Trip},
    };
    for (const auto& [member, box] : boxes) {
        text::CastingNetBoxes b = Boxes("1", "2");
        // Appending works for the boxes that start empty too, and leaves exactly one box with a
        // comma.
        b.*member += ",x";
        EXPECT_EQ(text::BoxWithComma(b), box) << text::CastingNetBoxLabel(box);
    }
    // A comma in a range box is the conversion's business, not this check's.
    EXPECT_EQ(text::BoxWithComma(Boxes("1,0", "2")), std::nullopt);
}

TEST(CastingNet, RangeNumbersThatAreNoIntegerAreRefused)
{
    // The third pair would be a reversed range, yet it must throw: an unreadable number is an
    // error before the order of the two matters.
    for (const auto& [first, last] :
         {std::pair{"1,0", "12"}, std::pair{"1", "2147483648"},
          std::pair{"99999999999999999999", "1"}, std::pair{"1", ","}}) {
        try {
            text::BuildCastingNetLines(Boxes(first, last));
            ADD_FAILURE() << first << " - " << last;
        } catch (const base::Error& e) {
            EXPECT_NE(std::string(e.what()).find("0～2147483647"), std::string::npos) << e.what();
        }
    }
}

TEST(CastingNet, HugeRangesAreRefusedBeyondTheBound)
{
    // 10000 lines is the largest count accepted. The range from 0 to 2147483647 holds 2147483648
    // numbers, one more than a 32-bit int can count.
    EXPECT_EQ(text::BuildCastingNetLines(Boxes("1", "10000")).size(), 10000u);
    EXPECT_THROW(text::BuildCastingNetLines(Boxes("1", "10001")), base::Error);
    EXPECT_THROW(text::BuildCastingNetLines(Boxes("1", "2000000000")), base::Error);
    EXPECT_THROW(text::BuildCastingNetLines(Boxes("0", "2147483647")), base::Error);
    // A width of thousands of digits over many lines would eat gigabytes.
    EXPECT_THROW(text::BuildCastingNetLines(Boxes("1", std::string(19995, '0') + "09000")),
                 base::Error);
    // Both padded cases ask for 9000 lines, below the line limit, so only the width separates
    // them: 20000 digits a line make 180 million in all and are refused, 1000 digits make 9
    // million and pass.
    EXPECT_EQ(text::BuildCastingNetLines(Boxes("1", std::string(995, '0') + "09000")).size(),
              9000u);
}

}  // namespace
}  // namespace tavorin
