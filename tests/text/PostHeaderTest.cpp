#include <gtest/gtest.h>

#include "support/Cp932Words.h"
#include "text/PostHeader.h"

namespace tavorin {
namespace {

using namespace tavorin::testing;

TEST(MatchesWords, RequiredAndExclusionWords)
{
    struct Case {
        std::string rule, line;
        bool passes;
    } cases[] = {
        {"a -b", "xa", true},
        {"a -b", "ab", false},
        {"a -b", "b", false},
        {"a  b", "a", true},  // two spaces: the empty word ends the rule
        {" a", "zzz", true},
        {" a", "", false},
        {"-", "zzz", true},
        {"", "zzz", true},
        {"", "", true},
        {"a", "", false},
        {"a b ", "ab", true},
        {"a b ", "a", false},
        {"ID", "id", false},
        // 0x4F is the second byte of 前 in 名前: no match from there.
        {"O", kNamae, false},
        {kNamae, "x" + kNamae, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::MatchesWords(c.line, c.rule), c.passes)
            << "rule '" << c.rule << "' line '" << c.line << "'";
        EXPECT_EQ(text::WordRule(c.rule).Matches(c.line), c.passes) << c.rule;
    }
}

TEST(PostNumberOf, NumberAtTheStartOfHeaderLines)
{
    const std::string words = " " + kNamae + " " + kToukoubi + " ID";
    struct Case {
        std::string line;
        int number;
    } cases[] = {
        {"12 " + kNamae + kColon + kNanashi + " " + kToukoubi + kColon + "2005/01/01 ID:abc", 12},
        {"12 " + kNamae + kColon + kNanashi + " " + kToukoubi + kColon + "2005/01/01", 5},
        {" 12" + words, 5},
        {kZenkaku12 + words, 5},
        {"1,000" + words, 5},
        {",12" + words, 5},
        {"2147483648" + words, 5},
        {"99999999999999999999" + words, 5},
        {"2147483647" + words, 2147483647},
        {"007" + words, 7},
        {"0" + words, 0},
        {"12" + kNamae + kToukoubi + "ID", 12},
        {"12 " + kNamae + " " + kToukoubi + " id", 5},
        {"", 5},
        {"12", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::PostNumberOf(5, c.line, kHeaderRule), c.number) << c.line;
    }
    // The rule comes from the caller, so another rule applies at once.
    EXPECT_EQ(text::PostNumberOf(5, "12 Name:", "Name:"), 12);
    EXPECT_EQ(text::PostNumberOf(5, "12 abc", ""), 12);
}

}  // namespace
}  // namespace tavorin
