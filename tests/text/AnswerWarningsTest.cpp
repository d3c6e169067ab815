#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "../../fuzz/AnswersCheck.h"
#include "ThreadGenerator.h"
#include "base/TextFile.h"
#include "support/Cp932Words.h"
#include "support/SjisLiterals.h"
#include "text/AnswerWarnings.h"
#include "text/PostExtract.h"
#include "text/PostIndex.h"
#include "text/ThreadScan.h"

namespace tavorin {
namespace {

using namespace testing;

std::string Header(int n)
{
    return std::to_string(n) + " " + kNamae + kColon + kNanashi + " " + kToukoubi + kColon +
           "2005/01/01 ID:aaa";
}

struct Post {
    int number;
    std::vector<std::string> lines;  // UTF-8
};

std::string Capture(const std::vector<Post>& posts)
{
    std::string bytes;
    for (const Post& p : posts) {
        bytes += Header(p.number) + "\r\n";
        for (const std::string& l : p.lines) bytes += Sj(l) + "\r\n";
    }
    return bytes;
}

std::vector<int> AnswerNumbers(const text::PostIndex& index, text::AnchorRule rule,
                               const std::string& number, const std::string& hash = H)
{
    text::AnswerFinder finder(index, rule, {});
    std::vector<int> out;
    for (std::size_t p : finder.Answers(number, hash)) out.push_back(index.Posts()[p].number);
    return out;
}

std::vector<int> ExtractedNumbers(const std::string& bytes, text::AnchorRule rule,
                                  const std::string& number, const std::string& hash = H)
{
    text::PostLists lists;
    text::ExtractPostsFromBytes(number, hash, bytes, kHeaderRule, lists, rule);
    std::vector<int> out;
    for (const std::string& h : lists.answerHeaders)
        out.push_back(text::PostNumberOf(0, h, kHeaderRule));
    return out;
}

const std::vector<Post> kWideThread = {
    {12, {"file.avi 123,456 " + H}}, {30, {"＞＞１２"}}, {31, {">>10-13"}},
    {32, {"1,000円 >>12"}},          {33, {">>123"}},
};

TEST(WideAnchorRule, AnswersPaneOfPostTwelve)
{
    const std::string bytes = Capture(kWideThread);
    EXPECT_EQ(ExtractedNumbers(bytes, text::AnchorRule::Wide, "012"),
              (std::vector<int>{30, 31, 32}));
    // Off, the plain rule: full-width digits, ranges and a comma before the
    // anchor are no answers.
    EXPECT_EQ(ExtractedNumbers(bytes, text::AnchorRule::Plain, "012"), (std::vector<int>{}));

    const text::PostIndex index(bytes, kHeaderRule);
    EXPECT_EQ(AnswerNumbers(index, text::AnchorRule::Wide, "012"), (std::vector<int>{30, 31, 32}));
    EXPECT_EQ(AnswerNumbers(index, text::AnchorRule::Plain, "012"), (std::vector<int>{}));
}

TEST(WideAnchorRule, OffIsTheViewersPlainExtraction)
{
    // The default argument is the plain rule, byte for byte.
    const std::vector<Post> posts = {
        {1, {"x.avi 1 " + H}}, {2, {">>1 thx", ">>1"}}, {3, {">>2,>>1"}}, {4, {"1,000円 >>1"}},
        {5, {"＞1"}},          {6, {">>10 >>1"}},       {7, {H, ">>6"}},  {8, {">>7"}}};
    const std::string bytes = Capture(posts);
    text::PostLists plain, byDefault;
    text::ExtractPostsFromBytes("1", H, bytes, kHeaderRule, plain, text::AnchorRule::Plain);
    text::ExtractPostsFromBytes("1", H, bytes, kHeaderRule, byDefault);
    EXPECT_EQ(plain.answerTexts, byDefault.answerTexts);
    EXPECT_EQ(plain.answerHeaders, byDefault.answerHeaders);
    // The plain rule's letter: in ">>2,>>1" and ">>10 >>1" the first ">1"
    // found is rejected and the rest of the line is lost with it.
    EXPECT_EQ(ExtractedNumbers(bytes, text::AnchorRule::Plain, "1"), (std::vector<int>{2, 5, 7}));
    // Wide: every anchor counts. Neither rule takes 8: it answers 7, which
    // relates by the hash only and so joins no list.
    EXPECT_EQ(ExtractedNumbers(bytes, text::AnchorRule::Wide, "1"),
              (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

TEST(WideAnchorRule, OtherRulesStay)
{
    // Before: posts with the hash. The selected post never. After: the hash,
    // answers to answers; a later post with the selected number is not searched.
    const std::vector<Post> posts = {{5, {"mirror " + H}}, {12, {"file.avi 1 " + H}},
                                     {13, {">>12-14"}},    {14, {"＞＞１３"}},
                                     {15, {"again " + H}}, {12, {">>13"}},
                                     {16, {">>15"}},       {17, {">>16,14"}}};
    const std::string bytes = Capture(posts);
    EXPECT_EQ(ExtractedNumbers(bytes, text::AnchorRule::Wide, "12"),
              (std::vector<int>{5, 13, 14, 15, 17}));
    const text::PostIndex index(bytes, kHeaderRule);
    EXPECT_EQ(AnswerNumbers(index, text::AnchorRule::Wide, "12"),
              (std::vector<int>{5, 13, 14, 15, 17}));
}

// The index's answers are the extraction's, quirks of the plain rule
// included, for a hash no short line can hold and for a short one.
TEST(AnswerFinder, AgreesWithTheViewerOnThePlainRulesQuirks)
{
    const std::vector<Post> posts = {
        {12, {"a.avi 1 " + H + " ab"}},
        {13, {"a,b >>123"}},   // a comma before: the rest after it is no digit
        {14, {">>120 >>13"}},  // 12 rejected first, 13 lost with it
        {15, {">>13"}},
        {16, {">>120 >>15"}},
        {17, {">>1234567 >>16"}},
        {18, {">>0 >>17"}},
        {19, {"x>ab>>19"}},
        {20, {">>12>>12"}},
        {21, {">>2,>>12"}},
        {22, {"ok ab"}},
        {23, {">>22"}},
    };
    const std::string bytes = Capture(posts);
    const text::PostIndex index(bytes, kHeaderRule);
    for (const std::string& hash : {H, std::string("ab"), std::string()}) {
        for (text::AnchorRule rule : {text::AnchorRule::Plain, text::AnchorRule::Wide}) {
            EXPECT_EQ(AnswerNumbers(index, rule, "12", hash),
                      ExtractedNumbers(bytes, rule, "12", hash))
                << hash << " " << (rule == text::AnchorRule::Wide);
        }
    }
    EXPECT_EQ(ExtractedNumbers(bytes, text::AnchorRule::Plain, "12"),
              (std::vector<int>{13, 15}));  // 16: 12 is tried first, rejected
}

// Only post 117 answers hit 40 with a warning: row 40 warns, no other row.
TEST(WarningSummary, OnlyTheAnsweredRowWarns)
{
    const std::vector<std::string> anchors = {">>40", "＞＞40", ">>41"};
    for (const std::string& anchor : anchors) {
        std::vector<Post> posts;
        for (int n = 1; n <= 120; ++n) {
            Post p{n, {"chat " + std::to_string(n)}};
            if (n % 10 == 0) {
                char hash[40];
                std::snprintf(hash, sizeof hash, "%s%03d", H1.substr(0, 29).c_str(), n);
                p.lines.push_back("f" + std::to_string(n) + ".avi 1 " + hash);
            }
            if (n == 41) p.lines = {">>40 thanks"};
            if (n == 117) p.lines = {anchor + " ウイルス入り"};
            posts.push_back(p);
        }
        const std::string bytes = Capture(posts);
        std::vector<std::string> rowLines;
        struct Collect : text::ScanSink {
            std::vector<std::string>& out;
            explicit Collect(std::vector<std::string>& o) : out(o) {}
            void OnResult(const std::string& line, std::string_view) override
            {
                out.push_back(line);
            }
        } sink(rowLines);
        text::ThreadScanner scanner("20060101000000.TXT", kHeaderRule);
        scanner.FeedText(bytes, sink);
        ASSERT_EQ(rowLines.size(), 12u);
        std::vector<text::AnswerRow> rows;
        for (const std::string& l : rowLines) rows.push_back(text::AnswerRowOf(l));
        EXPECT_EQ(rows[3].postNumber, "040");
        EXPECT_EQ(rows[3].capture, "20060101000000.TXT");

        const text::PostIndex index(bytes, kHeaderRule);
        const auto words = text::WarningWords(Sj("捏造  偽 ウイルス"));
        ASSERT_EQ(words.size(), 3u);
        for (text::AnchorRule rule : {text::AnchorRule::Plain, text::AnchorRule::Wide}) {
            const auto summaries = text::SummarizeWarnings(index, rule, words, rows);
            ASSERT_EQ(summaries.size(), rows.size());
            // Full-width "＞＞" with half-width digits is an anchor for both rules.
            for (std::size_t r = 0; r < rows.size(); ++r) {
                EXPECT_EQ(summaries[r].Warns(), r == 3) << anchor << " row " << r;
            }
            EXPECT_EQ(summaries[3].firstWord, Sj("ウイルス"));
            EXPECT_EQ(summaries[3].posts, 1);
            ASSERT_EQ(summaries[3].lines.size(), 1u);
            EXPECT_EQ(summaries[3].lines[0].post, 117);
            EXPECT_EQ(text::WarningLabelCp932(summaries[3]), Sj("※ウイルス"));
            EXPECT_EQ(text::WarningTooltip(summaries[3]), "117: " + Sj(anchor + " ウイルス入り"));
        }
    }
}

TEST(WarningSummary, FirstWordCountAndHeaders)
{
    // The first word in file order, not in the setting's order; header lines
    // count; a post with two words counts once.
    std::vector<Post> posts = {{1, {"a.avi 1 " + H}},
                               {2, {">>1 偽 and ウイルス", "ウイルス again"}},
                               {3, {">>1 ok"}},
                               {4, {">>2 捏造?"}}};
    std::string bytes = Capture(posts);
    // A warning word in a header line (the name field).
    bytes.replace(bytes.find(Header(3)), Header(3).size(),
                  "3 " + kNamae + kColon + Sj("偽") + " " + kToukoubi + kColon + "x ID:b");
    const text::PostIndex index(bytes, kHeaderRule);
    const auto words = text::WarningWords(Sj("ウイルス 捏造 偽"));
    const auto s = text::SummarizeWarnings(index, text::AnchorRule::Plain, words, {{"001", H, ""}});
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].firstWord, Sj("偽"));
    EXPECT_EQ(s[0].posts, 3);
    ASSERT_EQ(s[0].lines.size(), 4u);
    EXPECT_EQ(s[0].lines[2].post, 3);
    EXPECT_EQ(text::WarningLabel(text::kWarningMarkUtf8, "X", s[0].posts), "\xE2\x9A\xA0X(3)");
    EXPECT_EQ(text::WarningLabelCp932(s[0]), Sj("※偽(3)"));
    EXPECT_EQ(text::WarningLabel(text::kWarningMarkCp932, "X", 0), "");

    // Rows the viewer shows nothing for.
    const auto none = text::SummarizeWarnings(index, text::AnchorRule::Wide, words,
                                              {{"000", H, ""}, {"", H, ""}, {"x1", H, ""}});
    for (const text::WarningSummary& w : none) EXPECT_FALSE(w.Warns());
}

// Every post of a long thread shows one hash: each row's answers are nearly
// all posts, and yet each row costs only its own anchors. The rows agree with
// the viewer, and the tip keeps the first lines and counts the rest.
TEST(WarningSummary, ThirtyThousandPostsOfOneHash)
{
    const std::string warning = Sj("偽物 ari");
    std::string bytes;
    auto post = [&](int n, const std::string& lines) { bytes += Header(n) + "\r\n" + lines; };
    for (int n = 1; n <= 30000; ++n)
        post(n, "f" + std::to_string(n) + ".avi 1,234 " + H + "\r\n" +
                    (n % 1000 == 500 ? warning + "\r\n" : ""));
    post(30001, ">>7 " + Sj("ウイルス入り") + "\r\n");  // answers row 7 only
    post(30002, ">>30001 " + warning + "\r\n");         // and so does this answer to it
    post(30003, ">>9 f.avi " + H + "\r\n");             // hash and anchor in one line
    const text::PostIndex index(bytes, kHeaderRule);
    const auto words = text::WarningWords(Sj("ウイルス 偽"));
    std::vector<std::string> numbers;
    // A row for every post: as many rows as places of the hash, so that every
    // hash of the capture is indexed, not only the rows'.
    for (int n = 1; n <= 30003; ++n) numbers.push_back(std::to_string(n));
    std::vector<text::AnswerRow> rows;
    for (const std::string& n : numbers) rows.push_back({n, H, ""});

    for (text::AnchorRule rule : {text::AnchorRule::Plain, text::AnchorRule::Wide}) {
        text::AnswerFinder finder(index, rule, words);
        const auto summaries = finder.Summaries(rows, 20);
        // Work done: the later posts each row decides one by one, not every
        // post that holds the hash.
        EXPECT_LT(finder.QueuedPosts(), 3 * rows.size());
        for (int n : {1, 7, 500, 12345, 30000}) {
            const text::WarningSummary& s = summaries[static_cast<std::size_t>(n - 1)];
            const int own = n % 1000 == 500;
            const int chain = n == 7 ? 2 : 0;
            EXPECT_EQ(s.posts, 30 - own + chain) << n;
            EXPECT_EQ(s.lineCount, static_cast<std::size_t>(30 - own + chain)) << n;
            ASSERT_EQ(s.lines.size(), 20u) << n;
            EXPECT_EQ(s.lines[0].post, n == 500 ? 1500 : 500) << n;
            EXPECT_EQ(s.firstWord, Sj("偽")) << n;
            const std::string tip = text::WarningTooltip(s);
            EXPECT_TRUE(
                tip.ends_with("\r\n" + Sj("…他") + std::to_string(s.lineCount - 20) + Sj("件")))
                << n;
        }
        for (std::size_t r : {0u, 6u, 499u, 29999u}) {
            EXPECT_EQ(check::CompareRow(finder, index, bytes, kHeaderRule, rule, words, rows[r],
                                        finder.Summary(rows[r])),
                      "")
                << "row " << r;
        }
    }
}

TEST(WarningSummary, RowsOfSeveralCapturesEachUseTheirOwn)
{
    const std::string a = Capture({{1, {"a.avi 1 " + H}}, {2, {">>1 偽"}}});
    const std::string b = Capture({{1, {"b.avi 1 " + H}}, {2, {">>1 ok"}}});
    const std::vector<std::string> lines = {"001,,a.avi,,1," + H + ",A.TXT,1",
                                            "001,,b.avi,,1," + H + ",B.TXT,1",
                                            "001,,a.avi,,1," + H + ",A.TXT,1"};
    const std::vector<text::CaptureRows> groups = text::GroupByCapture(lines);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].capture, "A.TXT");
    EXPECT_EQ(groups[0].lines, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(groups[1].lines, (std::vector<std::size_t>{1}));
    const auto words = text::WarningWords(Sj("偽"));
    for (const text::CaptureRows& g : groups) {
        std::vector<text::AnswerRow> rows;
        for (std::size_t i : g.lines) rows.push_back(text::AnswerRowOf(lines[i]));
        const auto s = text::SummarizeWarnings(g.capture == "A.TXT" ? a : b, kHeaderRule,
                                               text::AnchorRule::Plain, words, rows);
        for (const text::WarningSummary& w : s) EXPECT_EQ(w.Warns(), g.capture == "A.TXT");
    }
}

TEST(WarningWords, CutAtHalfWidthSpaces)
{
    EXPECT_EQ(text::WarningWords(" a  b c "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(text::WarningWords(""), (std::vector<std::string>{}));
}

TEST(PostIndex, PostsRangesAndTooltips)
{
    std::string bytes = "before\r\n" + Header(1) + "\r\nline a\r\n\r\n\r\nline b\r\n" + Header(2) +
                        "\r\n>>1\r\n" + Header(1) + "\r\nagain\n" + Header(3) + "\r\n" +
                        std::string(30, 'x') + Sj("偽") + "tail\r\n";
    const text::PostIndex index(bytes, kHeaderRule);
    ASSERT_EQ(index.Posts().size(), 5u);
    EXPECT_FALSE(index.Posts()[0].hasHeader);
    EXPECT_EQ(index.Posts()[0].lineCount, 1u);
    EXPECT_EQ(index.FindPost(1), 1u);  // the first post 1
    EXPECT_EQ(index.FindPost(2), 2u);
    EXPECT_EQ(index.FindPost(9), text::PostIndex::npos);
    const text::PostIndex::Post& p1 = index.Posts()[1];
    EXPECT_EQ(bytes.substr(p1.offset, p1.length), Header(1) + "\r\nline a\r\n\r\n\r\nline b");
    EXPECT_EQ(index.PostText(1), Header(1) + "\r\nline a\r\n\r\nline b");
    const std::size_t anchorLine = index.Posts()[2].firstLine + 1;
    ASSERT_NE(index.AnchorAt(anchorLine, 2), nullptr);
    EXPECT_EQ(index.AnchorAt(anchorLine, 3), nullptr);

    const text::PostRange one[] = {{1, 1}};
    EXPECT_EQ(text::AnchorTooltip(index, one), index.PostText(1));
    const text::PostRange several[] = {{3, 3}, {1, 2}, {9, 9}};
    text::TooltipLimits limits;
    limits.maxBytes = Header(3).size() + 2 + 31;  // cuts inside "偽": before it
    EXPECT_EQ(text::AnchorTooltip(index, several, limits),
              Header(3) + "\r\n" + std::string(30, 'x') + Sj("…") + "\r\n\r\n" + Header(1) +
                  "\r\nline a\r\n\r\nline b\r\n\r\n" + Header(2) + "\r\n>>1");
    limits = {};
    limits.maxPosts = 1;
    limits.maxLines = 2;
    const text::PostRange first[] = {{1, 3}};
    EXPECT_EQ(text::AnchorTooltip(index, first, limits), Header(1) + "\r\nline a" + Sj("…"));
    const text::PostRange missing[] = {{7, 8}};
    EXPECT_EQ(text::AnchorTooltip(index, missing), "");
}

// The generator writes ">>N" and "＞＞N" only; turn its replies into the other
// ways threads write them, so that the two rules part.
std::string WriteRepliesOtherwise(const std::string& bytes)
{
    std::string out;
    std::size_t pos = 0;
    int k = 0;
    for (;;) {
        const std::size_t at = bytes.find("\r\n>>", pos);
        if (at == std::string::npos) break;
        std::size_t digits = at + 4;
        std::size_t end = digits;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
        out.append(bytes, pos, at + 2 - pos);
        const std::string number = bytes.substr(digits, end - digits);
        switch (k++ % 6) {
            case 0:
                out += Sj("1,000円 >>") + number;
                break;
            case 1:
                out += Sj("≫") + number;
                break;
            case 2:
                out += Sj("＞＞");
                for (char c : number)
                    out += Sj("０").substr(0, 1) + static_cast<char>(0x4F + (c - '0'));
                break;
            case 3:
                out += ">>" + number + "-" + std::to_string(std::stoi(number) + 3);
                break;
            case 4:
                out += ">>1, " + number;
                break;
            default:
                out += ">>" + number + "0";  // a longer number
        }
        pos = end;
    }
    out.append(bytes, pos, std::string::npos);
    return out;
}

// The summary and the answers against the viewer's own extraction, every row
// of generated threads, both rules.
TEST(WarningSummary, EqualsThePostViewerOnGeneratedThreads)
{
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        bench::ThreadShape shape;
        shape.bytes = 60u << 10;
        shape.seed = seed;
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        bench::WriteThread(f, shape);
        std::rewind(f);
        std::string bytes;
        char buf[65536];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) bytes.append(buf, n);
        std::fclose(f);
        if (seed % 2 == 0) bytes = WriteRepliesOtherwise(bytes);

        std::vector<std::string> rowLines;
        struct Collect : text::ScanSink {
            std::vector<std::string>& out;
            explicit Collect(std::vector<std::string>& o) : out(o) {}
            void OnResult(const std::string& line, std::string_view) override
            {
                out.push_back(line);
            }
        } sink(rowLines);
        text::ThreadScanner scanner("x.TXT", kHeaderRule);
        scanner.FeedText(bytes, sink);
        std::vector<text::AnswerRow> rows;
        for (const std::string& l : rowLines) rows.push_back(text::AnswerRowOf(l));
        // Rows that reach the edges: a post number that names no post, one
        // of a reply, and a hash the thread never shows.
        rows.push_back({"99999", rows[0].hash, "x.TXT"});
        rows.push_back({"7", "", "x.TXT"});
        rows.push_back({"3", "ffff", "x.TXT"});
        ASSERT_GT(rows.size(), 50u);

        const text::PostIndex index(bytes, kHeaderRule);
        const auto words = text::WarningWords(Sj("捏造 破損 ウイルス 偽 乙"));
        std::size_t answered[2] = {0, 0};
        for (text::AnchorRule rule : {text::AnchorRule::Plain, text::AnchorRule::Wide}) {
            text::AnswerFinder finder(index, rule, words);
            const auto summaries = finder.Summaries(rows);
            for (const text::AnswerRow& row : rows)
                answered[rule == text::AnchorRule::Wide] +=
                    finder.Answers(row.postNumber, row.hash).size();
            int warned = 0;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                EXPECT_EQ(check::CompareRow(finder, index, bytes, kHeaderRule, rule, words, rows[r],
                                            summaries[r]),
                          "")
                    << "seed " << seed << " row " << r;
                warned += summaries[r].Warns();
            }
            EXPECT_GT(warned, 0);  // the generated chatter says ウイルス and 捏造
        }
        // Rewritten replies: the wide rule finds more.
        if (seed % 2 == 0) {
            EXPECT_GT(answered[1], answered[0]) << "seed " << seed;
        }
    }
}

}  // namespace
}  // namespace tavorin
