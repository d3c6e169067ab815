// Column widths from the settings, the column menu and the sort menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "platform/RichPane.h"
#include "settings/Unit3.h"
#include "support/ResultGrids.h"

namespace tavorin::testing {
namespace {

using Widths = std::vector<int>;

Widths WidthsOf(const StringGrid* grid)
{
    Widths w;
    for (int i = 0; i < 7; ++i) w.push_back(grid->ColWidth(i));
    return w;
}

// Resizes the window until PnlMain has the width asked for, then lays out.
void SetMainWidth(TForm1& form, int width)
{
    for (int i = 0; i < 5 && form.PnlMain->width() != width; ++i) {
        form.resize(form.width() + width - form.PnlMain->width(), form.height());
        QApplication::processEvents();
    }
    ASSERT_EQ(form.PnlMain->width(), width);
    form.FormResize(&form);
}

class Layout : public ::testing::Test {
protected:
    Layout() : form(f.Start()) {}
    FormFixture f;
    std::string list = f.home.PrepareDownloadList();
    TForm1& form;
};

TEST_F(Layout, DefaultWidthsInA914PixelPanel)
{
    SetMainWidth(form, 914);
    EXPECT_EQ(WidthsOf(form.Grd), (Widths{34, 100, 343, 89, 78, 220, 0}));
    EXPECT_EQ(WidthsOf(form.Grd2), (Widths{34, 0, 363, 89, 78, 300, 0}));
    for (QAction* item : form.View)
        EXPECT_TRUE(item->isChecked()) << item->objectName().toStdString();
    EXPECT_EQ(form.MemoRes2->width(), form.PnlTopTop->width() / 2);
    EXPECT_EQ(form.BtnClose->x(), form.PnlTop->width() - form.BtnClose->width() - 30);
    EXPECT_EQ(form.BtnClose2->x(), form.BtnClose->x());
    EXPECT_EQ(form.EdtView->width(), form.PnlTop->width() - 5);
}

TEST_F(Layout, UntickingAndTickingAColumn)
{
    SetMainWidth(form, 914);
    form.View[1]->trigger();  // "コメント" off
    EXPECT_EQ(form.iniUnit3->GridWidth1, 0);
    EXPECT_FALSE(form.View[1]->isChecked());
    EXPECT_EQ(WidthsOf(form.Grd), (Widths{34, 0, 443, 89, 78, 220, 0}));
    form.View[1]->trigger();  // on again: the menu's width, not the default
    EXPECT_EQ(form.iniUnit3->GridWidth1, 20);
    EXPECT_EQ(WidthsOf(form.Grd), (Widths{34, 20, 423, 89, 78, 220, 0}));

    form.View[5]->trigger();  // "ハッシュ" off: Grd2 keeps its hash column
    EXPECT_EQ(WidthsOf(form.Grd), (Widths{34, 20, 643, 89, 78, 0, 0}));
    EXPECT_EQ(WidthsOf(form.Grd2), (Widths{34, 0, 363, 89, 78, 300, 0}));
    form.View[5]->trigger();
    EXPECT_EQ(form.iniUnit3->GridWidth5, 240);

    form.View[3]->trigger();  // "Trip" off hides it in both grids
    EXPECT_EQ(form.Grd->ColWidth(3), 0);
    EXPECT_EQ(form.Grd2->ColWidth(3), 0);
}

TEST_F(Layout, FixedFileNameWidthAndANarrowWindow)
{
    form.iniUnit3->GridWidth2 = 200;
    SetMainWidth(form, 914);
    EXPECT_EQ(WidthsOf(form.Grd), (Widths{34, 100, 200, 89, 78, 220, 0}));
    EXPECT_EQ(WidthsOf(form.Grd2), (Widths{34, 0, 363, 89, 78, 300, 0}));

    // Columns wider than the panel: the file name column hides, never negative.
    form.iniUnit3->GridWidth2 = 0;
    form.iniUnit3->GridWidth5 = 2000;
    form.FormResize(&form);
    EXPECT_EQ(form.Grd->ColWidth(2), 0);
    EXPECT_TRUE(form.View[2]->isEnabled() == false);
}

TEST_F(Layout, NothingChangesWhileUpdating)
{
    SetMainWidth(form, 914);
    form.Updating = true;
    form.iniUnit3->GridWidth0 = 77;
    form.resize(form.width() + 100, form.height());
    QApplication::processEvents();
    form.FormResize(&form);
    form.Updating = false;
    EXPECT_EQ(form.Grd->ColWidth(0), 34);
    EXPECT_EQ(form.Grd->ColWidth(2), 343);
}

// Fills Grd with rows of (comment, file name, trip, hash).
void FillGrid(StringGrid* grid, const std::vector<Strings>& rows)
{
    grid->SetRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        grid->SetCell(0, row, "001");
        grid->SetCell(1, row, Cp(rows[r][0].c_str()));
        grid->SetCell(2, row, Cp(rows[r][1].c_str()));
        grid->SetCell(3, row, Cp(rows[r][2].c_str()));
        grid->SetCell(5, row, Cp(rows[r][3].c_str()));
    }
}

TEST_F(Layout, SortByTripEmptyFirstLetterCaseIgnoredRowsWhole)
{
    for (bool upperFirst : {true, false}) {
        const std::string upper = "ABCDEFGHIJ", lower = "abcdefghij";
        FillGrid(form.Grd, {{"", "z.avi", "zzzzzzzzzz", "h1"},
                            {"重複", "b.avi", upperFirst ? upper : lower, "h2"},
                            {"", "c.avi", "", "h3"},
                            {"追加済", "a.avi", upperFirst ? lower : upper, "h4"}});
        form.MenuSort[3]->trigger();  // "Trip"
        // Equal keys keep their order, whichever case comes first.
        EXPECT_EQ(Column(form.Grd, 5), (Strings{"h3", "h2", "h4", "h1"})) << upperFirst;
        EXPECT_EQ(Column(form.Grd, 1), (Strings{"", "重複", "追加済", ""}));
        EXPECT_EQ(Column(form.Grd, 2), (Strings{"c.avi", "b.avi", "a.avi", "z.avi"}));
    }
}

TEST_F(Layout, SortIsByTextAndTheHashItemSortsToo)
{
    FillGrid(form.Grd, {{"", "99.000", "", "ff"},
                        {"", "123.456.789", "", "0a"},
                        {"", "日本", "", "B1"},
                        {"", "Apple", "", "b0"}});
    form.MenuSort[2]->trigger();  // file name
    EXPECT_EQ(Column(form.Grd, 2), (Strings{"123.456.789", "99.000", "Apple", "日本"}));
    form.N8->trigger();
    EXPECT_EQ(Column(form.Grd, 5), (Strings{"0a", "b0", "B1", "ff"}));

    // A grid showing only its blank row stays as it is.
    form.Grd->SetRowCount(2);
    form.Grd->ClearRow(1);
    form.MenuSort[0]->trigger();
    EXPECT_EQ(form.Grd->RowCount(), 2);
}

TEST_F(Layout, FilterAfterASortBringsBackTheSearchOrder)
{
    f.Search(Q(Header(1) + "b.avi 1 " + kH1 + "\nc.avi 2 " + kH2 + "\na.avi 3 " + kH3 + "\n"));
    form.MenuSort[2]->trigger();
    EXPECT_EQ(Column(form.Grd, 2), (Strings{"a.avi", "b.avi", "c.avi"}));
    EXPECT_EQ(form.ResultList.size(), 3u);
    form.BtnKensaku->click();
    EXPECT_EQ(Column(form.Grd, 2), (Strings{"b.avi", "c.avi", "a.avi"}));
}

}  // namespace
}  // namespace tavorin::testing
