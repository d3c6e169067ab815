// Column widths from the settings, the column menu and the sort menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/RichPane.h"
#include "settings/Settings.h"
#include "support/ResultGrids.h"

namespace tavorin::testing {

namespace {

using Widths = std::vector<int>;

// Reads columns 0 to 6, so comparing the whole list also catches a neighbour that gained or lost
// pixels when one column changed.
Widths WidthsOf(const StringGrid* grid)
{
    Widths w;
    for (int i = 0; i < 7; ++i) w.push_back(grid->ColWidth(i));
    return w;
}

// Resizes the window until resultPanel has the width asked for, then lays out.
void SetMainWidth(WindowDriver& form, int width)
{
    // The panel's width follows the window's, so the window is resized by the difference: a panel
    // of 880 asked to be 914 makes the window 34 wider. The layout may answer with another width,
    // hence up to five rounds, with events processed before the panel is measured again.
    for (int i = 0; i < 5 && form.find<QFrame>("resultPanel")->width() != width; ++i) {
        form.window().resize(
            form.window().width() + width - form.find<QFrame>("resultPanel")->width(),
            form.window().height());
        QApplication::processEvents();
    }
    // ASSERT_EQ returns from this helper only, which is why the helper must be void; the calling
    // test carries on.
    ASSERT_EQ(form.find<QFrame>("resultPanel")->width(), width);
    // Called outright because the loop does nothing when the width already fits, while a test may
    // have changed a setting just before.
    form.window().layOutPanels(&form.window());
}

class Layout : public WindowTest {
protected:
    Layout() { StartAsIs(); }
    // Default member initializers run before the constructor's body, so the download list is
    // prepared before StartAsIs() although it is declared after it.
    std::string list = f.home.PrepareDownloadList();
};

TEST_F(Layout, DefaultWidthsInA914PixelPanel)
{
    SetMainWidth(form, 914);
    // Both lists add up to 864, 50 short of the panel. The file name column takes what the others
    // leave: 343 beside a comment column of 100 and a hash column of 220, 363 beside a hidden
    // comment column and a hash column of 300.
    EXPECT_EQ(WidthsOf(form.winnyGrid()), (Widths{34, 100, 343, 89, 78, 220, 0}));
    EXPECT_EQ(WidthsOf(form.shareGrid()), (Widths{34, 0, 363, 89, 78, 300, 0}));
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(form.columnAction(i)->isChecked()) << i;
    EXPECT_EQ(form.answerPane()->width(), form.find<QFrame>("toolPanel")->width() / 2);
    // Worked out from the widths the widgets really have, so that the platform's font and style do
    // not matter.
    EXPECT_EQ(form.find<QPushButton>("closeButton")->x(),
              form.find<QFrame>("filterStrip")->width() -
                  form.find<QPushButton>("closeButton")->width() - 30);
    EXPECT_EQ(form.find<QPushButton>("netCloseButton")->x(),
              form.find<QPushButton>("closeButton")->x());
    EXPECT_EQ(form.find<QLineEdit>("rowSummary")->width(),
              form.find<QFrame>("filterStrip")->width() - 5);
}

TEST_F(Layout, UntickingAndTickingAColumn)
{
    SetMainWidth(form, 914);
    form.columnAction(1)->trigger();  // "コメント" off
    EXPECT_EQ(form.settings->gridWidth(1), 0);
    EXPECT_FALSE(form.columnAction(1)->isChecked());
    // The 100 pixels of the hidden comment column go to the file name, 343 to 443, so the total
    // stays 864.
    EXPECT_EQ(WidthsOf(form.winnyGrid()), (Widths{34, 0, 443, 89, 78, 220, 0}));
    form.columnAction(1)->trigger();  // on again: the menu's width, not the default
    EXPECT_EQ(form.settings->gridWidth(1), 20);
    // The 20 pixels that come back are taken from the file name again, 443 to 423.
    EXPECT_EQ(WidthsOf(form.winnyGrid()), (Widths{34, 20, 423, 89, 78, 220, 0}));

    form.columnAction(5)->trigger();  // "ハッシュ" off: shareGrid keeps its hash column
    // The hash column's 220 pixels go to the file name, 423 to 643.
    EXPECT_EQ(WidthsOf(form.winnyGrid()), (Widths{34, 20, 643, 89, 78, 0, 0}));
    EXPECT_EQ(WidthsOf(form.shareGrid()), (Widths{34, 0, 363, 89, 78, 300, 0}));
    form.columnAction(5)->trigger();
    // This looks at the stored setting, not at the column's width on screen.
    EXPECT_EQ(form.settings->gridWidth(5), 240);

    form.columnAction(3)->trigger();  // "Trip" off hides it in both grids
    // Unlike the hash item above, this one reaches shareGrid too.
    EXPECT_EQ(form.winnyGrid()->ColWidth(3), 0);
    EXPECT_EQ(form.shareGrid()->ColWidth(3), 0);
}

TEST_F(Layout, FixedFileNameWidthAndANarrowWindow)
{
    // A value above 0 fixes the width of this column; 0, set further down, lets it take what the
    // others leave.
    form.settings->gridWidth(2) = 200;
    SetMainWidth(form, 914);
    // The columns now add up to 721, and the 143 pixels left over stay unused rather than widening
    // another column. shareGrid does not follow this setting and keeps its 363.
    EXPECT_EQ(WidthsOf(form.winnyGrid()), (Widths{34, 100, 200, 89, 78, 220, 0}));
    EXPECT_EQ(WidthsOf(form.shareGrid()), (Widths{34, 0, 363, 89, 78, 300, 0}));

    // Columns wider than the panel: the file name column hides, never negative.
    form.settings->gridWidth(2) = 0;
    // A hash column of 2000 exceeds the 914-pixel panel by itself, so what is left for the file
    // name is below zero and its width has to stop at 0.
    form.settings->gridWidth(5) = 2000;
    // The window keeps its size here, so no resize would bring the new settings into the grid.
    form.window().layOutPanels(&form.window());
    EXPECT_EQ(form.winnyGrid()->ColWidth(2), 0);
    EXPECT_TRUE(form.columnAction(2)->isEnabled() == false);
}

TEST_F(Layout, NothingChangesWhileUpdating)
{
    SetMainWidth(form, 914);
    form.updating() = true;
    // Had a layout run, this would show as 77 in column 0, and the wider window as a file name
    // column above 343.
    form.settings->gridWidth(0) = 77;
    form.window().resize(form.window().width() + 100, form.window().height());
    // Delivers the resize while the flag is still set, so that both the events it causes and the
    // direct call after them are covered.
    QApplication::processEvents();
    form.window().layOutPanels(&form.window());
    form.updating() = false;
    EXPECT_EQ(form.winnyGrid()->ColWidth(0), 34);
    EXPECT_EQ(form.winnyGrid()->ColWidth(2), 343);
}

// Fills winnyGrid with rows of (comment, file name, trip, hash).
void FillGrid(StringGrid* grid, const std::vector<Strings>& rows)
{
    // Row 0 is the header, so the count is one more than the data rows. The cells go straight into
    // the grid without a search behind them; column 4 is left alone.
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
    // The second round is the telling one: b.avi has the lower case trip and comes first, so a
    // comparison by bytes would put the upper case one, h4, ahead of h2. In the first round both
    // ways of comparing give the same order.
    for (bool upperFirst : {true, false}) {
        const std::string upper = "ABCDEFGHIJ", lower = "abcdefghij";
        FillGrid(form.winnyGrid(), {{"", "z.avi", "zzzzzzzzzz", "h1"},
                                    {"重複", "b.avi", upperFirst ? upper : lower, "h2"},
                                    {"", "c.avi", "", "h3"},
                                    {"追加済", "a.avi", upperFirst ? lower : upper, "h4"}});
        form.sortAction(3)->trigger();  // "Trip"
        // Equal keys keep their order, whichever case comes first.
        EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{"h3", "h2", "h4", "h1"})) << upperFirst;
        // The other columns are read too, to see that rows moved as a whole: h3 brought c.avi
        // along, h2 its b.avi and its comment.
        EXPECT_EQ(Column(form.winnyGrid(), 1), (Strings{"", "重複", "追加済", ""}));
        EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"c.avi", "b.avi", "a.avi", "z.avi"}));
    }
}

