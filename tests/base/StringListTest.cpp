/*
 * Pins how text becomes a list of lines and back. A table of texts goes through the splitter and
 * is compared with the expected items, then lists are saved to a temporary directory and loaded
 * again. CR, LF and CRLF each end an item on input, while saving writes CRLF.
 */
#include <gtest/gtest.h>

#include "base/Error.h"
#include "base/StringList.h"
#include "support/TempDir.h"

namespace tavorin {
namespace {

struct SplitCase {
    const char* name;
    std::string text;
    base::StringList items;
};

class StringListRule : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StringListRule, Splits)
{
    EXPECT_EQ(base::SplitStringList(GetParam().text), GetParam().items);
}

// In Mixed, a CR with no LF after it ends an item by itself, so "a\r\rb\n\rc" gives "a", "", "b",
// "" and "c". The SubIsData literals are split because \x1A directly followed by b would be read
// as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, StringListRule,
                         ::testing::Values(SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                                           SplitCase{"LoneCr", "a\rb", {"a", "b"}},
                                           SplitCase{"LoneLf", "a\nb\n", {"a", "b"}},
                                           SplitCase{
                                               "Mixed", "a\r\rb\n\rc", {"a", "", "b", "", "c"}},
                                           SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                                           SplitCase{"FinalBreakAddsNothing", "a\r\n", {"a"}},
                                           SplitCase{"OnlyBreak", "\r\n", {""}},
                                           SplitCase{"EmptyLinesStay", "\r\n\r\nx", {"", "", "x"}},
                                           SplitCase{"Empty", "", {}},
                                           SplitCase{"SubIsData",
                                                     "a\x1A"
                                                     "b",
                                                     {"a\x1A"
                                                      "b"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringList, SaveWritesCrLfAndLoadsBack)
{
    testing::TempDir dir;
    const std::string path = dir / "Search.TXT";
    base::StringList items{"\x8c\x9f\x8d\xf5", "", "b"};
    base::SaveStringList(path, items);
    // Each item gets a break, the last included: 4+2, 0+2 and 1+2 make 11 bytes.
    EXPECT_EQ(testing::ReadBytes(path), "\x8c\x9f\x8d\xf5\r\n\r\nb\r\n");
    EXPECT_EQ(base::LoadStringList(path), items);

    // Saving an empty list must replace the 11 bytes already there.
    base::SaveStringList(path, {});
    EXPECT_EQ(testing::ReadBytes(path), "");
}

TEST(StringList, LoadOfMissingFileThrows)
{
    testing::TempDir dir;
    EXPECT_THROW(base::LoadStringList(dir / "none.txt"), base::Error);
}

}  // namespace
}  // namespace tavorin
