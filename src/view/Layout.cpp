// The layout of the result view (column widths from the settings, the file
// name column taking the rest), the column menu and the sort.
#include <QAction>
#include <algorithm>
#include <vector>

#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "text/ResultColumns.h"
#include "view/ResultView.h"
#include "view/SortKeys.h"

namespace tavorin::view {

namespace p = tavorin::platform;
using p::StringGrid;

namespace {

constexpr int kShare2HashWidth = 300;
// Room left for the grids' borders and vertical scroll bar.
constexpr int kGridMargin = 50;

// The file name column takes what the others leave; a window too narrow for
// that hides it rather than handing the grid a negative width.
void FillFileColumn(StringGrid* grid, int available)
{
    int sum = 0;
    for (int i = 0; i < text::kSetColumns; ++i) sum += i == text::kFileCol ? 0 : grid->ColWidth(i);
    if (grid->HasNoteColumn()) sum += std::max(0, grid->ColWidth(text::kNoteCol));
    grid->SetColWidth(text::kFileCol, std::max(0, available - sum - kGridMargin));
}

}  // namespace

void ResultView::LayOutColumns(int availableWidth)
{
    StringGrid* const winny = w_.winny;
    StringGrid* const share = w_.share;
    for (int i = 0; i < text::kSetColumns; ++i) winny->SetColWidth(i, settings_.gridWidth(i));
    winny->SetColWidth(text::kCaptureCol, 0);
    if (winny->HasNoteColumn()) {
        winny->SetColWidth(text::kNoteCol, settings_.noteWidth);
        share->SetColWidth(text::kNoteCol, settings_.noteWidth);
        w_.noteItem->setChecked(settings_.noteWidth != 0);
    }
    if (settings_.gridWidth(text::kFileCol) == 0) FillFileColumn(winny, availableWidth);
    for (int i = 0; i < text::kSetColumns; ++i)
        w_.columnItems[static_cast<std::size_t>(i)]->setChecked(winny->ColWidth(i) != 0);

    // The Share grid has no comments and longer hashes.
    for (int i = 0; i < text::kGridColumns; ++i) share->SetColWidth(i, winny->ColWidth(i));
    share->SetColWidth(text::kHashCol, kShare2HashWidth);
    share->SetColWidth(text::kFileCol, 0);
    share->SetColWidth(text::kCommentCol, 0);
    FillFileColumn(share, availableWidth);
}

void ResultView::ColumnItemToggled(int tag)
{
    if (tag == text::kNoteCol) {
        settings_.noteWidth = w_.noteItem->isChecked() ? settings::Settings::kDefaultNoteWidth : 0;
        return;
    }
    if (tag < 0 || tag >= text::kSetColumns) return;
    // The item has ticked or unticked itself before this runs.
    settings_.gridWidth(tag) = w_.columnItems[static_cast<std::size_t>(tag)]->isChecked()
                                   ? text::kResultColumns[tag].shownWidth
                                   : 0;
}

void ResultView::SortByColumn(StringGrid& grid, int column)
{
    const int dataRows = grid.RowCount() - 1;
    if (dataRows < 2 || column < 0 || column >= grid.ColCount()) return;

    // Locale-aware and blind to letter case, as the user's sort order is.
    std::vector<std::string_view> texts;
    texts.reserve(static_cast<std::size_t>(dataRows));
    for (int r = 1; r <= dataRows; ++r) texts.push_back(grid.Cell(column, r));
    std::vector<int> order = CollationOrder(texts);
    for (int& row : order) ++row;  // data rows are 1-based
    // Whole rows move, all seven cells with their marks.
    grid.PermuteDataRows(order);
}

}  // namespace tavorin::view