TEST_F(Layout, SortIsByTextAndTheHashItemSortsToo)
{
    FillGrid(form.winnyGrid(), {{"", "99.000", "", "ff"},
                                {"", "123.456.789", "", "0a"},
                                {"", "日本", "", "B1"},
                                {"", "Apple", "", "b0"}});
    form.sortAction(2)->trigger();  // file name
    // As numbers 99.000 would come before 123.456.789; as text the 1 sorts before the 9.
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"123.456.789", "99.000", "Apple", "日本"}));
    form.trigger("actSortHash");
    // b0 ahead of B1 shows that case is ignored here as well, since B comes before b by bytes.
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{"0a", "b0", "B1", "ff"}));

    // A grid showing only its blank row stays as it is.
    form.winnyGrid()->SetRowCount(2);
    form.winnyGrid()->ClearRow(1);
    form.sortAction(0)->trigger();
    EXPECT_EQ(form.winnyGrid()->RowCount(), 2);
}

TEST_F(Layout, FilterAfterASortBringsBackTheSearchOrder)
{
    f.Search(Q(Header(1) + "b.avi 1 " + kH1 + "\nc.avi 2 " + kH2 + "\na.avi 3 " + kH3 + "\n"));
    form.sortAction(2)->trigger();
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"a.avi", "b.avi", "c.avi"}));
    EXPECT_EQ(form.resultLines().size(), 3u);
    // The sort moved rows in the grid, but the result lines are still there and the rows are built
    // from them again: b, c, a is an order the sorted grid could no longer tell.
    form.pressFilter();
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"b.avi", "c.avi", "a.avi"}));
}

