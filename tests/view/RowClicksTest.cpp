// Clicks on the rows of both result grids: the selected-row line, the trip
// menu item, and the double- and right-click actions of the settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QTest>

#include "platform/Clipboard.h"
#include "platform/RichPane.h"
#include "settings/Settings.h"
#include "support/ResultGrids.h"

namespace tavorin::testing {

namespace {

// Grid rows count from 1 because row 0 is the heading, while the model counts data rows from 0, so
// grid row 1 is model row 0. The point is in viewport coordinates, so it fits only clicks sent to
// grid->viewport().
QPoint At(const StringGrid* grid, int row)
{
    return grid->visualRect(grid->model()->index(row - 1, 0)).center();
}

std::string Edt(const WindowDriver& form)
{
    return form.find<QLineEdit>("rowSummary")->text().toStdString();
}

// The number of the first post of the left pane.
std::string LeftStart(const WindowDriver& form)
{
    const std::string& text = form.postPane()->Text();
    // With no space in the pane find() gives npos and the whole text comes back, so an empty pane
    // yields "". A pane starting with "10 " yields "10".
    return text.substr(0, text.find(' '));
}

class RowClicks : public WindowTest {
protected:
    RowClicks()
    {
        StartAsIs();
        // Rows 1 and 2 come from post 1, row 3 from post 10.
        f.Search(Q(ThreeWinnyOneShare()));
    }
    // The heading row counts too, so 4 means three results. The check sits in SetUp() because the
    // ASSERT macros can't be used in a constructor; a failure here keeps the test body from
    // running.
    void SetUp() override { ASSERT_EQ(form.winnyGrid()->RowCount(), 4); }
    std::string DownloadList() const { return ReadBytes(list); }

