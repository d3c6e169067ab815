#include <gtest/gtest.h>

#include "support/SjisLiterals.h"
#include "text/Anchors.h"

namespace tavorin {
namespace {

using namespace testing;

std::vector<int> Range(int first, int last)
{
    std::vector<int> v;
    for (int n = first; n <= last; ++n) v.push_back(n);
    return v;
}

TEST(AnchorNumbers, RealLookingLines)
{
    struct Case {
        const char* line;  // UTF-8, turned into CP932
        std::vector<int> numbers;
    } cases[] = {
        {">>12", {12}},
        {">12 乙", {12}},
        {"＞＞１２", {12}},
        {"＞＞12", {12}},
        {"≫12", {12}},
        {">＞12", {12}},
        {"≫＞１2", {12}},
        {">>>12", {12}},    // three marks: the last two make the anchor
        {">>123", {123}},   // not 12
        {">>12３", {123}},  // the digits run on across widths
        {">>1234567890", {1234567890}},
        {">>2147483647", {2147483647}},
        {">>2147483648", {}},  // no post number
        {">>99999999999", {}},
        {">>012", {12}},
        {">>0", {0}},
        {">>12-15", Range(12, 15)},
        {">>12－15", Range(12, 15)},
        {">>12−15", Range(12, 15)},
        {">>12―15", Range(12, 15)},
        {"＞＞１２～１５", Range(12, 15)},
        {">>12-12", {12}},
        {">>15-12", {15}},             // reversed: its first number
        {">>1-1000", Range(1, 1000)},  // 1,000 posts
        {">>1-1001", {1}},             // wider: its first number
        {">>5-1004", Range(5, 1004)},
        {">>12-", {12}},
        {">>12-015", {12}},
        {">>12-x", {12}},
        {">>12,14,16", {12, 14, 16}},
        {">>12, 14", {12, 14}},
        {">>12,  14", {12}},  // one space only
        {">>12，14、16", {12, 14, 16}},
        {">>12-14,20-21", {12, 13, 14, 20, 21}},
        {">>12,13-14、20", {12, 13, 14, 20}},
        {">>1,000円", {1}},  // an amount, not a list
        {">>12,", {12}},
        {"1,000円 >>12", {12}},
        {"thx >>12 and >>14", {12, 14}},
        {">>14 >>12 >>14", {14, 12}},
        {">>12>>13", {12, 13}},
        {"abc>>12def", {12}},
        {"> 12", {}},
        {">>", {}},
        {"12", {}},
        {"->12", {12}},
        {"http://example.jp/a>b", {}},
        {"ウイルス>>7", {7}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::AnchorNumbers(Sj(c.line)), c.numbers) << c.line;
    }
}

// A trail byte may equal an ASCII letter or sign, never a digit or ">": the
// reader walks characters, so the second byte of "＼" (0x81 0x5F) or of "ー"
// does not start or end anything, and a lead byte swallows the byte after it.
TEST(AnchorNumbers, WalksCharacters)
{
    // 0x81 0x3E is no character of CP932, but a lead byte still takes the
    // next byte, as every search of the program does: no mark there.
    EXPECT_EQ(text::AnchorNumbers(std::string("\x81>12")), (std::vector<int>{}));
    // "＞" only on a character boundary: 0x82 0x81 is "ａ", then 0x84 0x31.
    EXPECT_EQ(text::AnchorNumbers(std::string("\x82\x81\x84"
                                              "12")),
              (std::vector<int>{}));
    // The second byte of a full-width digit is no half-width digit.
    EXPECT_EQ(text::AnchorNumbers(Sj(">>１") + "\x82"), (std::vector<int>{1}));
    // A lone lead byte at the end of the line.
    EXPECT_EQ(text::AnchorNumbers(std::string(">>12\x82")), (std::vector<int>{12}));
    EXPECT_EQ(text::AnchorNumbers(std::string(">\x82")), (std::vector<int>{}));
    // Pairs from the start: "ａ", then "＞" and a digit.
    EXPECT_EQ(text::AnchorNumbers(std::string("\x82\x81\x81\x84"
                                              "5")),
              (std::vector<int>{5}));
    // The same bytes one later pair differently: 0x84 0x81, then 0x84 0x35.
    EXPECT_EQ(text::AnchorNumbers(std::string("\x82\x81\x84\x81\x84"
                                              "5")),
              (std::vector<int>{}));
}

TEST(ReadAnchors, SpansCoverMarksAndNumbers)
{
    const std::string line = Sj("1,000円 >>12 と ＞＞１３－１５、２０ >>>7 >>15-12!");
    text::LineAnchors anchors;
    text::ReadAnchors(line, anchors);
    ASSERT_EQ(anchors.anchors.size(), 4u);
    std::vector<std::string> texts;
    for (const text::AnchorSpan& a : anchors.anchors)
        texts.push_back(line.substr(a.offset, a.length));
    EXPECT_EQ(texts,
              (std::vector<std::string>{">>12", Sj("＞＞１３－１５、２０"), ">>7", ">>15-12"}));
    const text::AnchorSpan& second = anchors.anchors[1];
    ASSERT_EQ(second.rangeCount, 2u);
    EXPECT_EQ(anchors.ranges[second.firstRange].first, 13);
    EXPECT_EQ(anchors.ranges[second.firstRange].last, 15);
    EXPECT_EQ(anchors.ranges[second.firstRange + 1].first, 20);
    EXPECT_EQ(anchors.ranges[anchors.anchors[3].firstRange].last, 15);
    EXPECT_TRUE(text::RefersTo(anchors, 14));
    EXPECT_FALSE(text::RefersTo(anchors, 16));

    // Appends: a second line's ranges follow the first's.
    text::ReadAnchors(">>99", anchors);
    ASSERT_EQ(anchors.anchors.size(), 5u);
    EXPECT_EQ(anchors.anchors[4].offset, 0u);
    EXPECT_EQ(anchors.ranges[anchors.anchors[4].firstRange].first, 99);
}

}  // namespace
}  // namespace tavorin
