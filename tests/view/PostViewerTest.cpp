// The post viewer on the real window: which posts go to which pane, and how
// they are coloured.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QScrollBar>

#include "base/Error.h"
#include "platform/RichPane.h"
#include "settings/Unit3.h"
#include "support/ResultGrids.h"

namespace tavorin::testing {
namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kTeal(0, 128, 128);
const QColor kMaroon(128, 0, 0);

// The posts of the first worked example: post 2 answers post 1, post 3
// answers post 2, post 4 answers nobody.
std::string FourPosts()
{
    return Header(1) + "file.avi 123,456 " + kH1 + "\n" + Header(2) + ">>1 thanks\n" + Header(3) +
           ">>2 you are welcome\n" + Header(4) + "unrelated\n";
}

TEST(ShowPosts, SelectedPostAndTheAnswersToIt)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q(FourPosts()));

    EXPECT_EQ(PaneText(form.MemoRes1),
              Head(1) + "\r\nfile.avi 123,456 " + kH1 + "\r\n" + Head(2) + "\r\n>>1 thanks\r\n" +
                  Head(3) + "\r\n>>2 you are welcome\r\n" + Head(4) + "\r\nunrelated");
    EXPECT_EQ(PaneText(form.MemoRes2),
              Head(2) + "\r\n>>1 thanks\r\n" + Head(3) + "\r\n>>2 you are welcome");
    EXPECT_FALSE(form.MemoRes1->isHidden());
    EXPECT_FALSE(form.MemoRes2->isHidden());
    EXPECT_EQ(form.MemoRes1->verticalScrollBar()->value(), 0);
}

TEST(ShowPosts, WithoutAnswersTheRightPaneIsHidden)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\n\n\n\nend\n" + Header(2) + "x\n"));
    EXPECT_EQ(PaneText(form.MemoRes1),
              Head(1) + "\r\na.avi 1 " + kH1 + "\r\n\r\nend\r\n" + Head(2) + "\r\nx");
    EXPECT_TRUE(form.MemoRes2->isHidden());
}

TEST(ShowPosts, RowBeforeTheFirstHeaderShowsNothing)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q("a.avi 1 " + kH1 + "\n" + Header(1) + "b.avi 2 " + kH2 + "\n"));
    ASSERT_EQ(Column(form.Grd, 0), (Strings{"000", "001"}));
    form.Grd->SetRow(1);
    EXPECT_EQ(form.MemoRes1->Text(), "");
    EXPECT_EQ(form.MemoRes2->Text(), "");
}

TEST(ShowPosts, ColoursOnThePanes)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    // ウイルス is a default warning word: in a post line red, in a header
    // line blue, as the header colour comes later.
    const std::string capture = "1 名前：ウイルス 投稿日：2006/01/01 ID:abc\n" +
                                std::string("file.avi 1 ") + kH1 + "\nウイルスです\n" + Header(2) +
                                ">>1 " + kH1 + " ウイルス\n";
    f.Search(Q(capture));
    form.Grd->SetRow(1);

    const RichPane* left = form.MemoRes1;
    const std::string& text = left->Text();
    const std::string virus = Cp("ウイルス");
    const std::size_t inHeader = text.find(virus);
    const std::size_t inPost = text.find(virus, inHeader + 1);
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
    EXPECT_EQ(left->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    const RichPane* right = form.MemoRes2;
    EXPECT_EQ(right->ColorAtByte(0), kBlue);
    EXPECT_EQ(right->ColorAtByte(right->Text().find(kH1)), kMaroon);
    EXPECT_EQ(right->ColorAtByte(right->Text().find(virus)), kRed);
}

TEST(ShowPosts, EveryHeaderColouredInAThreadOfOneHash)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    // Every post lists the same file: every later post answers row 1.
    std::string capture;
    for (int n = 1; n <= 300; ++n) capture += Header(n) + "file.avi 1 " + kH1 + "\n";
    f.Search(Q(capture));
    form.Grd->SetRow(1);

    const RichPane* right = form.MemoRes2;
    const std::string& text = right->Text();
    for (int n = 2; n <= 300; ++n) {
        const std::string head = Cp(Head(n).c_str());
        const std::size_t at = text.find(head + "\r\n");
        ASSERT_NE(at, std::string::npos) << n;
        EXPECT_EQ(right->ColorAtByte(at), kBlue) << n;
        EXPECT_EQ(right->ColorAtByte(at + head.size() - 1), kBlue) << n;
        EXPECT_EQ(right->ColorAtByte(text.find(kH1, at)), kMaroon) << n;
    }
    EXPECT_EQ(right->verticalScrollBar()->value(), 0);
    EXPECT_EQ(form.MemoRes1->verticalScrollBar()->value(), 0);
}

TEST(ShowPosts, NothingColouredWithIrowakeZero)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    form.iniUnit3->Irowake = 0;
    f.Search(Q(Header(1) + "ウイルス file.avi 1 " + kH1 + "\n"));
    const std::string& text = form.MemoRes1->Text();
    ASSERT_FALSE(text.empty());
    for (std::size_t i = 0; i < text.size(); ++i)
        ASSERT_FALSE(form.MemoRes1->ColorAtByte(i).isValid()) << i;
    EXPECT_EQ(form.MemoRes1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(ShowPosts, MissingCaptureLeavesTheLeftPaneEmptyAndShown)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q(FourPosts()));
    ASSERT_TRUE(QDir().remove(QString::fromStdString(form.TempDir()) +
                              platform::FromCp932(form.Grd->Cell(6, 1))));
    EXPECT_THROW(form.ShowPosts(form.Grd), Error);
    EXPECT_EQ(form.MemoRes1->Text(), "");
    EXPECT_FALSE(form.MemoRes1->isHidden());
    EXPECT_TRUE(form.MemoRes2->isHidden());
    // Through the row click, the error is a message, never a crash.
    form.Grd->OnClick(form.Grd);
    EXPECT_EQ(f.dialogs.script.Messages().size(), 1);
}

TEST(ShowPosts, PostNumberThatDoesNotConvert)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q(FourPosts()));
    form.Grd->SetCell(0, 1, "1a");
    EXPECT_THROW(form.ShowPosts(form.Grd), Error);
    EXPECT_FALSE(form.MemoRes1->isHidden());
    EXPECT_TRUE(form.MemoRes2->isHidden());
}

TEST(N4Click, HiddenPanelEmptiesThePanesAndTheMenuDoesNotRefill)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q(FourPosts() + Header(5) + "b.avi 2 " + kH2 + "\n"));
    ASSERT_EQ(form.Grd->Row(), 2);
    ASSERT_NE(form.MemoRes1->Text(), "");

    form.N4->trigger();
    EXPECT_TRUE(form.PnlBottom->isHidden());
    EXPECT_EQ(form.Grd->Row(), 2);
    form.Grd->SetRow(1);
    EXPECT_EQ(form.MemoRes1->Text(), "");

    form.N4->trigger();
    EXPECT_FALSE(form.PnlBottom->isHidden());
    EXPECT_EQ(form.MemoRes1->Text(), "");
    EXPECT_FALSE(form.Updating);

    // With a grid as Sender, showing the panel shows that grid's posts.
    form.N4Click(form.Grd);
    form.N4Click(form.Grd);
    EXPECT_FALSE(form.PnlBottom->isHidden());
    EXPECT_EQ(PaneText(form.MemoRes1).substr(0, Head(1).size()), Head(1));
}

}  // namespace
}  // namespace tavorin::testing