    // This initializer runs before the constructor body, so the download list is prepared before
    // StartAsIs() is called. Moving the call behind StartAsIs() would reverse that order.
    std::string list = f.home.PrepareDownloadList();
};

TEST_F(RowClicks, SelectedRowLineAndTripMenuItem)
{
    form.winnyGrid()->SetRow(2);
    EXPECT_EQ(Edt(form), "作品 第01話.avi AbCdEfGhIj 123,456 " + kH2);
    EXPECT_EQ(form.action("actTripAdd")->text().toStdString(),
              "選択中のTrip ( AbCdEfGhIj ) を登録");
    EXPECT_TRUE(form.action("actTripAdd")->isEnabled());

    form.winnyGrid()->SetRow(1);
    // Name, trip, size and hash are joined by single spaces. This row has no trip but keeps the
    // separator, hence the two spaces after the name.
    EXPECT_EQ(Edt(form), "a.avi  100 " + kH1);
    EXPECT_EQ(form.action("actTripAdd")->text().toStdString(), "選択中のTripを登録");
    EXPECT_FALSE(form.action("actTripAdd")->isEnabled());

    // A blank row: three spaces.
    form.shareGrid()->SetRowCount(3);
    form.shareGrid()->SetRow(2);
    EXPECT_EQ(Edt(form), "   ");
}

// What a double click and a right click do, by the action code, on each grid.
TEST(RowClickActions, ActionTableOnBothGrids)
{
    enum Effect { None, Added, Shown, Toggled };
    // Tag 1 is the Winny grid and 2 the Share grid. Codes 1 and 3 act on the Winny grid only, code
    // 2 acts on both, and 0 and 7 do nothing.
    struct Case {
        int code;
        int tag;
        Effect effect;
    } cases[] = {
        {0, 1, None}, {1, 1, Added}, {2, 1, Shown}, {3, 1, Toggled}, {7, 1, None},
        {0, 2, None}, {1, 2, None},  {2, 2, Shown}, {3, 2, None},
    };
    for (bool right : {false, true}) {
        for (const Case& c : cases) {
            FormFixture f;  // a home of its own each time
            const std::string list = f.home.PrepareDownloadList();
            f.Start();
            WindowDriver form(f);
            f.Search(Q(ThreeWinnyOneShare()));
            (right ? form.settings->rightClickAction : form.settings->doubleClickAction) = c.code;
            // Whatever the search left in the pane goes, so text found there afterwards comes from
            // the action.
            form.postPane()->Clear();
            StringGrid* grid = c.tag == 1 ? form.winnyGrid() : form.shareGrid();
            // The handlers are called directly, so no ordinary click comes first that could select
            // another row or show posts by itself.
            if (right)
                form.window().gridMousePressed(grid, Qt::RightButton, {}, 5, 5);
            else
                form.window().gridDoubleClicked(grid);

            const std::string what = (right ? "right " : "double ") + std::to_string(c.code) +
                                     " on grid " + std::to_string(c.tag);
            // No row is picked here, so the action falls on the row the search leaves selected,
            // row 3 with kH3. All three effects are compared both ways, so an action that also
            // does another's work fails.
            EXPECT_EQ(ReadBytes(list).find(kH3) != std::string::npos, c.effect == Added) << what;
            EXPECT_EQ(!form.postPane()->Text().empty(), c.effect == Shown) << what;
            EXPECT_EQ(form.find<QFrame>("postPanel")->isHidden(), c.effect == Toggled) << what;
            if (c.effect == Shown && c.tag == 2) {
                EXPECT_NE(form.postPane()->Text().find(kS1), std::string::npos) << what;
            }
            if (c.effect == Added) {
                EXPECT_EQ(Column(form.winnyGrid(), 1)[2], "追加済") << what;
            }
        }
    }
}

TEST_F(RowClicks, LeftButtonPressDoesNoAction)
{
    form.settings->rightClickAction = 3;
    form.window().gridMousePressed(form.winnyGrid(), Qt::LeftButton, {}, 5, 5);
    EXPECT_FALSE(form.find<QFrame>("postPanel")->isHidden());
}

TEST_F(RowClicks, RightClickActsOnTheSelectedRowsNotTheRowUnderTheMouse)
{
    form.settings->rightClickAction = 2;
    form.winnyGrid()->SetRow(3);
    form.postPane()->Clear();
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::RightButton, {}, At(form.winnyGrid(), 1));
    EXPECT_EQ(form.winnyGrid()->Row(), 3);
    // Row 3 comes from post 10 and the row under the mouse from post 1, so acting on the wrong row
    // would give "1".
    EXPECT_EQ(LeftStart(form), "10");

    form.settings->rightClickAction = 1;
    // The plain click starts the selection at row 1 and the Shift click extends it to row 2. The
    // right click then lands on row 3, outside it, so kH1 and kH2 must be added and kH3 must not.
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::LeftButton, {}, At(form.winnyGrid(), 1));
    // The last argument is QTest's delay in milliseconds. It sets this click apart from the one
    // before, so that the two don't run together as a double click.
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      At(form.winnyGrid(), 2), 600);
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::RightButton, {}, At(form.winnyGrid(), 3),
                      1200);
    const std::string added = DownloadList();
    EXPECT_NE(added.find(kH1), std::string::npos);
    EXPECT_NE(added.find(kH2), std::string::npos);
    EXPECT_EQ(added.find(kH3), std::string::npos);
}

TEST_F(RowClicks, RightClickTogglesThePanelAndShowsTheGridsPosts)
{
    form.settings->rightClickAction = 3;
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::RightButton, {}, At(form.winnyGrid(), 1));
    EXPECT_TRUE(form.find<QFrame>("postPanel")->isHidden());
    // The second click has to fill the pane as well as bring the panel back. With the pane
    // emptied, "10" proves that the posts are those of the selected row 3, not of row 1 under the
    // mouse.
    form.postPane()->Clear();
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::RightButton, {}, At(form.winnyGrid(), 1),
                      600);
    EXPECT_FALSE(form.find<QFrame>("postPanel")->isHidden());
    EXPECT_EQ(LeftStart(form), "10");
}

