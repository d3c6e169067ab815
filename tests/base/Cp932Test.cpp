#include <gtest/gtest.h>

#include "base/Cp932.h"

namespace tavorin {
namespace {

TEST(Cp932, SecondByteFollowsLeadByteRuns)
{
    // "あ" is 82 A0; 0x82 0x82 0x82 0x41 is two characters: 82 82 and 82 41.
    const std::string_view text =
        "a\x82\xa0"
        "b\x82\x82\x82\x41,";
    struct {
        std::size_t pos;
        bool second;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, false},
                 {5, true},  {6, false}, {7, true}, {8, false}, {9, false}};
    for (auto c : cases) EXPECT_EQ(base::IsSecondByteAt(text, c.pos), c.second) << c.pos;
}

TEST(Cp932, LeadByteSet)
{
    EXPECT_FALSE(base::IsLeadByte(0x80));
    EXPECT_TRUE(base::IsLeadByte(0x81));
    EXPECT_TRUE(base::IsLeadByte(0x9F));
    EXPECT_FALSE(base::IsLeadByte(0xA0));  // half-width katakana are single bytes
    EXPECT_FALSE(base::IsLeadByte(0xDF));
    EXPECT_TRUE(base::IsLeadByte(0xE0));
    EXPECT_TRUE(base::IsLeadByte(0xFC));
    EXPECT_FALSE(base::IsLeadByte(0xFD));
}

}  // namespace
}  // namespace tavorin
