// The keyword box read as regular expressions: terms, exclusion, folding of
// widths and case, Unicode classes, anchors; the byte test in front of the
// expressions gives exactly the answers without it; a pattern that is not
// valid says where.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/Cp932Convert.h"
#include "platform/Cp932Codec.h"
#include "view/RegexRule.h"

namespace tavorin::testing {

namespace {

std::string Cp(const char* utf8) { return platform::Cp932FromUtf8(utf8); }

struct Case {
    const char* pattern;
    const char* name;  // UTF-8, tested as CP932
    bool matches;
};

const Case kCases[] = {
    // A literal, and a class of digits.
    {"第0[1-5]話", "作品 第01話.avi", true},
    {"第0[1-5]話", "作品 第06話.avi", false},
    {"第0[1-5]話", "作品 第1話.avi", false},
    // Full-width digits and letters read as half-width ones, in the name and
    // in the pattern alike; the syntax around them keeps its meaning.
    {"第0[1-5]話", "作品 第０１話.avi", true},
    {"第０１話", "作品 第01話.avi", true},
    {"第[０-５]{2}話", "作品 第01話.avi", true},
    {"第\\d{2}話", "作品 第１２話.avi", true},
    {"第\\d{3}話", "作品 第１２話.avi", false},
    {"ＡＶＩ$", "作品.avi", true},
    {"a{２}", "a{2}", true},  // a full-width digit never becomes a count
    {"a{２}", "aa", false},
    {"［ＲＡＷ］", "[raw] 作品", true},  // a full-width bracket is a literal
    {"［ＲＡＷ］", "R 作品", false},
    {"\\Q[1]\\E", "作品[1]", true},
    {"\\Q[1]\\E", "作品1", false},
    // Half-width katakana as full-width ones, voiced marks joined.
    {"ガンダム", "ｶﾞﾝﾀﾞﾑ 01.avi", true},
    {"ｶﾞﾝﾀﾞﾑ", "ガンダム 01.avi", true},
    {"ガンダム", "ｶﾝﾀﾑ 01.avi", false},
    // Case, for ASCII and its full-width forms.
    {"avi", "作品.AVI", true},
    {"Ｋ", "mkv", true},
    {"S", "ts", true},
    // Terms as the word rule cuts words: every one must match, "-" leaves out.
    {"avi -第01", "作品 第01話.avi", false},
    {"avi -第01", "作品 第02話.avi", true},
    {"avi -第0[1-3]話", "作品 第04話.avi", true},
    {"avi -第0[1-3]話", "作品 第03話.avi", false},
    {"作品 mkv", "作品 第01話.avi", false},
    {"-", "作品", true},             // a lone "-" leaves nothing out
    {"avi  mkv", "作品.avi", true},  // the first empty term ends the rule
    // Unicode classes and anchors.
    {"^\\p{Han}+\\s", "作品 第01話.avi", true},
    {"^\\p{Han}+\\s", "[x] 作品 第01話.avi", false},
    {"\\p{Katakana}{4}", "ｶﾞﾝﾀﾞﾑ", true},
    {"^\\w+\\.avi$", "作品.avi", true},
    {"^作品$", "作品", true},
    {"^作品$", "作品2", false},
    {"第(0[1-5]|1\\d)話", "作品 第12話.avi", true},
    {"第(0[1-5]|1\\d)話", "作品 第22話.avi", false},
    {"第0?1話", "作品 第1話.avi", true},
    {"第0*1話", "作品 第001話.avi", true},
    {"(?-i)AVI", "作品.avi", false},
    {"(?x)作#品", "作", true},  // a comment there
    {"作品(?#コメント）)話", "作品話", true},
};

TEST(RegexRule, MatchesTheFileNamesItShould)
{
    for (const Case& c : kCases) {
        const view::RegexRule rule(QString::fromUtf8(c.pattern));
        ASSERT_TRUE(rule.Valid()) << c.pattern << ": " << rule.Error().toStdString();
        EXPECT_EQ(rule.Matches(Cp(c.name)), c.matches) << c.pattern << " / " << c.name;
        EXPECT_EQ(rule.MatchesWithoutPrefilter(Cp(c.name)), c.matches)
            << c.pattern << " / " << c.name;
    }
}

TEST(RegexRule, ALiteralRunGivesTheByteTestItsSpellings)
{
    const view::RegexRule rule(QString::fromUtf8("第0[1-5]話"));
    ASSERT_EQ(rule.TermCount(), 1u);
    const auto need = rule.NeedOf(0);
    ASSERT_TRUE(need.has_value());
    EXPECT_EQ(need->first, Cp("第"));
    ASSERT_EQ(need->next.size(), 1u);
    EXPECT_EQ(need->next[0], (std::vector<std::string>{"0", Cp("０")}));
    // Runs that a quantifier, an alternative or an option may undo give none.
    for (const char* p : {"第?", "(?x)第 0", "a|第", "[第]"})
        EXPECT_FALSE(view::RegexRule(QString::fromUtf8(p)).NeedOf(0).has_value()) << p;
}

// The byte test only spares the expressions: over names of every kind of
// byte (stray lead bytes, full-width and half-width forms, katakana) and
// patterns of every kind, its answers are those of the expressions alone.
TEST(RegexRule, TheByteTestGivesTheAnswersOfTheExpressionsAlone)
{
    const std::vector<std::string> pieces = {
        Cp("第"), Cp("話"),   "0",    Cp("０"), "1",      Cp("１"), "a",        "A",
        Cp("ａ"), Cp("Ａ"),   "k",    Cp("ｋ"), " ",      Cp("　"), Cp("ｶ"),    Cp("ﾞ"),
        Cp("ガ"), Cp("作品"), ".avi", "[",      "]",      "\x91",   "\xe6\x91", "\x82",
        "\xff",   "\x81\x60", "~",    Cp("～"), Cp("ぁ"), "-"};
    std::vector<std::string> names;
    std::mt19937 rng(7);
    for (int i = 0; i < 4000; ++i) {
        std::string name;
        const int n = static_cast<int>(rng() % 8);
        for (int k = 0; k < n; ++k) name += pieces[rng() % pieces.size()];
        names.push_back(name);
    }
    const char* patterns[] = {"第0[1-5]話", "第０",    "第01",   "作品ガ", "話a",    "話K",
                              "ぁ~",        "第 -話0", "-作品a", "第.0",   "第\\.",  "話1+",
                              "^第0",       "第0$",    "話[a]1", "話\\d",  "作品ｶﾞ", "第\\x{30}"};
    for (const char* p : patterns) {
        const view::RegexRule rule(QString::fromUtf8(p));
        ASSERT_TRUE(rule.Valid()) << p;
        for (const std::string& name : names)
            ASSERT_EQ(rule.Matches(name), rule.MatchesWithoutPrefilter(name)) << p << " / " << name;
    }
}

// The rule matches with PCRE2's own code, not QRegularExpression::match: the
// two ways give the same answers, Unicode classes, case, look-behind, back
// references and a pattern that runs into PCRE2's limits among them.
TEST(RegexRule, ItsOwnMatchingAnswersAsQRegularExpression)
{
    std::vector<std::string> names = {Cp("第01話 ΑΒΓ"),
                                      Cp("ｱﾆﾒ 第０２話"),
                                      Cp("Ωmega мир"),
                                      std::string(3000, 'a') + "b",
                                      Cp("作品 作品"),
                                      Cp("[漫画] 海の詩 第01巻.rar"),
                                      "",
                                      Cp("ａｂｃ１２３")};
    const std::vector<std::string> pieces = {Cp("第"), Cp("話"), "0",     "1",
                                             "a",      "A",      " ",     Cp("作品"),
                                             Cp("ガ"), "\x82",   Cp("Σ"), Cp("σ")};
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        std::string name;
        const int n = static_cast<int>(rng() % 8);
        for (int k = 0; k < n; ++k) name += pieces[rng() % pieces.size()];
        names.push_back(name);
    }
    const char* patterns[] = {"第0[1-5]話", "\\w+\\s\\w+", "σ",           "ΑΒΓ",
                              "\\bmir\\b",  "МИР",         "(?<=第)0\\d", "(作品)\\s\\1",
                              "^(a+)+$",    "(?i)Ω",       "\\p{Han}{2}", "[[:alpha:]]{3}",
                              "^$",         "a{2,}b",      "\\x{30AC}",   "(?i)A\\d"};
    for (const char* p : patterns) {
        const view::RegexRule rule(QString::fromUtf8(p));
        ASSERT_TRUE(rule.Valid()) << p;
        for (const std::string& name : names) {
            ASSERT_EQ(rule.MatchesWithoutPrefilter(name), rule.MatchesThroughQt(name))
                << p << " / " << name.substr(0, 40);
        }
    }
}

// The names are read through tables made of the converter's answers; over
// bytes of every value, stray and cut-off lead bytes among them, they give
// the converter's text.
TEST(RegexRule, NamesAreReadAsTheConverterReadsThem)
{
    std::mt19937 rng(11);
    std::u16string fast;
    for (int i = 0; i < 200000; ++i) {
        std::string bytes;
        const int n = static_cast<int>(rng() % 9);
        for (int k = 0; k < n; ++k) {
            const unsigned r = rng();
            // Mostly high bytes, where the lead-byte rule decides.
            bytes += static_cast<char>(r % 4 == 0 ? (r >> 8) % 0x80 : 0x80 + (r >> 8) % 0x80);
        }
        std::u16string slow;
        base::AppendUtf16FromCp932(bytes, slow);
        view::DecodeCp932(bytes, fast);
        ASSERT_EQ(fast, slow) << i;
    }
}

TEST(RegexRule, APatternThatIsNotValidSaysWhereAndMatchesNothing)
{
    struct Wrong {
        const char* text;
        int offset;  // in the box's text
    };
    for (const Wrong& w :
         {Wrong{"第0[1-5話", 7}, Wrong{"avi -(作品", 8}, Wrong{"作品 *", 3}, Wrong{"ａ(ｂ", 3}}) {
        const view::RegexRule rule(QString::fromUtf8(w.text));
        EXPECT_FALSE(rule.Valid()) << w.text;
        EXPECT_EQ(rule.ErrorOffset(), w.offset) << w.text;
        EXPECT_TRUE(rule.Error().startsWith(
            QStringLiteral("正規表現の誤り（%1文字目）: ").arg(w.offset + 1)))
            << rule.Error().toStdString();
        EXPECT_FALSE(rule.Matches(Cp("作品")));
    }
}

}  // namespace

}  // namespace tavorin::testing