TEST_F(RowClicks, ArrowKeysShowEachRowReached)
{
    form.winnyGrid()->SetRow(1);
    form.winnyGrid()->setFocus();
    QTest::keyClick(form.winnyGrid(), Qt::Key_Down);
    EXPECT_EQ(Edt(form), "作品 第01話.avi AbCdEfGhIj 123,456 " + kH2);
    EXPECT_EQ(LeftStart(form), "1");
    QTest::keyClick(form.winnyGrid(), Qt::Key_Down);
    EXPECT_EQ(Edt(form), "c.avi  300 " + kH3);
    EXPECT_EQ(LeftStart(form), "10");
}

TEST_F(RowClicks, ClickOnTheSelectedRowShowsItsPostsAgain)
{
    // Row 3 is already selected, so the click changes no row and the posts must come from the
    // click itself.
    form.postPane()->Clear();
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::LeftButton, {}, At(form.winnyGrid(), 3));
    EXPECT_EQ(LeftStart(form), "10");
}

TEST_F(RowClicks, ShowPostsActionStopsTheClickFromShowingPosts)
{
    form.settings->doubleClickAction = 2;
    form.postPane()->Clear();
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::LeftButton, {}, At(form.winnyGrid(), 1));
    EXPECT_EQ(Edt(form), "a.avi  100 " + kH1);
    // The click still selects row 1 and updates the summary line, but with action 2 the posts wait
    // for the double click.
    EXPECT_EQ(form.postPane()->Text(), "");
    QTest::mouseDClick(form.winnyGrid()->viewport(), Qt::LeftButton, {}, At(form.winnyGrid(), 1),
                       600);
    EXPECT_EQ(LeftStart(form), "1");
}

}  // namespace
}  // namespace tavorin::testing

namespace tavorin::testing {
namespace {

std::string ClipboardUtf8()
{
    return platform::FromCp932(platform::ClipboardTextCp932()).toStdString();
}

TEST_F(RowClicks, CtrlCCopiesTheSelectedRowsAsTheExportWritesThem)
{
    // The path is queued before the trigger because the export takes its file name from the
    // scripted dialog while it runs.
    f.dialogs.script.files.push_back(platform::QStringFromNativePath(f.home.Path("out.txt")));
    form.trigger("actExport");
    const std::string exported = ReadBytes(f.home.Path("out.txt"));
    // The inner find() gives the first line end and the outer one the second, so the cut keeps two
    // lines without a closing line end. In "A\r\nB\r\nC" the finds give 1 and 4, which leaves
    // "A\r\nB".
    const std::string firstTwo =
        exported.substr(0, exported.find("\r\n", exported.find("\r\n") + 2));

    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::LeftButton, {}, At(form.winnyGrid(), 1));
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      At(form.winnyGrid(), 2), 600);
    platform::SetClipboardText(QString());
    QTest::keyClick(form.winnyGrid(), Qt::Key_C, Qt::ControlModifier);
    // CP932 bytes as the export writes them, a line end between the lines.
    std::string expected = firstTwo;
    expected.replace(expected.find("\r\n"), 2, "\n");
    EXPECT_EQ(platform::ClipboardTextCp932(), expected);
    EXPECT_EQ(ClipboardUtf8(), "a.avi  100 " + kH1 + "\n作品 第01話.avi AbCdEfGhIj 123,456 " + kH2);

    form.gridTabs()->setCurrentWidget(form.sharePage());
    form.shareGrid()->SetRow(1);
    QTest::keyClick(form.shareGrid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardUtf8(), "d.zip  400 " + kS1);
}

