// The post panes and reply anchors on the real window: the wide reading of
// the answers while its switch is on, the tooltips over anchors and hashes,
// and the double click that brings a post into the left pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include "platform/RichPane.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "support/ResultGrids.h"
#include "view/PostViewer.h"

namespace tavorin::testing {

using AnchorDoubleClick = WindowTest;
using AnchorTips = WindowTest;
using HashTips = WindowTest;
using WideAnchors = WindowTest;

namespace {

// Posts 30 to 33 refer to post 12 in the ways threads write it; only 33
// means another post.
std::string IssueThread()
{
    return Header(12) + "a.avi 100 " + kH1 + "\n" + Header(30) + "＞＞１２ ありがとう\n" +
           Header(31) + ">>10-13 乙\n" + Header(32) + "1,000円 >>12\n" + Header(33) +
           ">>123 違う\n";
}

const std::string kWideAnswers = Head(30) + "\r\n＞＞１２ ありがとう\r\n" + Head(31) +
                                 "\r\n>>10-13 乙\r\n" + Head(32) + "\r\n1,000円 >>12";

// Post 12 as a tooltip shows it.
std::string Post12Tip() { return Cp((Head(12) + "\r\na.avi 100 " + kH1).c_str()); }

// The tooltip at the middle of byte offset of the pane, through Qt's own
// tooltip event on the viewport.
QString HoverTip(RichPane* pane, std::size_t offset)
{
    // Qt hides a tooltip after a short delay.
    QToolTip::hideText();
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
    QApplication::processEvents();
    const QPoint at = pane->PointOfByte(offset);
    QHelpEvent event(QEvent::ToolTip, at, pane->viewport()->mapToGlobal(at));
    QApplication::sendEvent(pane->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

std::size_t Find(const RichPane* pane, const char* utf8)
{
    const std::size_t at = pane->Text().find(Cp(utf8));
    EXPECT_NE(at, std::string::npos) << utf8;
    return at;
}

TEST_F(WideAnchors, IssueExampleAnswersWithTheSwitchOnAndAsTodayWithItOff)
{
    Start();
    f.Search(Q(IssueThread()));
    form.winnyGrid()->SetRow(1);
    ASSERT_EQ(Column(form.winnyGrid(), 0), (Strings{"012"}));
    // The plain rule: full-width digits and ranges are no anchors, and an
    // anchor after a comma is rejected.
    EXPECT_EQ(form.answerText(), "");
    EXPECT_TRUE(form.answerPane()->isHidden());

    form.settings->wideAnchors = true;
    form.window().showPosts(form.winnyGrid());
    EXPECT_EQ(form.answerText(), kWideAnswers);
    EXPECT_FALSE(form.answerPane()->isHidden());
    // The left pane is the same with both rules.
    EXPECT_EQ(form.postText().substr(0, Head(12).size()), Head(12));

    form.settings->wideAnchors = false;
    form.window().showPosts(form.winnyGrid());
    EXPECT_EQ(form.answerText(), "");
}

TEST_F(WideAnchors, SwitchFromTheSettingsDialogShowsTheRowAgain)
{
    Start();
    f.Search(Q(IssueThread()));
    form.winnyGrid()->SetRow(1);
    ASSERT_EQ(form.answerText(), "");

    f.dialogs.script.modalActions.push_back([](QDialog& dialog) {
        auto& settings = dynamic_cast<settings::SettingsDialog&>(dialog);
        settings.extensionCheck(&settings::Settings::wideAnchors)->setChecked(true);
        settings.saveButton->click();
    });
    form.window().showSettings(nullptr);
    EXPECT_TRUE(form.settings->wideAnchors);
    EXPECT_EQ(form.answerText(), kWideAnswers);
    EXPECT_FALSE(form.answerPane()->isHidden());
}

TEST_F(AnchorTips, HoveringAnAnchorShowsThePostItRefersTo)
{
    Start();
    f.Search(Q(IssueThread()));
    form.winnyGrid()->SetRow(1);
    RichPane* left = form.postPane();
    const QString post12 = RichPane::TipHtml(Post12Tip());

    // With the switch off the left pane shows posts 30 to 33: each kind of
    // anchor has its tip, whatever the answers pane reads.
    const std::size_t plain = Find(left, "1,000円 >>12") + Cp("1,000円 ").size() + 2;
    EXPECT_EQ(HoverTip(left, plain), post12);      // on "1" of ">>12"
    EXPECT_EQ(HoverTip(left, plain - 2), post12);  // on the first ">"
    const std::size_t wide = Find(left, "＞＞１２");
    EXPECT_EQ(HoverTip(left, wide + 5), post12);                   // on "２"
    EXPECT_EQ(HoverTip(left, Find(left, ">>10-13") + 5), post12);  // 10, 11 and 13 are not here
    // Nothing over other text, nor over an anchor to a post not in the capture.
    EXPECT_EQ(HoverTip(left, Find(left, "ありがとう")), QString());
    EXPECT_EQ(HoverTip(left, Find(left, ">>123") + 3), QString());

    // The answers pane with the switch on, and the same tip computed directly.
    form.settings->wideAnchors = true;
    form.window().showPosts(form.winnyGrid());
    QApplication::processEvents();
    RichPane* right = form.answerPane();
    const std::size_t inRight = Find(right, "1,000円 >>12") + Cp("1,000円 ").size() + 3;
    EXPECT_EQ(HoverTip(right, inRight), post12);
    const RichPane::ByteTip tip = form.postViewer()->TipAt(right, inRight);
    EXPECT_EQ(tip.text, Post12Tip());
    EXPECT_EQ(tip.offset, inRight - 3);
    EXPECT_EQ(tip.length, 4U);
    EXPECT_EQ(right->ByteAtPoint(right->PointOfByte(inRight)), inRight);

    // An emptied pane has nothing to tell.
    form.postViewer()->Clear();
    EXPECT_EQ(form.postViewer()->TipAt(left, 0).text, "");
}

TEST_F(AnchorTips, AtMostFivePostsEachCut)
{
    Start();
    std::string thread = Header(1) + "a.avi 100 " + kH1 + "\n";
    for (int n = 2; n <= 8; ++n) thread += Header(n) + std::string(1000, 'x') + "\n";
    thread += Header(9) + ">>1 >>2-8\n";
    f.Search(Q(thread));
    form.winnyGrid()->SetRow(1);
    RichPane* right = form.answerPane();
    const std::size_t range = right->Text().find(">>2-8");
    ASSERT_NE(range, std::string::npos);
    const std::string tip = form.postViewer()->TipAt(right, range + 3).text;
    // Posts 2 to 6 in order, each cut short with "…".
    EXPECT_EQ(tip.find(Cp(Head(2).c_str())), 0U);
    EXPECT_NE(tip.find(Cp(Head(6).c_str())), std::string::npos);
    EXPECT_EQ(tip.find(Cp(Head(7).c_str())), std::string::npos);
    std::size_t cuts = 0;
    for (std::size_t at = tip.find(Cp("…")); at != std::string::npos;
         at = tip.find(Cp("…"), at + 1))
        ++cuts;
    EXPECT_EQ(cuts, 5U);
    EXPECT_LT(tip.size(), 5U * 820);
}

TEST_F(HashTips, HoveringAHashShowsItsFirstRow)
{
    Start();
    f.Search(Q(Header(12) + "a.avi 123,456 AbCdEfGhIj " + kH1 + "\n" + Header(13) + "b.avi 200 " +
               kH1 + "\n" + Header(14) + "c.avi 300 " + kH2 + "\n"));
    ASSERT_EQ(Column(form.winnyGrid(), 2), (Strings{"a.avi", "b.avi", "c.avi"}));
    form.winnyGrid()->SetRow(2);  // post 13: post 12 is not in the left pane
    RichPane* left = form.postPane();
    ASSERT_EQ(PaneText(left).substr(0, Head(13).size()), Head(13));

    const std::size_t hash = left->Text().find(kH1);
    const std::string first = Cp("ファイル名：a.avi\r\nサイズ：123,456\r\nトリップ：AbCdEfGhIj");
    EXPECT_EQ(HoverTip(left, hash + 10), RichPane::TipHtml(first));
    EXPECT_EQ(form.postViewer()->TipAt(left, hash).text, first);
    EXPECT_EQ(form.postViewer()->TipAt(left, hash + 31).text, first);
    EXPECT_EQ(form.postViewer()->TipAt(left, hash - 1).text, "");  // the space before it
    EXPECT_EQ(form.postViewer()->TipAt(left, left->Text().find(kH2)).text,
              Cp("ファイル名：c.avi\r\nサイズ：300\r\nトリップ：なし"));
    EXPECT_EQ(HoverTip(left, left->Text().find("b.avi")), QString());

    // A hash the grid does not hold has no tip.
    form.winnyGrid()->SetCell(5, 3, "x");
    EXPECT_EQ(form.postViewer()->TipAt(left, left->Text().find(kH2)).text, "");
}

// Post 12 and five long posts after it; post 17 answers 12 and points at 15.
std::string LongThread()
{
    std::string thread = Header(12) + "a.avi 100 " + kH1 + "\n";
    for (int n = 13; n <= 17; ++n) {
        thread += Header(n);
        if (n == 17) thread += "＞＞１５ >>12 word\n";
        for (int i = 0; i < 15; ++i)
            thread += "line " + std::to_string(n) + "-" + std::to_string(i) + "\n";
    }
    return thread;
}

int TopOf(const RichPane* pane, std::size_t offset)
{
    QTextCursor cursor(pane->document());
    cursor.setPosition(pane->PositionOfByte(offset));
    return pane->cursorRect(cursor).top();
}

TEST_F(AnchorDoubleClick, ScrollsTheLeftPaneToThePost)
{
    Start();
    f.Search(Q(LongThread()));
    form.winnyGrid()->SetRow(1);
    QApplication::processEvents();
    RichPane* left = form.postPane();
    RichPane* right = form.answerPane();
    ASSERT_EQ(left->verticalScrollBar()->value(), 0);
    ASSERT_NE(right->Text().find(Cp("＞＞１５")), std::string::npos);
    const std::size_t post15 = left->Text().find(Cp(Head(15).c_str()));
    ASSERT_NE(post15, std::string::npos);
    ASSERT_GT(TopOf(left, post15), left->viewport()->height());

    // A wide anchor, with the switch off: the right pane holds post 17 by
    // its plain ">>12".
    const QPoint anchor = right->PointOfByte(right->Text().find(Cp("＞＞１５")) + 2);
    QTest::mouseDClick(right->viewport(), Qt::LeftButton, {}, anchor);
    EXPECT_NEAR(TopOf(left, post15), 0, 1);
    EXPECT_GT(left->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(right->textCursor().hasSelection());

    // In the left pane itself, to a post it shows: back to post 12.
    left->verticalScrollBar()->setValue(left->verticalScrollBar()->maximum());
    const QPoint back = left->PointOfByte(left->Text().find(">>12") + 2);
    QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, back);
    EXPECT_EQ(left->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(left->textCursor().hasSelection());

    // Elsewhere the pane's own double click stays: it selects the word.
    const QPoint word = right->PointOfByte(right->Text().find("word") + 1);
    QTest::mouseDClick(right->viewport(), Qt::LeftButton, {}, word);
    EXPECT_EQ(right->textCursor().selectedText(), QStringLiteral("word"));
}

}  // namespace
}  // namespace tavorin::testing
