// What one fill of the post panes reads from its capture: the same lists as
// the post extraction, and for every line of them the capture line it shows.
#include <gtest/gtest.h>

#include "base/Error.h"
#include "support/ResultGrids.h"
#include "text/PostExtract.h"
#include "view/ShownPosts.h"

namespace tavorin::testing {
namespace {

using view::ShownPosts;

// A capture with what makes lines and posts hard to follow: the hash before
// the first header, runs of empty lines (also across a post's end), a CR
// inside a line, a post number that comes again, anchors of both kinds, and
// an end-of-file byte with text after it.
std::string HardCapture()
{
    return Cp(("a.avi 1 " + kH1 + "\r\n\r\n" + Header(1) + "b.avi 2 " + kH1 + "\n\n\n\n" +
               Header(2) + "\n\n>>1 ok\n\n" + Header(3) + "＞＞２ ab\rcd\n" + Header(4) +
               "1,000円 >>3\n" + Header(5) + ">>4-9 " + kH1 + "\n" + Header(2) + "again >>1\n" +
               Header(6) + "end")
                  .c_str()) +
           "\x1a" + Header(7) + ">>1\n";
}

std::vector<std::string> Lines(const base::StringList& texts)
{
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t stop = text.find("\r\n", from);
            lines.push_back(text.substr(from, stop == std::string::npos ? stop : stop - from));
            if (stop == std::string::npos) break;
            from = stop + 2;
        }
    }
    return lines;
}

void ExpectLinesFromTheCapture(const ShownPosts& shown, const view::PaneSource& pane,
                               const base::StringList& texts, const base::StringList& headers)
{
    ASSERT_EQ(pane.posts.size(), texts.size());
    const std::vector<std::string> lines = Lines(texts);
    ASSERT_EQ(pane.captureLine.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_NE(pane.captureLine[i], text::PostIndex::npos) << i;
        EXPECT_EQ(shown.index->Line(pane.captureLine[i]), lines[i]) << i;
    }
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const text::PostIndex::Post& post = shown.index->Posts()[pane.posts[k]];
        EXPECT_EQ(post.hasHeader ? std::string(shown.index->Line(post.firstLine)) : "", headers[k]);
        EXPECT_EQ(pane.captureLine[pane.postLine[k]], post.firstLine);
    }
}

TEST(ShownPosts, SameListsAsTheExtractionAndEveryLineFromTheCapture)
{
    const std::string capture = HardCapture();
    const std::string rule = Cp("名前： 投稿日：");
    for (const text::AnchorRule anchorRule : {text::AnchorRule::Plain, text::AnchorRule::Wide}) {
        for (const char* number : {"001", "2", "3", "4", "5", "6", "7", "99"}) {
            SCOPED_TRACE(std::string(number) +
                         (anchorRule == text::AnchorRule::Wide ? " wide" : ""));
            text::PostLists expected;
            text::ExtractPostsFromBytes(number, kH1, capture, rule, expected, anchorRule);
            // Every number of the capture has its post and answers.
            if (std::string(number) != "99") {
                EXPECT_FALSE(expected.selectedTexts.empty());
                EXPECT_FALSE(expected.answerTexts.empty());
            }
            const ShownPosts shown =
                view::ShownPostsFromBytes(number, kH1, capture, rule, anchorRule);
            EXPECT_EQ(shown.lists.selectedTexts, expected.selectedTexts);
            EXPECT_EQ(shown.lists.selectedHeaders, expected.selectedHeaders);
            EXPECT_EQ(shown.lists.answerTexts, expected.answerTexts);
            EXPECT_EQ(shown.lists.answerHeaders, expected.answerHeaders);
            ExpectLinesFromTheCapture(shown, shown.left, expected.selectedTexts,
                                      expected.selectedHeaders);
            ExpectLinesFromTheCapture(shown, shown.right, expected.answerTexts,
                                      expected.answerHeaders);
        }
    }
}

TEST(ShownPosts, NumberThatDoesNotConvertThrowsBeforeTheFileIsRead)
{
    EXPECT_THROW(
        view::ReadShownPosts("1a", kH1, "/nonexistent/capture.txt", "x", text::AnchorRule::Plain),
        base::Error);
    try {
        view::ReadShownPosts("1a", kH1, "/nonexistent/capture.txt", "x", text::AnchorRule::Plain);
    } catch (const base::Error& e) {
        EXPECT_NE(std::string(e.what()).find("1a"), std::string::npos);
    }
    EXPECT_THROW(
        view::ReadShownPosts("1", kH1, "/nonexistent/capture.txt", "x", text::AnchorRule::Plain),
        base::Error);
}

TEST(ShownPosts, AnchorOfAPaneLineCutShortIsNotRead)
{
    // The pane shows a long line cut with "…": an anchor past the cut is not
    // there to hover.
    const std::string capture = Cp((Header(1) + "a.avi 1 " + kH1 + "\n" + Header(2) + ">>1 " +
                                    std::string(100, 'x') + " >>1\n")
                                       .c_str());
    ShownPosts shown =
        view::ShownPostsFromBytes("1", kH1, capture, Cp("名前："), text::AnchorRule::Plain);
    std::string pane;
    for (const std::string& text : shown.lists.selectedTexts)
        pane += (pane.empty() ? "" : "\r\n") + text;
    const std::size_t last = pane.rfind(">>1");
    const std::size_t first = pane.find(">>1");
    const std::string cut = pane.substr(0, last) + Cp("…");
    shown.left.SetPaneText(cut);
    EXPECT_NE(view::AnchorAtPaneByte(shown, shown.left, cut, first + 1), nullptr);
    EXPECT_EQ(view::AnchorAtPaneByte(shown, shown.left, cut, last + 1), nullptr);
    EXPECT_EQ(view::AnchorAtPaneByte(shown, shown.left, cut, cut.size() + 10), nullptr);
}

TEST(HashTokenAt, TheWordUnderTheMouseWhenItIsAHash)
{
    const std::string fullWidthSpace = Cp("　");
    struct Case {
        std::string line;
        std::size_t offset;
        std::string token;
    };
    const std::vector<Case> cases = {
        {"a.avi 100 " + kH1, 10, kH1},
        {"a.avi 100 " + kH1, 41, kH1},
        {"a.avi 100 " + kH1, 9, ""},            // the space
        {"a.avi 100 " + kH1, 2, ""},            // the file name
        {"a.avi 100," + kH1 + ",x", 20, kH1},   // commas separate
        {"a" + fullWidthSpace + kH1, 5, kH1},   // and full-width spaces
        {"a " + kS1 + " b", 30, kS1},           // a Share hash
        {"a " + kH1.substr(1) + " b", 10, ""},  // 31 digits
        {Cp("ア") + kH1, 5, ""},                // glued to other text
        {"\x82" + kH1, 3, ""},                  // the first digit is a second byte
        {"x " + kH1, 100, ""},                  // past the line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view::HashTokenAt(c.line, c.offset), c.token) << c.line << " @" << c.offset;
    }
}

}  // namespace
}  // namespace tavorin::testing