// A right click while no right-click action is set: the row menu on the
// selected row, each item doing what it says.
TEST(RowMenu, EachItemOnBothGrids)
{
    enum Effect { Clip, Added, Shown };
    struct Case {
        int tag;
        const char16_t* item;
        Effect effect;
        std::string expected;  // the clipboard, or what the post pane starts with
    } cases[] = {
        {1, u"ハッシュをコピー", Clip, kH1},
        {1, u"行をコピー", Clip, "a.avi  100 " + kH1},
        {1, u"ファイル名をコピー", Clip, "a.avi"},
        {1, u"追加", Added, kH1},
        {1, u"投稿を表示", Shown, "1"},
        {2, u"ハッシュをコピー", Clip, kS1},
        {2, u"ファイル名をコピー", Clip, "d.zip"},
        {2, u"投稿を表示", Shown, "10"},
    };
    for (const Case& c : cases) {
        FormFixture f;
        const std::string list = f.home.PrepareDownloadList();
        f.Start();
        WindowDriver form(f);
        f.Search(Q(ThreeWinnyOneShare()));
        StringGrid* grid = c.tag == 1 ? form.winnyGrid() : form.shareGrid();
        form.gridTabs()->setCurrentIndex(c.tag - 1);
        grid->SetRow(1);
        form.postPane()->Clear();
        platform::SetClipboardText(QString());
        // The menu is answered from the script while the click is being handled, so the choice has
        // to be queued before it.
        f.dialogs.script.menuChoices.push_back(QString::fromUtf16(c.item));
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, At(grid, 1));

        const std::string what =
            std::to_string(c.tag) + " " + QString::fromUtf16(c.item).toStdString();
        ASSERT_FALSE(f.dialogs.script.calls.empty()) << what;
        EXPECT_EQ(f.dialogs.script.calls.back().kind.toStdString(), "Menu") << what;
        EXPECT_EQ(f.dialogs.script.calls.back().text.toStdString(),
                  c.tag == 1 ? "ハッシュをコピー|行をコピー|ファイル名をコピー|追加|投稿を表示"
                             : "ハッシュをコピー|行をコピー|ファイル名をコピー|投稿を表示")
            << what;
        // For the other effects both sides are empty strings and this line checks nothing.
        EXPECT_EQ(c.effect == Clip ? ClipboardUtf8() : std::string(),
                  c.effect == Clip ? c.expected : std::string())
            << what;
        EXPECT_EQ(ReadBytes(list).find(kH1) != std::string::npos, c.effect == Added) << what;
        if (c.effect == Shown) {
            EXPECT_EQ(LeftStart(form), c.expected) << what;
        }
    }
}

TEST_F(RowClicks, RowMenuOnlyOnARowWithoutAnAction)
{
    const auto menus = [&] {
        int n = 0;
        for (const auto& call : f.dialogs.script.calls) n += call.kind == QLatin1String("Menu");
        return n;
    };
    form.settings->rightClickAction = 2;
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::RightButton, {}, At(form.winnyGrid(), 1));
    EXPECT_EQ(menus(), 0);
    form.settings->rightClickAction = 0;
    // 200 pixels under the middle of the last row is past the rows, where no menu opens even with
    // no action set.
    const QPoint below = At(form.winnyGrid(), 3) + QPoint(0, 200);
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::RightButton, {}, below, 600);
    EXPECT_EQ(menus(), 0);
    // A row outside the selection becomes the selection first.
    form.winnyGrid()->SetRow(3);
    f.dialogs.script.menuChoices.push_back(QStringLiteral(u"ハッシュをコピー"));
    QTest::mouseClick(form.winnyGrid()->viewport(), Qt::RightButton, {}, At(form.winnyGrid(), 2),
                      1200);
    EXPECT_EQ(menus(), 1);
    // Unlike the actions, which leave the selection alone, the menu moves it from row 3 to row 2.
    // The clipboard then shows that the item worked on the new row.
    EXPECT_EQ(form.winnyGrid()->Row(), 2);
    EXPECT_EQ(ClipboardUtf8(), kH2);
}

}  // namespace
}  // namespace tavorin::testing
