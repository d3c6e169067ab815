// The layout of the result view (column widths from the settings, the file
// name column taking the rest), the column menu and the sort menu.
#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "app/Unit1.h"
#include "platform/Cp932Codec.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "settings/Unit3.h"
#include "view/GridColumns.h"
#include "view/SortKeys.h"

using namespace tavorin::view;

namespace p = tavorin::platform;

namespace {

constexpr int kColumns = 7;
constexpr int kSetColumns = 6;  // columns 0 to 5 have settings; 6 is always 0
constexpr int kShare2HashWidth = 300;
// Room left for the grids' borders and vertical scroll bar.
constexpr int kGridMargin = 50;

// The widths a column gets when it is shown again from the menu.
constexpr int kShownWidths[kSetColumns] = {34, 20, 0, 89, 78, 240};

// The file name column takes what the others leave; a window too narrow for
// that hides it rather than handing the grid a negative width.
void FillFileColumn(StringGrid* grid, int available)
{
    int sum = 0;
    for (int i = 0; i < kSetColumns; ++i) sum += i == kFileCol ? 0 : grid->ColWidth(i);
    grid->SetColWidth(kFileCol, std::max(0, available - sum - kGridMargin));
}

}  // namespace

void TForm1::FormResize(QObject*)
{
    // Before the settings exist (resize events of construction) there is
    // nothing to lay out from.
    if (Updating || !iniUnit3) return;

    EdtView->resize(PnlTop->width() - 5, EdtView->height());
    BtnClose->move(PnlTop->width() - BtnClose->width() - 30, BtnClose->y());
    BtnClose2->move(BtnClose->x(), BtnClose2->y());
    MemoRes2->setFixedWidth(PnlTopTop->width() / 2);

    for (int i = 0; i < kSetColumns; ++i) Grd->SetColWidth(i, iniUnit3->GridWidth(i));
    Grd->SetColWidth(kCaptureCol, 0);
    if (iniUnit3->GridWidth2 == 0) FillFileColumn(Grd, PnlMain->width());
    for (int i = 0; i < kSetColumns; ++i) View[i]->setChecked(Grd->ColWidth(i) != 0);

    // The Share grid has no comments and longer hashes.
    for (int i = 0; i < kColumns; ++i) Grd2->SetColWidth(i, Grd->ColWidth(i));
    Grd2->SetColWidth(kHashCol, kShare2HashWidth);
    Grd2->SetColWidth(kFileCol, 0);
    Grd2->SetColWidth(kCommentCol, 0);
    FillFileColumn(Grd2, PnlMain->width());
}

void TForm1::Veiw1Clik(QObject* Sender)
{
    const int tag = TagOf(Sender);
    if (tag < 0 || tag >= kSetColumns) return;
    // The item has ticked or unticked itself before this runs.
    iniUnit3->GridWidth(tag) = View[tag]->isChecked() ? kShownWidths[tag] : 0;
    FormResize(this);
}

void TForm1::SortClick(QObject* Sender) { SortGridByColumn(Grd, TagOf(Sender)); }

void TForm1::SortGridByColumn(StringGrid* grid, int column)
{
    const int dataRows = grid->RowCount() - 1;
    if (dataRows < 2 || column < 0 || column >= grid->ColCount()) return;

    // Locale-aware and blind to letter case, as the user's sort order is.
    std::vector<std::string_view> texts;
    texts.reserve(static_cast<std::size_t>(dataRows));
    for (int r = 1; r <= dataRows; ++r) texts.push_back(grid->Cell(column, r));
    std::vector<int> order = tavorin::view::CollationOrder(texts);
    for (int& row : order) ++row;  // data rows are 1-based
    // Whole rows move, all seven cells with their marks.
    grid->PermuteDataRows(order);
}
