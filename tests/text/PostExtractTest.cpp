#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "support/Cp932Words.h"
#include "support/TempDir.h"
#include "text/PostExtract.h"

namespace tavorin {
namespace {

using namespace tavorin::testing;

const std::string kThanks = "\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4";  // ありがとう
const std::string kYen = "\x89\x7e";                                     // 円
const std::string kFwGreater = "\x81\x84";                               // ＞

// A header line of the default rule: "12 名前：名無し 投稿日：2005/01/01 ID:aaa".
std::string Header(int n)
{
    return std::to_string(n) + " " + kNamae + kColon + kNanashi + " " + kToukoubi + kColon +
           "2005/01/01 ID:aaa";
}

struct Post {
    int number;
    std::vector<std::string> lines;
};

std::string Capture(const std::vector<Post>& posts)
{
    std::string bytes;
    for (const Post& p : posts) {
        bytes += Header(p.number) + "\r\n";
        for (const std::string& l : p.lines) bytes += l + "\r\n";
    }
    return bytes;
}

std::string Text(const Post& p)
{
    std::string text = Header(p.number);
    for (const std::string& l : p.lines) text += "\r\n" + l;
    return text;
}

text::PostLists Extract(const std::string& number, const std::string& bytes)
{
    text::PostLists lists;
    text::ExtractPostsFromBytes(number, H, bytes, kHeaderRule, lists);
    return lists;
}

std::vector<std::string> HeadersOf(std::initializer_list<int> numbers)
{
    std::vector<std::string> out;
    for (int n : numbers) out.push_back(Header(n));
    return out;
}

TEST(ExtractPosts, AnswersAndAnswersToAnswers)
{
    const std::vector<Post> posts = {{1, {"file.avi 123,456 " + H}},
                                     {2, {">>1 thanks"}},
                                     {3, {">>2 you are welcome"}},
                                     {4, {"unrelated"}}};
    const text::PostLists lists = Extract("001", Capture(posts));
    EXPECT_EQ(lists.selectedTexts,
              (base::StringList{Text(posts[0]), Text(posts[1]), Text(posts[2]), Text(posts[3])}));
    EXPECT_EQ(lists.selectedHeaders, HeadersOf({1, 2, 3, 4}));
    EXPECT_EQ(lists.answerTexts, (base::StringList{Text(posts[1]), Text(posts[2])}));
    EXPECT_EQ(lists.answerHeaders, HeadersOf({2, 3}));
}

TEST(ExtractPosts, ReplyAnchorsToPostTwelve)
{
    struct Case {
        std::string line;
        bool answers;
    } cases[] = {
        {">>12", true},
        {kFwGreater + kFwGreater + "12", true},
        {">>12 " + kThanks, true},
        {">12", true},
        {"see >>12", true},
        {">>123", false},                   // the number goes on
        {">>12,5", false},                  // a comma after it as well
        {"1,000" + kYen + " >>12", false},  // cut at the earlier comma
        {">>13", false},
        {"12", false},
    };
    for (const Case& c : cases) {
        const std::vector<Post> posts = {{11, {"x"}}, {12, {"a " + H}}, {13, {c.line}}};
        const text::PostLists lists = Extract("012", Capture(posts));
        EXPECT_EQ(lists.answerHeaders, c.answers ? HeadersOf({13}) : base::StringList{}) << c.line;
    }
}

TEST(ExtractPosts, HashBeforeAndAfterTheSelectedPost)
{
    const std::vector<Post> posts = {
        {1, {"old " + H}},        // before, with the hash
        {2, {"nothing"}},         // before, without
        {3, {"again " + H}},      // just before the selected one
        {4, {"file.avi " + H}},   // selected
        {5, {"mirror " + H}},     // after, hash without anchor
        {6, {">>5 thanks"}},      // answers a hash-only post: not related
        {7, {">>4"}},             // answers the selected post
        {8, {">>7 " + kThanks}},  // answers an answer
        {9, {">>6"}},             // answers a post outside the list
    };
    const text::PostLists lists = Extract("4", Capture(posts));
    EXPECT_EQ(lists.answerHeaders, HeadersOf({1, 3, 5, 7, 8}));
    EXPECT_EQ(lists.selectedHeaders, HeadersOf({4, 5, 6, 7, 8, 9}));
}

TEST(ExtractPosts, AtMostSixPostsOnTheLeft)
{
    std::vector<Post> posts;
    for (int n = 1; n <= 10; ++n) posts.push_back({n, {"line"}});
    posts[1].lines = {"x " + H};
    EXPECT_EQ(Extract("2", Capture(posts)).selectedHeaders, HeadersOf({2, 3, 4, 5, 6, 7}));
}

TEST(ExtractPosts, LastLineWithoutLineEndIsRead)
{
    std::string bytes = Capture({{1, {H}}, {2, {"x"}}}) + Header(3) + "\r\n>>1";
    const text::PostLists lists = Extract("1", bytes);
    EXPECT_EQ(lists.answerTexts, (base::StringList{Header(3) + "\r\n>>1"}));
}

TEST(ExtractPosts, RunsOfEmptyLinesShowAsOne)
{
    // Post 2 ends in empty lines and post 3 begins with one: one empty line
    // stays in post 2, and post 3's is dropped as part of the same run.
    const std::string bytes =
        Capture({{1, {H, "", "", "", "b"}}, {2, {"c", "", ""}}, {3, {"", "d", "", "e"}}});
    const text::PostLists lists = Extract("1", bytes);
    EXPECT_EQ(lists.selectedTexts,
              (base::StringList{Header(1) + "\r\n" + H + "\r\n\r\nb", Header(2) + "\r\nc\r\n",
                                Header(3) + "\r\nd\r\n\r\ne"}));
}

TEST(ExtractPosts, SelectedPostMissingFromTheFile)
{
    // The end of the file in the first pass takes the last post.
    const text::PostLists lists = Extract("9", Capture({{1, {H}}, {2, {"x"}}, {3, {"y"}}}));
    EXPECT_EQ(lists.selectedHeaders, HeadersOf({3}));
    EXPECT_EQ(lists.answerHeaders, HeadersOf({1}));
}

TEST(ExtractPosts, LinesBeforeTheFirstHeaderFormPostZero)
{
    const std::string bytes = "intro " + H + "\r\n" + Capture({{1, {"a"}}, {2, {"b"}}});
    const text::PostLists lists = Extract("1", bytes);
    EXPECT_EQ(lists.answerTexts, (base::StringList{"intro " + H}));
    EXPECT_EQ(lists.answerHeaders, (base::StringList{""}));
}

TEST(ExtractPosts, FailuresAreErrorsNamingTheCause)
{
    TempDir dir;
    text::PostLists lists;
    try {
        text::ExtractPosts("1x", H, dir / "missing.TXT", kHeaderRule, lists);
        FAIL() << "no error";
    } catch (const base::Error& e) {
        EXPECT_NE(std::string(e.what()).find("'1x'"), std::string::npos) << e.what();
    }
    try {
        text::ExtractPosts("001", H, dir / "missing.TXT", kHeaderRule, lists);
        FAIL() << "no error";
    } catch (const base::Error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.TXT"), std::string::npos) << e.what();
    }
    EXPECT_THROW(text::PostNumberFromText(""), base::Error);
    EXPECT_THROW(text::PostNumberFromText("99999999999"), base::Error);
    EXPECT_EQ(text::PostNumberFromText("012"), 12);

    WriteBytes(dir / "c.TXT", Capture({{1, {H}}, {2, {">>1"}}}));
    text::ExtractPosts("001", H, dir / "c.TXT", kHeaderRule, lists);
    EXPECT_EQ(lists.answerHeaders, HeadersOf({2}));
}

TEST(FindAllOccurrences, OffsetsOfEveryOccurrence)
{
    struct Case {
        std::string text, word;
        std::vector<std::size_t> offsets;
    } cases[] = {
        {"aaaa", "aa", {0, 2}},
        {"abcabc", "bc", {1, 4}},
        {"ABC", "abc", {}},
        {kZenkakuSpace + "@", "@", {2}},  // 0x40 is the second byte of the space
        {kNamae + "x" + kNamae, kNamae, {0, 5}},
        {"ab", "abc", {}},
        {"abc", "", {}},
        {std::string("a\0a", 3), "a", {0, 2}},
    };
    std::vector<std::size_t> table{99};
    for (const Case& c : cases) {
        EXPECT_EQ(text::FindAllOccurrences(c.text, c.word, table), c.offsets.size()) << c.text;
        EXPECT_EQ(table, c.offsets) << c.text;
    }
}

TEST(FindAllOccurrences, TableGrowsPastTwoThousand)
{
    std::string text;
    for (int i = 0; i < 2500; ++i) text += kKatakana10.substr(0, 1) + kNamae;
    std::vector<std::size_t> table;
    ASSERT_EQ(text::FindAllOccurrences(text, kNamae, table), 2500u);
    EXPECT_EQ(table.back(), 2499u * 5 + 1);
}

// Each word searched alone, the offsets and lengths of all in order.
std::vector<std::pair<std::size_t, std::size_t>> OneByOne(std::string_view text,
                                                          const std::vector<std::string>& words)
{
    std::vector<std::pair<std::size_t, std::size_t>> all;
    std::vector<std::size_t> table;
    for (const std::string& word : words) {
        text::FindAllOccurrences(text, word, table);
        for (std::size_t offset : table) all.emplace_back(offset, word.size());
    }
    std::sort(all.begin(), all.end());
    return all;
}

std::vector<std::pair<std::size_t, std::size_t>> InOnePass(std::string_view text,
                                                           const std::vector<std::string>& words)
{
    std::vector<std::pair<std::size_t, std::size_t>> all;
    std::size_t last = 0;
    for (const text::Occurrence& o : text::FindOccurrencesOfEach(text, words)) {
        EXPECT_GE(o.offset, last);  // sorted by offset
        last = o.offset;
        all.emplace_back(o.offset, o.length);
    }
    std::sort(all.begin(), all.end());
    return all;
}

TEST(FindOccurrencesOfEach, FindsWhatEachWordFindsAlone)
{
    // Texts and words of few bytes, lead and trail bytes among them, so that
    // matches overlap, begin on second bytes and end in cut characters.
    const char alphabet[] = {'a', 'b', '\x82', '\xa0', '\x40', '\x81'};
    std::mt19937 random(7);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (std::size_t i = pick(40); i > 0; --i) text += alphabet[pick(sizeof alphabet)];
        std::vector<std::string> words;
        for (std::size_t w = pick(6); w > 0; --w) {
            std::string word;
            if (!text.empty() && pick(2) == 0) {
                const std::size_t at = pick(text.size());
                word = text.substr(at, 1 + pick(std::min<std::size_t>(10, text.size() - at)));
            } else {
                for (std::size_t i = pick(5); i > 0; --i) word += alphabet[pick(sizeof alphabet)];
            }
            words.push_back(word);
        }
        if (!words.empty() && pick(4) == 0) words.push_back(words.front());  // twice
        ASSERT_EQ(InOnePass(text, words), OneByOne(text, words)) << round;
    }
}

TEST(FindOccurrencesOfEach, ThousandsOfHeadersInOnePane)
{
    std::string text;
    std::vector<std::string> headers;
    for (int n = 1; n <= 1000; ++n) {
        headers.push_back(Header(n));
        text += Header(n) + "\r\n" + kThanks + "\r\n\r\n";
    }
    headers.push_back(Header(12));  // a header shown twice is coloured twice
    const std::vector<text::Occurrence> found = text::FindOccurrencesOfEach(text, headers);
    EXPECT_EQ(InOnePass(text, headers), OneByOne(text, headers));
    // "1 名前…" is found in "11 名前…" too, as each header's own search finds it.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().offset, 0u);
    EXPECT_EQ(found.front().length, Header(1).size());
}

}  // namespace
}  // namespace tavorin