// A click on a header sorts by its column and a second one reverses, shown
// by the indicator and the ソート menu; a filter's rebuild keeps that order
// only while the switch says so.
TEST_F(Layout, HeaderClicksSortAndReverseAndTheSwitchKeepsTheOrder)
{
    f.Search(Q(Header(1) + "b.avi 1 " + kH1 + "\nc.avi 2 " + kH2 + "\na.avi 3 " + kH3 + "\n"));
    QHeaderView* header = form.winnyGrid()->horizontalHeader();
    // The section's position is counted in the viewport, so the click goes there and not to the
    // header itself. The middle of the section keeps it clear of the borders, where a press takes
    // hold of the column's width.
    auto click = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    // Fixed to column 2, so the checks for column 5 further down are written out.
    auto expectIndicator = [&](Qt::SortOrder order) {
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), 2);
        EXPECT_EQ(header->sortIndicatorOrder(), order);
        EXPECT_TRUE(form.sortAction(2)->isChecked());
    };
    const Strings searchOrder{"b.avi", "c.avi", "a.avi"};
    const Strings up{"a.avi", "b.avi", "c.avi"};
    const Strings down{"c.avi", "b.avi", "a.avi"};

    click(2);
    EXPECT_EQ(Column(form.winnyGrid(), 2), up);
    expectIndicator(Qt::AscendingOrder);
    click(2);
    EXPECT_EQ(Column(form.winnyGrid(), 2), down);
    expectIndicator(Qt::DescendingOrder);
    form.pressFilter();
    // keepSortAfterFilter has not been switched on yet, so the rebuild drops the order and the
    // indicator with it.
    EXPECT_EQ(Column(form.winnyGrid(), 2), searchOrder);
    EXPECT_FALSE(header->isSortIndicatorShown());

    form.settings->keepSortAfterFilter = true;
    // The last filter left no sort in force, so the first click sorts ascending again and the
    // second reverses. Descending is the better order to test: a rebuild that merely sorted afresh
    // would come out ascending.
    click(2);
    click(2);
    form.pressFilter();
    EXPECT_EQ(Column(form.winnyGrid(), 2), down);
    expectIndicator(Qt::DescendingOrder);
    // Another column starts ascending.
    click(5);
    // The rows stood as c, b, a with kH2, kH1, kH3, so this order needs a new ascending sort.
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1, kH2, kH3}));
    EXPECT_EQ(header->sortIndicatorSection(), 5);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The ソート menu sorts as it always did, without an indicator.
    form.trigger("actSort3");
    EXPECT_EQ(Column(form.winnyGrid(), 2), up);
    EXPECT_FALSE(header->isSortIndicatorShown());
}

// The selected line stays selected wherever a header click moves it, so the
// row shown as selected and the post beside it stay one line.
TEST_F(Layout, AHeaderClickKeepsTheSelectedLineSelected)
{
    f.Search(Q(Header(1) + "b.avi 1 " + kH1 + "\nc.avi 2 " + kH2 + "\na.avi 3 " + kH3 + "\n"));
    StringGrid& grid = *form.winnyGrid();
    // Rows count from 1 below the header, and the search order is b, c, a.
    grid.SetRow(3);  // a.avi
    QHeaderView* header = grid.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(Column(&grid, 2), (Strings{"a.avi", "b.avi", "c.avi"}));
    // The row number shows that the selection moved and the cell that it is still on a.avi; left
    // in place at 3 it would now be on c.avi.
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Cell(2, grid.Row()), "a.avi");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Descending puts a.avi last, so the selection travels back to 3.
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Cell(2, grid.Row()), "a.avi");
}

}  // namespace
}  // namespace tavorin::testing
