/*
 * Checks a grid addressed by column and row, where row 0 is the header and data starts at row 1,
 * while the Qt model beneath it counts data rows from 0. GridTest sends mouse and key events to a
 * shown grid and logs its callbacks. The other tests cover cells, the optional note column,
 * reordering and rows read on demand from a RowSource. Those that change the model heavily attach
 * Qt's model tester in fatal mode, which ends the program when a change breaks the model's rules.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QColor>
#include <QHeaderView>
#include <QTest>
#include <string>
#include <vector>

#include "platform/StringGrid.h"

namespace tavorin::platform {
namespace {

// "レス" and "ﾊｯｼｭ" in CP932.
const std::string kResCp932 = "\x83\x8c\x83\x58";
const std::string kHashCp932 = "\xca\xaf\xbc\xad";

// A shown grid of 7 columns and 8 data rows whose row r holds "r" in column 0,
// with every event of the form code written into a log.
class GridTest : public ::testing::Test {
protected:
    GridTest() : grid(7)
    {
        grid.resize(500, 300);
        grid.SetRowCount(9);
        // Starts at 1 because row 0 is the header.
        for (int r = 1; r < 9; ++r) grid.SetCell(0, r, std::to_string(r));
        grid.OnClick = [this](StringGrid* g) {
            log.push_back("click " + std::to_string(g->Row()));
        };
        grid.OnDblClick = [this](StringGrid* g) {
            log.push_back("dbl " + std::to_string(g->Row()));
        };
        grid.OnMouseDown = [this](StringGrid*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
            log.push_back(b == Qt::RightButton ? "down right" : "down left");
        };
        grid.show();
    }

    // Grid row r is model row r - 1. The point is in viewport coordinates, which is why the mouse
    // events are sent to grid.viewport() and not to the grid.
    QPoint At(int row) const { return grid.visualRect(grid.model()->index(row - 1, 0)).center(); }

    StringGrid grid;
    // Holds the events in order of arrival. Tests compare the whole list, so a surplus or
    // misplaced event fails as well as a missing one.
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(GridTest, LeftClickRaisesClickOnReleaseAlsoOnTheSelectedRow)
{
    // The press already selects row 3, but OnClick waits for the release.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, At(3));
    EXPECT_EQ(log, (Log{"down left"}));
    EXPECT_EQ(grid.Row(), 3);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, At(3));
    // Row 3 is selected by now, so this click shows that no change of row is needed. The 600 ms
    // delay keeps it from counting as the second half of a double-click.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, At(3), 600);
    EXPECT_EQ(log, (Log{"down left", "click 3", "down left", "click 3"}));
}

TEST_F(GridTest, ClickBesideTheRowsChangesNothing)
{
    grid.SetRowCount(3);
    log.clear();
    // Two data rows of 15 pixels are left, so y = 250 lies far below them. The press is still
    // reported, but there is neither a click nor a new selection.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, 250));
    EXPECT_EQ(log, (Log{"down left"}));
    EXPECT_EQ(grid.Row(), 1);
}

TEST_F(GridTest, RightPressKeepsTheSelection)
{
    grid.SetRow(2);
    // SetRow raised a click of its own, which is not what this test looks at.
    log.clear();
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, At(5));
    EXPECT_EQ(log, (Log{"down right"}));
    // A handler for the right button therefore finds the row that was selected before the press,
    // not row 5 under the mouse.
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Selection().top, 2);
    EXPECT_EQ(grid.Selection().bottom, 2);
}

TEST_F(GridTest, DoubleClickRaisesClickForTheFirstClickThenDblClick)
{
    // What a window system delivers: press, release, double-click, release.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, At(4));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, At(4));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, At(4));
    // The second press arrives as a double-click event, which raises OnDblClick before
    // OnMouseDown. Its release must not add another "click 4".
    EXPECT_EQ(log, (Log{"down left", "click 4", "dbl 4", "down left"}));
}

TEST_F(GridTest, KeyboardMoveRaisesClickOnlyWhenTheRowChanges)
{
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);  // already at the top
    QTest::keyClick(&grid, Qt::Key_Left);
    QTest::keyClick(&grid, Qt::Key_A);  // typing does not jump to rows
    // Five keys, two changes of row: Down to 2 and the first Up to 1. The second Up, Left and A
    // leave the row alone and so stay out of the log.
    EXPECT_EQ(log, (Log{"click 2", "click 1"}));
}

TEST_F(GridTest, SetRowRaisesClickBeforeReturningAndOnlyForAnotherRow)
{
    bool inside = false;
    // Replaces the fixture's handler with one that notes whether it ran while inside was set. A
    // click delivered later from the event loop would lack the suffix.
    grid.OnClick = [&](StringGrid* g) {
        log.push_back("click " + std::to_string(g->Row()) + (inside ? " inside" : ""));
    };
    inside = true;
    grid.SetRow(6);
    // The row is already 6, so this call must add nothing to the log.
    grid.SetRow(6);
    inside = false;
    EXPECT_EQ(log, (Log{"click 6 inside"}));
    EXPECT_EQ(grid.Selection().top, 6);
    EXPECT_EQ(grid.Selection().bottom, 6);
}

TEST_F(GridTest, CellsAndRowCountNeverRaiseClick)
{
    grid.SetRow(8);
    log.clear();
    grid.SetCell(2, 8, "x");
    grid.ClearRow(8);
    grid.SetRowCount(20);
    EXPECT_EQ(grid.Row(), 8);
    grid.SetRowCount(5);  // the selected row goes, the last row is selected
    EXPECT_EQ(grid.Row(), 4);
    grid.PermuteDataRows({4, 3, 2, 1});
    {
        // Shrinking to one data row clamps the selection to row 1 even though the count grows to
        // 100 within the same scope. The earlier row does not come back.
        StringGrid::UpdateScope update(&grid);
        grid.SetRowCount(2);
        grid.SetRowCount(100);
    }
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(GridTest, ShiftClickSelectsTheRangeBetween)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, At(5));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(2), 600);
    // The click at row 5 sets the anchor and the shift-click at row 2 extends upwards, yet top is
    // still the smaller number. Whole rows are selected, so the columns run from 0 to 6.
    StringGrid::Rect sel = grid.Selection();
    EXPECT_EQ(sel.top, 2);
    EXPECT_EQ(sel.bottom, 5);
    EXPECT_EQ(sel.left, 0);
    EXPECT_EQ(sel.right, 6);
    // A plain click starts again.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, At(7), 1200);
    sel = grid.Selection();
    EXPECT_EQ(sel.top, 7);
    EXPECT_EQ(sel.bottom, 7);
}

TEST(StringGrid, CellsByColumnAndRowWithTheHeaderAsRowZero)
{
    StringGrid grid(7);
    // A new grid has the header and one blank data row, so RowCount() is 2 while the model further
    // down reports 1.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 7);
    grid.SetCell(0, 0, kResCp932);
    grid.SetCell(5, 0, kHashCp932);
    EXPECT_EQ(grid.Cell(0, 0), kResCp932);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("レス"));
    EXPECT_EQ(grid.model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("ﾊｯｼｭ"));
    EXPECT_EQ(grid.model()->rowCount(), 1);

    grid.SetRowCount(4);
    EXPECT_EQ(grid.RowCount(), 4);
    grid.SetRowCells(2, {"001", "", kResCp932, "trip", "1.2", "H", "cap.TXT"});
    EXPECT_EQ(grid.Cell(2, 2), kResCp932);
    // The argument order differs: grid cells are named column first, model indexes row first. Grid
    // column 2, row 2 is therefore index(1, 2).
    const QModelIndex cell = grid.model()->index(1, 2);
    EXPECT_EQ(grid.model()->data(cell).toString(), QStringLiteral("レス"));
    // The text is offered for display only; asking for an editable value gives nothing.
    EXPECT_FALSE(grid.model()->data(cell, Qt::EditRole).isValid());
    EXPECT_FALSE(grid.model()->flags(cell) & Qt::ItemIsEditable);
    // Writing fewer cells keeps the rest of the row.
    grid.SetRowCells(2, {"002", "c"});
    EXPECT_EQ(grid.RowCells(2),
              (std::vector<std::string>{"002", "c", kResCp932, "trip", "1.2", "H", "cap.TXT"}));
    // Outside the grid: empty, and writes go nowhere.
    EXPECT_EQ(grid.Cell(7, 2), "");
    // Four rows are numbered 0 to 3, so row 4 is the first one outside.
    EXPECT_EQ(grid.Cell(0, 4), "");
    // Writing to a row that does not exist must not make the grid grow.
    grid.SetCell(0, 9, "x");
    EXPECT_EQ(grid.RowCount(), 4);

    grid.ClearRow(2);
    EXPECT_EQ(grid.RowCells(2), std::vector<std::string>(7));
    grid.SetRowCount(1);  // never fewer than one data row
    EXPECT_EQ(grid.RowCount(), 2);
}

TEST(StringGrid, PermuteMovesWholeRows)
{
    StringGrid grid(3);
    grid.SetRowCount(4);
    // Two of three cells are given, so the third stays empty and shows up as "" below.
    for (int r = 1; r < 4; ++r) grid.SetRowCells(r, {std::to_string(r), "a" + std::to_string(r)});
    // Position i of the list names the old row that moves to grid row i + 1, counting from 1 and
    // leaving out the header. {3, 1, 2} puts old row 3 first, followed by old rows 1 and 2.
    grid.PermuteDataRows({3, 1, 2});
    EXPECT_EQ(grid.RowCells(1), (std::vector<std::string>{"3", "a3", ""}));
    EXPECT_EQ(grid.RowCells(2), (std::vector<std::string>{"1", "a1", ""}));
    EXPECT_EQ(grid.RowCells(3), (std::vector<std::string>{"2", "a2", ""}));
}

TEST(StringGrid, NoteColumnComesAndGoesAndMovesWithItsRows)
{
    StringGrid grid(3);
    // Created before the changes so that it can follow the signals of each one.
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.SetRowCount(4);
    for (int r = 1; r < 4; ++r) grid.SetRowCells(r, {std::to_string(r), "a", "b"});
    // Without a note column there is no index to give, hence -1.
    EXPECT_EQ(grid.NoteCol(), -1);
    grid.SetNote(1, "x", "");  // no note column: goes nowhere
    EXPECT_EQ(grid.RowCells(1).size(), 3u);

    const std::string kNote = "\x92\x8d\x88\xd3";  // 注意
    grid.SetNoteColumn(true, kNote);
    // The note column comes after the grid's own columns, so with three of them it has index 3.
    ASSERT_EQ(grid.NoteCol(), 3);
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("注意"));
    EXPECT_TRUE(grid.isColumnHidden(3));  // until it is given a width
    grid.SetColWidth(3, 80);
    EXPECT_FALSE(grid.isColumnHidden(3));
    // The selected row stays selected across the new column too.
    EXPECT_TRUE(grid.selectionModel()->isSelected(grid.model()->index(0, 3)));

    // ※ marks an alert: the glass shows a warning sign, in the alert colour.
    grid.SetNote(1, "\x81\xa6\x8b\x55(2)", "0012: \x8b\x55");  // ※偽(2), tip "0012: 偽"
    grid.SetCell(3, 3, "memo");
    const QModelIndex note = grid.model()->index(0, 3);
    // Only the displayed text gets the warning sign. Cell() further down still returns the ※ bytes
    // as they were stored.
    EXPECT_EQ(grid.model()->data(note).toString(), QString::fromUtf8("⚠偽(2)"));
    EXPECT_EQ(grid.model()->data(note, Qt::ToolTipRole).toString(), QString::fromUtf8("0012: 偽"));
    EXPECT_FALSE(grid.model()->data(note, Qt::ForegroundRole).isValid());
    // Until a colour is set, even an alert has none. Afterwards it applies to notes carrying the
    // mark, so "memo" in row 3 keeps the default.
    grid.SetNoteAlertColor(Qt::red);
    EXPECT_EQ(grid.model()->data(note, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(grid.model()->data(grid.model()->index(2, 3), Qt::ForegroundRole).isValid());

    // Old row 3 brings "memo" to row 1, old row 1 brings its alert and tip to row 2, and old row 2
    // arrives in row 3 with no note.
    grid.PermuteDataRows({3, 1, 2});
    EXPECT_EQ(grid.RowCells(1), (std::vector<std::string>{"3", "a", "b", "memo"}));
    EXPECT_EQ(grid.Cell(3, 2), "\x81\xa6\x8b\x55(2)");
    EXPECT_EQ(grid.NoteTip(2), "0012: \x8b\x55");
    EXPECT_EQ(grid.Cell(3, 3), "");

    // Clearing a row takes the note and its tip along with the ordinary cells.
    grid.ClearRow(2);
    EXPECT_EQ(grid.Cell(3, 2), "");
    EXPECT_EQ(grid.NoteTip(2), "");
    grid.SetRowCount(2);
    grid.SetRowCount(4);  // rows added later carry no stale note
    EXPECT_EQ(grid.Cell(3, 3), "");

    // Removing the column discards its notes: column 3 is outside the grid again, and row 1 loses
    // "memo" but keeps its three cells.
    grid.SetNoteColumn(false, {});
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.Cell(3, 1), "");
    EXPECT_EQ(grid.RowCells(1), (std::vector<std::string>{"3", "a", "b"}));
}

TEST(StringGrid, NotesHandedOverWholeReplaceTheColumn)
{
    StringGrid grid(2);
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.SetRowCount(4);
    for (int r = 1; r < 4; ++r) grid.SetRowCells(r, {std::to_string(r), "a"});
    grid.SetNotes({{"lost", ""}});  // no note column: goes nowhere
    grid.SetNoteColumn(true, "N");
    // The notes handed over before the column existed were dropped, not saved up for it.
    EXPECT_EQ(grid.Cell(2, 1), "");

    // Gives row 3 a note and a tip, both of which the shorter list below has to erase.
    grid.SetNote(3, "old", "old tip");
    // Fewer notes than rows: the rest are empty, the old one included.
    grid.SetNotes({{"n1", "t1"}, {"n2", ""}});
    EXPECT_EQ(grid.RowCells(1), (std::vector<std::string>{"1", "a", "n1"}));
    EXPECT_EQ(grid.NoteTip(1), "t1");
    EXPECT_EQ(grid.Cell(2, 2), "n2");
    EXPECT_EQ(grid.Cell(2, 3), "");
    EXPECT_EQ(grid.NoteTip(3), "");
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 2), Qt::ToolTipRole).toString(),
              QStringLiteral("t1"));
    // Old row 2 moves to the top, the row without a note to the middle, and old row 1 with "n1"
    // and its tip to the bottom.
    grid.PermuteDataRows({2, 3, 1});
    EXPECT_EQ(grid.Cell(2, 1), "n2");
    EXPECT_EQ(grid.Cell(2, 3), "n1");
    EXPECT_EQ(grid.NoteTip(3), "t1");
}

TEST(StringGrid, FixedRowsHiddenRowHeaderAndColumnsHiddenByZeroWidth)
{
    StringGrid grid(7);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.rowHeight(0), 15);
    EXPECT_EQ(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.font().pixelSize(), 12);

    // Zero and negative widths both hide a column, and ColWidth() then reports 0 for the zero case
    // checked below. A positive width shows the column again at exactly that size.
    grid.SetColWidth(6, 0);
    grid.SetColWidth(5, -1);
    grid.SetColWidth(2, 120);
    EXPECT_TRUE(grid.isColumnHidden(6));
    EXPECT_TRUE(grid.isColumnHidden(5));
    EXPECT_EQ(grid.columnWidth(2), 120);
    EXPECT_EQ(grid.ColWidth(6), 0);
    grid.SetColWidth(6, 40);
    EXPECT_FALSE(grid.isColumnHidden(6));
    EXPECT_EQ(grid.ColWidth(6), 40);
}

TEST(StringGrid, ModelKeepsQtsRulesThroughEveryChange)
{
    StringGrid grid(7);
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.SetRowCount(50);
    for (int r = 1; r < 50; ++r) grid.SetRowCells(r, {std::to_string(r), "", "f", "", "", "H"});
    grid.SetCell(1, 0, "c");
    grid.ClearRow(3);
    grid.SetRowCount(10);
    std::vector<int> order;
    // Names each of the nine data rows once, from last to first, which makes a complete
    // permutation.
    for (int r = 9; r >= 1; --r) order.push_back(r);
    grid.PermuteDataRows(order);
    {
        StringGrid::UpdateScope update(&grid);
        grid.SetRowCount(2);
        grid.SetRowCount(1000);
        // This row exists only since the growth just above, so the write must see the new size
        // while the scope is still open. Row 999 is the last of 1000, and the model counts 999
        // rows without the header.
        grid.SetCell(0, 999, "x");
    }
    EXPECT_EQ(grid.model()->rowCount(), 999);
    EXPECT_EQ(grid.Cell(0, 999), "x");
}

// Records of comma-separated cells, counting the reads.
class Records : public RowSource {
public:
    explicit Records(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    // Writes at most max views and returns how many were written. The views point into lines_
    // without copying, so they hold only as long as that string is unchanged. An index out of
    // range throws from at().
    int CellsOf(std::uint32_t index, std::string_view* cells, int max) const override
    {
        ++reads;
        std::string_view rest = lines_.at(index);
        int n = 0;
        while (n < max) {
            // Without another comma find() gives npos, substr() takes the whole rest and the loop
            // ends: "c,3" yields "c" and "3" and returns 2. An empty record still counts as one
            // empty cell if max is above zero.
            const std::size_t comma = rest.find(',');
            cells[n++] = rest.substr(0, comma);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        return n;
    }
    // Mutable because CellsOf is const. A test sets it to zero to prove that later access does not
    // touch the records.
    mutable int reads = 0;

private:
    std::vector<std::string> lines_;
};

std::vector<std::string> Column0(const StringGrid& grid)
{
    std::vector<std::string> cells;
    // Copies each cell into a string of its own, so the result can still be compared after the
    // grid has changed.
    for (int r = 1; r < grid.RowCount(); ++r) cells.emplace_back(grid.Cell(0, r));
    return cells;
}

TEST(StringGrid, RowsByReferenceBehaveAsRowsOfTheirOwn)
{
    // Declared before the grid and so destroyed after it, because the grid refers to these records
    // instead of owning them.
    Records records({"a,1,x", "b,2,y", "c,3", "d,4,z,more"});
    StringGrid grid(4);
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.SetNoteColumn(true, "N");
    // The numbers are record indexes counted from 0, one per data row: row 1 shows record 3, row 2
    // record 0 and row 3 record 1.
    grid.SetSourceRows(&records, {3, 0, 1});
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.RowCells(1), (std::vector<std::string>{"d", "4", "z", "more", ""}));
    EXPECT_EQ(grid.Cell(2, 2), "x");
    EXPECT_EQ(grid.Cell(3, 2), "");  // beyond the record's cells
    EXPECT_EQ(grid.model()->data(grid.model()->index(2, 1)).toString(), QStringLiteral("2"));

    // A written cell wins over the record, for its row only; notes sit beside.
    grid.SetCell(1, 2, "own");
    grid.SetNote(3, "n3", "t3");
    EXPECT_EQ(grid.RowCells(2), (std::vector<std::string>{"a", "own", "x", "", ""}));
    // Only the first cell is overwritten; "2" and "y" still come from record 1, and the note stays
    // in place.
    grid.SetRowCells(3, {"B"});
    EXPECT_EQ(grid.RowCells(3), (std::vector<std::string>{"B", "2", "y", "", "n3"}));

    // Sorting moves records, written cells and notes together.
    grid.PermuteDataRows({3, 2, 1});
    EXPECT_EQ(Column0(grid), (std::vector<std::string>{"B", "a", "d"}));
    EXPECT_EQ(grid.Cell(1, 2), "own");
    EXPECT_EQ(grid.Cell(1, 3), "4");
    EXPECT_EQ(grid.Cell(4, 1), "n3");
    EXPECT_EQ(grid.NoteTip(1), "t3");

    // Blanks the cells that came from the record as well as the written one, so the record must
    // not show through again.
    grid.ClearRow(2);
    EXPECT_EQ(grid.RowCells(2), (std::vector<std::string>(5)));
    // New rows are blank; fewer rows forget what they wrote.
    grid.SetRowCount(6);
    EXPECT_EQ(grid.RowCells(5), (std::vector<std::string>(5)));
    grid.SetCell(0, 5, "e");
    grid.SetRowCount(4);
    grid.SetRowCount(6);
    EXPECT_EQ(grid.Cell(0, 5), "");
    EXPECT_EQ(Column0(grid), (std::vector<std::string>{"B", "", "d", "", ""}));

    // Detached, the grid shows the same and never reads the records again.
    const auto before = Column0(grid);
    const std::vector<std::string> row3 = grid.RowCells(3);
    grid.DetachSourceRows();
    // Reset after detaching, so that reads made during the detaching itself do not count.
    records.reads = 0;
    EXPECT_EQ(Column0(grid), before);
    EXPECT_EQ(grid.RowCells(3), row3);
    // A write after detaching must also work without going back to the records.
    grid.SetCell(1, 1, "x");
    EXPECT_EQ(records.reads, 0);
}

TEST(StringGrid, RowsByReferenceKeepTheSelectionRules)
{
    Records records({"a", "b", "c"});
    StringGrid grid(2);
    grid.SetRowCount(9);
    grid.SetRow(8);
    grid.SetSourceRows(&records, {0, 1, 2});
    EXPECT_EQ(grid.Row(), 3);  // clamped as a smaller row count clamps it
    grid.SetRow(2);
    {
        StringGrid::UpdateScope update(&grid);
        grid.SetSourceRows(&records, {2});
        // The selection is clamped at once, not when the scope ends: one record leaves row 1 as
        // the only data row.
        EXPECT_EQ(grid.Row(), 1);
    }
    EXPECT_EQ(grid.Row(), 1);
    // No records: the one blank row.
    grid.SetSourceRows(&records, {});
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 1), "");
}

}  // namespace
}  // namespace tavorin::platform
