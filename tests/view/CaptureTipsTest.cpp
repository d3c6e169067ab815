// Which thread a row came from: the tip of a row's post number while the
// grids show rows of several captures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

#include "base/FileSystem.h"
#include "support/ResultGrids.h"
#include "text/ResultColumns.h"
#include "view/ResultView.h"

namespace tavorin::testing {

using CaptureTips = WindowTest;

namespace {

// The tip where the mouse rests on a cell, through Qt's own tooltip event.
QString CellTip(StringGrid* grid, int col, int row)
{
    QToolTip::hideText();
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
    QApplication::processEvents();
    const QModelIndex index = grid->model()->index(row - 1, col);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The 2ch copy of a thread: its title, then the posts.
std::string Thread(const std::string& title, const std::string& hash)
{
    return "■掲示板に戻る■ 全部 1- 最新50\n" + title + "\n\n" + Header(1) + "a.avi 100 " + hash +
           "\n" + Header(2) + "乙\n";
}

const QRegularExpression kTaken(
    QStringLiteral("取込み日時: \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"));

}  // namespace

TEST_F(CaptureTips, PostNumberNamesTheThreadOfEachCapture)
{
    Start();
    form.search(Q(Thread("【Winny】ハッシュスレ Part1", kH1)));
    // One capture: nothing to tell apart.
    EXPECT_EQ(CellTip(form.winnyGrid(), text::kPostCol, 1), QString());

    form.search(Q(Thread("【Winny】ハッシュスレ Part2", kH2)));
    ASSERT_EQ(form.winnyGrid()->RowCount(), 3);
    for (int row : {1, 2}) {
        const QString tip = CellTip(form.winnyGrid(), text::kPostCol, row);
        const QString capture = Q(form.cell(form.winnyGrid(), text::kCaptureCol, row));
        EXPECT_TRUE(tip.startsWith(QStringLiteral("【Winny】ハッシュスレ Part%1\n").arg(row)))
            << tip.toStdString();
        EXPECT_TRUE(tip.contains(QStringLiteral("取込みファイル: ") + capture))
            << tip.toStdString();
        EXPECT_TRUE(kTaken.match(tip).hasMatch()) << tip.toStdString();
    }
    // Only the post number has it; a sort keeps each row's own.
    EXPECT_EQ(CellTip(form.winnyGrid(), text::kFileCol, 1), QString());
    form.resultView()->SortBy(*form.winnyGrid(), text::kPostCol, true);
    EXPECT_TRUE(CellTip(form.winnyGrid(), text::kPostCol, 1)
                    .contains(Q(form.cell(form.winnyGrid(), text::kCaptureCol, 1))));

    // Filtered down to one capture's rows: no tip again.
    form.filter(QStringLiteral("a.avi -") + Q(kH2));
    ASSERT_EQ(form.winnyGrid()->RowCount(), 2);
    EXPECT_EQ(CellTip(form.winnyGrid(), text::kPostCol, 1), QString());

    // The result lines, and so the export and a saved set's List.TXT, hold
    // nothing of the titles: eight fields as always.
    for (const std::string& line : form.resultLines())
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 7) << line;
}

TEST_F(CaptureTips, OpenedPageGivesItsTitleAndAGoneCaptureItsName)
{
    Start();
    form.window().importThreadFiles(
        {QString::fromUtf8(TAVORIN_TEST_DATA "/import/thread-dtdd.html")});
    form.search(Q(Header(5) + "b.avi 200 " + kH3 + "\n"));  // a copy that begins with a post
    StringGrid* grid = form.winnyGrid();
    ASSERT_GE(grid->RowCount(), 3);
    const int last = grid->RowCount() - 1;
    EXPECT_TRUE(CellTip(grid, text::kPostCol, 1)
                    .startsWith(QStringLiteral("【ハッシュ】テストスレ Part1\n")));
    // No title above the first post: the tip names the capture alone.
    EXPECT_TRUE(CellTip(grid, text::kPostCol, last).startsWith(QStringLiteral("取込みファイル: ")));

    // After a clear the captures are read again; one deleted meanwhile
    // still names its file.
    tavorin::base::DeleteFileNoThrow(form.tempDir() +
                                     std::string(grid->Cell(text::kCaptureCol, 1)));
    tavorin::base::StringList lines = form.resultLines();
    form.press("clearButton");
    form.resultLines() = lines;
    form.window().showResults(std::string(), 0);
    const QString tip = CellTip(grid, text::kPostCol, 1);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("取込みファイル: "))) << tip.toStdString();
}

}  // namespace tavorin::testing
