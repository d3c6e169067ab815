// The post viewer on the real window: which posts go to which pane, and how
// they are coloured.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QScrollBar>

#include "base/Error.h"
#include "platform/RichPane.h"
#include "settings/Settings.h"
#include "support/ResultGrids.h"

namespace tavorin::testing {

using N4Click = WindowTest;
using ShowPosts = WindowTest;

namespace {

// The colours the pane tests expect: red for a warning word in a post line, blue for a header
// line, teal at the start of a file name, maroon for a hash.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kTeal(0, 128, 128);
const QColor kMaroon(128, 0, 0);

// The posts of the first worked example: post 2 answers post 1, post 3
// answers post 2, post 4 answers nobody.
std::string FourPosts()
{
    // Only post 1 holds a hash, so a search over this text gives one grid row, and that row is the
    // one selected.
    return Header(1) + "file.avi 123,456 " + kH1 + "\n" + Header(2) + ">>1 thanks\n" + Header(3) +
           ">>2 you are welcome\n" + Header(4) + "unrelated\n";
}

TEST_F(ShowPosts, SelectedPostAndTheAnswersToIt)
{
    Start();
    f.Search(Q(FourPosts()));

    // The left pane holds the selected post and the posts after it, so post 4 is there although it
    // answers nobody. Each line break of the capture shows as "\r\n", and the one at the very end
    // is dropped.
    EXPECT_EQ(form.postText(), Head(1) + "\r\nfile.avi 123,456 " + kH1 + "\r\n" + Head(2) +
                                   "\r\n>>1 thanks\r\n" + Head(3) + "\r\n>>2 you are welcome\r\n" +
                                   Head(4) + "\r\nunrelated");
    // Answers are followed through the chain: post 3 names only post 2, but post 2 answers post 1,
    // so both belong here. Post 1 itself and post 4 stay out.
    EXPECT_EQ(form.answerText(),
              Head(2) + "\r\n>>1 thanks\r\n" + Head(3) + "\r\n>>2 you are welcome");
    EXPECT_FALSE(form.postPane()->isHidden());
    EXPECT_FALSE(form.answerPane()->isHidden());
    EXPECT_EQ(form.postPane()->verticalScrollBar()->value(), 0);
}

TEST_F(ShowPosts, WithoutAnswersTheRightPaneIsHidden)
{
    Start();
    // Four line breaks after the hash make three empty lines; the pane shows a single one, so a
    // run of empty lines shrinks to one.
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\n\n\n\nend\n" + Header(2) + "x\n"));
    EXPECT_EQ(form.postText(),
              Head(1) + "\r\na.avi 1 " + kH1 + "\r\n\r\nend\r\n" + Head(2) + "\r\nx");
    EXPECT_TRUE(form.answerPane()->isHidden());
}

TEST_F(ShowPosts, RowBeforeTheFirstHeaderShowsNothing)
{
    Start();
    // The search leaves the last row selected, here the one of post 1, so the test has to move to
    // row 1 itself. A hash found before any header is still listed, with 000 as its post number.
    f.Search(Q("a.avi 1 " + kH1 + "\n" + Header(1) + "b.avi 2 " + kH2 + "\n"));
    ASSERT_EQ(Column(form.winnyGrid(), 0), (Strings{"000", "001"}));
    form.winnyGrid()->SetRow(1);
    EXPECT_EQ(form.postPane()->Text(), "");
    EXPECT_EQ(form.answerPane()->Text(), "");
}

TEST_F(ShowPosts, ColoursOnThePanes)
{
    Start();
    // ウイルス is a default warning word: in a post line red, in a header
    // line blue, as the header colour comes later.
    const std::string capture = "1 名前：ウイルス 投稿日：2006/01/01 ID:abc\n" +
                                std::string("file.avi 1 ") + kH1 + "\nウイルスです\n" + Header(2) +
                                ">>1 " + kH1 + " ウイルス\n";
    f.Search(Q(capture));
    // Row 1 puts post 1 in the left pane and its answer, post 2, in the right one.
    form.winnyGrid()->SetRow(1);

    const RichPane* left = form.postPane();
    const std::string& text = left->Text();
    // The pane's text is CP932 and colours are asked for by byte offset, so the word is converted
    // before the search. Its four katakana take eight bytes; offset plus size minus one is the
    // second byte of the last one.
    const std::string virus = Cp("ウイルス");
    const std::size_t inHeader = text.find(virus);
    const std::size_t inPost = text.find(virus, inHeader + 1);
    // This covers both offsets: were the word missing altogether, inHeader would be npos, inHeader
    // + 1 would wrap to 0, and the second find would fail as well.
    ASSERT_NE(inPost, std::string::npos);
    EXPECT_EQ(left->ColorAtByte(inHeader), kBlue);
    EXPECT_EQ(left->ColorAtByte(inHeader + virus.size() - 1), kBlue);
    EXPECT_EQ(left->ColorAtByte(inPost), kRed);
    EXPECT_EQ(left->ColorAtByte(inPost + virus.size() - 1), kRed);
    EXPECT_FALSE(left->ColorAtByte(inPost + virus.size()).isValid());  // the space after it
    EXPECT_EQ(left->ColorAtByte(text.find("file.avi")), kTeal);
    const std::size_t hash = text.find(kH1);
    EXPECT_EQ(left->ColorAtByte(hash), kMaroon);
    EXPECT_EQ(left->ColorAtByte(hash + 31), kMaroon);
    // The colouring setting decides the scroll bar too: it is on here, and off in the test that
    // turns colouring off.
    EXPECT_EQ(left->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    const RichPane* right = form.answerPane();
    EXPECT_EQ(right->ColorAtByte(0), kBlue);
    EXPECT_EQ(right->ColorAtByte(right->Text().find(kH1)), kMaroon);
    EXPECT_EQ(right->ColorAtByte(right->Text().find(virus)), kRed);
}

// A later post counts as an answer when it lists the same hash, even without a ">>" reference, so
// 299 headers land in the right pane.
TEST_F(ShowPosts, EveryHeaderColouredInAThreadOfOneHash)
{
    Start();
    // Every post lists the same file: every later post answers row 1.
    std::string capture;
    for (int n = 1; n <= 300; ++n) capture += Header(n) + "file.avi 1 " + kH1 + "\n";
    f.Search(Q(capture));
    form.winnyGrid()->SetRow(1);

    const RichPane* right = form.answerPane();
    const std::string& text = right->Text();
    for (int n = 2; n <= 300; ++n) {
        const std::string head = Cp(Head(n).c_str());
        const std::size_t at = text.find(head + "\r\n");
        ASSERT_NE(at, std::string::npos) << n;
        EXPECT_EQ(right->ColorAtByte(at), kBlue) << n;
        EXPECT_EQ(right->ColorAtByte(at + head.size() - 1), kBlue) << n;
        // Every post holds the same hash, so the find starts at this post's header; from the start
        // of the text it would stop at post 2's hash each time.
        EXPECT_EQ(right->ColorAtByte(text.find(kH1, at)), kMaroon) << n;
    }
    EXPECT_EQ(right->verticalScrollBar()->value(), 0);
    EXPECT_EQ(form.postPane()->verticalScrollBar()->value(), 0);
}

TEST_F(ShowPosts, NothingColouredWithIrowakeZero)
{
    Start();
    // The setting must change before the search, because the search itself fills the panes.
    form.settings->colouring = false;
    f.Search(Q(Header(1) + "ウイルス file.avi 1 " + kH1 + "\n"));
    const std::string& text = form.postPane()->Text();
    // With an empty text the loop below would check nothing and still pass.
    ASSERT_FALSE(text.empty());
    for (std::size_t i = 0; i < text.size(); ++i)
        ASSERT_FALSE(form.postPane()->ColorAtByte(i).isValid()) << i;
    EXPECT_EQ(form.postPane()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(ShowPosts, MissingCaptureLeavesTheLeftPaneEmptyAndShown)
{
    Start();
    f.Search(Q(FourPosts()));
    // Column 6 holds the name of the row's capture file. The posts are read from that file when
    // they are shown, so removing it makes the next display fail.
    ASSERT_TRUE(QDir().remove(QString::fromStdString(form.tempDir()) +
                              platform::FromCp932(form.winnyGrid()->Cell(6, 1))));
    EXPECT_THROW(form.window().showPosts(form.winnyGrid()), base::Error);
    EXPECT_EQ(form.postPane()->Text(), "");
    EXPECT_FALSE(form.postPane()->isHidden());
    EXPECT_TRUE(form.answerPane()->isHidden());
    // Through the row click, the error is a message, never a crash.
    form.winnyGrid()->OnClick(form.winnyGrid());
    // One message in all: the direct call above threw to its caller and showed none.
    EXPECT_EQ(f.dialogs.script.Messages().size(), 1);
}

TEST_F(ShowPosts, PostNumberThatDoesNotConvert)
{
    Start();
    f.Search(Q(FourPosts()));
    // The post number is taken from the grid's cell at display time, so overwriting column 0 is
    // enough to make the conversion fail.
    form.winnyGrid()->SetCell(0, 1, "1a");
    EXPECT_THROW(form.window().showPosts(form.winnyGrid()), base::Error);
    EXPECT_FALSE(form.postPane()->isHidden());
    EXPECT_TRUE(form.answerPane()->isHidden());
}

TEST_F(N4Click, HiddenPanelEmptiesThePanesAndTheMenuDoesNotRefill)
{
    Start();
    f.Search(Q(FourPosts() + Header(5) + "b.avi 2 " + kH2 + "\n"));
    ASSERT_EQ(form.winnyGrid()->Row(), 2);
    ASSERT_NE(form.postPane()->Text(), "");

    form.trigger("actTogglePosts");
    EXPECT_TRUE(form.find<QFrame>("postPanel")->isHidden());
    EXPECT_EQ(form.winnyGrid()->Row(), 2);
    // Moving to another row fills nothing while the panel is hidden, but the row stays chosen for
    // the last step of this test.
    form.winnyGrid()->SetRow(1);
    EXPECT_EQ(form.postPane()->Text(), "");

    form.trigger("actTogglePosts");
    EXPECT_FALSE(form.find<QFrame>("postPanel")->isHidden());
    EXPECT_EQ(form.postPane()->Text(), "");
    EXPECT_FALSE(form.updating());

    // With a grid as Sender, showing the panel shows that grid's posts.
    form.window().togglePosts(form.winnyGrid());
    // The call above hid the panel again; this one shows it, filled for row 1, the row chosen
    // while it was hidden.
    form.window().togglePosts(form.winnyGrid());
    EXPECT_FALSE(form.find<QFrame>("postPanel")->isHidden());
    EXPECT_EQ(form.postText().substr(0, Head(1).size()), Head(1));
}

}  // namespace
}  // namespace tavorin::testing
