// Clicks on the rows of both result grids: the selected-row line, the trip
// menu item, and the double- and right-click actions of the settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QTest>

#include "platform/RichPane.h"
#include "settings/Unit3.h"
#include "support/ResultGrids.h"

namespace tavorin::testing {
namespace {

QPoint At(const StringGrid* grid, int row)
{
    return grid->visualRect(grid->model()->index(row - 1, 0)).center();
}

std::string Edt(const TForm1& form) { return form.EdtView->text().toStdString(); }

// The number of the first post of the left pane.
std::string LeftStart(const TForm1& form)
{
    const std::string& text = form.MemoRes1->Text();
    return text.substr(0, text.find(' '));
}

class RowClicks : public ::testing::Test {
protected:
    RowClicks() : form(f.Start())
    {
        // Rows 1 and 2 come from post 1, row 3 from post 10.
        f.Search(Q(ThreeWinnyOneShare()));
    }
    void SetUp() override { ASSERT_EQ(form.Grd->RowCount(), 4); }
    std::string DownloadList() const { return ReadBytes(list); }

    FormFixture f;
    std::string list = f.home.PrepareDownloadList();
    TForm1& form;
};

TEST_F(RowClicks, SelectedRowLineAndTripMenuItem)
{
    form.Grd->SetRow(2);
    EXPECT_EQ(Edt(form), "作品 第01話.avi AbCdEfGhIj 123,456 " + kH2);
    EXPECT_EQ(form.MenuTripAdd->text().toStdString(), "選択中のTrip ( AbCdEfGhIj ) を登録");
    EXPECT_TRUE(form.MenuTripAdd->isEnabled());

    form.Grd->SetRow(1);
    EXPECT_EQ(Edt(form), "a.avi  100 " + kH1);
    EXPECT_EQ(form.MenuTripAdd->text().toStdString(), "選択中のTripを登録");
    EXPECT_FALSE(form.MenuTripAdd->isEnabled());

    // A blank row: three spaces.
    form.Grd2->SetRowCount(3);
    form.Grd2->SetRow(2);
    EXPECT_EQ(Edt(form), "   ");
}

// What a double click and a right click do, by the action code, on each grid.
TEST(RowClickActions, ActionTableOnBothGrids)
{
    enum Effect { None, Added, Shown, Toggled };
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
            FormFixture f;
            const std::string list = f.home.PrepareDownloadList();
            TForm1& form = f.Start();
            f.Search(Q(ThreeWinnyOneShare()));
            (right ? form.iniUnit3->RClick : form.iniUnit3->DClick) = c.code;
            form.MemoRes1->Clear();
            StringGrid* grid = c.tag == 1 ? form.Grd : form.Grd2;
            if (right)
                form.GrdMouseDown(grid, Qt::RightButton, {}, 5, 5);
            else
                form.GrdDblClick(grid);

            const std::string what = (right ? "right " : "double ") + std::to_string(c.code) +
                                     " on grid " + std::to_string(c.tag);
            EXPECT_EQ(ReadBytes(list).find(kH3) != std::string::npos, c.effect == Added) << what;
            EXPECT_EQ(!form.MemoRes1->Text().empty(), c.effect == Shown) << what;
            EXPECT_EQ(form.PnlBottom->isHidden(), c.effect == Toggled) << what;
            if (c.effect == Shown && c.tag == 2) {
                EXPECT_NE(form.MemoRes1->Text().find(kS1), std::string::npos) << what;
            }
            if (c.effect == Added) {
                EXPECT_EQ(Column(form.Grd, 1)[2], "追加済") << what;
            }
        }
    }
}

TEST_F(RowClicks, LeftButtonPressDoesNoAction)
{
    form.iniUnit3->RClick = 3;
    form.GrdMouseDown(form.Grd, Qt::LeftButton, {}, 5, 5);
    EXPECT_FALSE(form.PnlBottom->isHidden());
}

TEST_F(RowClicks, RightClickActsOnTheSelectedRowsNotTheRowUnderTheMouse)
{
    form.iniUnit3->RClick = 2;
    form.Grd->SetRow(3);
    form.MemoRes1->Clear();
    QTest::mouseClick(form.Grd->viewport(), Qt::RightButton, {}, At(form.Grd, 1));
    EXPECT_EQ(form.Grd->Row(), 3);
    EXPECT_EQ(LeftStart(form), "10");

    form.iniUnit3->RClick = 1;
    QTest::mouseClick(form.Grd->viewport(), Qt::LeftButton, {}, At(form.Grd, 1));
    QTest::mouseClick(form.Grd->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(form.Grd, 2),
                      600);
    QTest::mouseClick(form.Grd->viewport(), Qt::RightButton, {}, At(form.Grd, 3), 1200);
    const std::string added = DownloadList();
    EXPECT_NE(added.find(kH1), std::string::npos);
    EXPECT_NE(added.find(kH2), std::string::npos);
    EXPECT_EQ(added.find(kH3), std::string::npos);
}

TEST_F(RowClicks, RightClickTogglesThePanelAndShowsTheGridsPosts)
{
    form.iniUnit3->RClick = 3;
    QTest::mouseClick(form.Grd->viewport(), Qt::RightButton, {}, At(form.Grd, 1));
    EXPECT_TRUE(form.PnlBottom->isHidden());
    form.MemoRes1->Clear();
    QTest::mouseClick(form.Grd->viewport(), Qt::RightButton, {}, At(form.Grd, 1), 600);
    EXPECT_FALSE(form.PnlBottom->isHidden());
    EXPECT_EQ(LeftStart(form), "10");
}

TEST_F(RowClicks, ArrowKeysShowEachRowReached)
{
    form.Grd->SetRow(1);
    form.Grd->setFocus();
    QTest::keyClick(form.Grd, Qt::Key_Down);
    EXPECT_EQ(Edt(form), "作品 第01話.avi AbCdEfGhIj 123,456 " + kH2);
    EXPECT_EQ(LeftStart(form), "1");
    QTest::keyClick(form.Grd, Qt::Key_Down);
    EXPECT_EQ(Edt(form), "c.avi  300 " + kH3);
    EXPECT_EQ(LeftStart(form), "10");
}

TEST_F(RowClicks, ClickOnTheSelectedRowShowsItsPostsAgain)
{
    form.MemoRes1->Clear();
    QTest::mouseClick(form.Grd->viewport(), Qt::LeftButton, {}, At(form.Grd, 3));
    EXPECT_EQ(LeftStart(form), "10");
}

TEST_F(RowClicks, ShowPostsActionStopsTheClickFromShowingPosts)
{
    form.iniUnit3->DClick = 2;
    form.MemoRes1->Clear();
    QTest::mouseClick(form.Grd->viewport(), Qt::LeftButton, {}, At(form.Grd, 1));
    EXPECT_EQ(Edt(form), "a.avi  100 " + kH1);
    EXPECT_EQ(form.MemoRes1->Text(), "");
    QTest::mouseDClick(form.Grd->viewport(), Qt::LeftButton, {}, At(form.Grd, 1), 600);
    EXPECT_EQ(LeftStart(form), "1");
}

}  // namespace
}  // namespace tavorin::testing
