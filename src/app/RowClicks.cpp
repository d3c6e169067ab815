// What a click, a double click and a right click on a row of either result
// grid do. The grids are told apart by their Tag: 1 is Grd, 2 is Grd2.
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "app/Unit1.h"
#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "settings/TripMenu.h"
#include "settings/Unit3.h"
#include "text/ResultColumns.h"
#include "view/ResultView.h"

namespace p = tavorin::platform;

void TForm1::GrdClick(QObject* Sender)
{
    StringGrid* grid = TagOf(Sender) == 2 ? Grd2 : Grd;
    const int r = grid->Row();
    EdtView->setText(p::FromCp932(tavorin::view::ResultView::RowSummary(*grid, r)));
    // MenuTripAddClick registers exactly the trip the menu now names.
    Trips->SelectTrip(std::string(grid->Cell(tavorin::kTripCol, r)));
    if (!iniUnit3->ClickActionShowsPosts()) ShowPosts(grid);
}

void TForm1::GrdDblClick(QObject* Sender) { RunClickAction(Sender, iniUnit3->DClick); }

// A right press does not move the selection, so the action works on the
// rows already selected, not on the row under the mouse.
void TForm1::GrdMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int)
{
    if (Button == Qt::RightButton) RunClickAction(Sender, iniUnit3->RClick);
}

void TForm1::RunClickAction(QObject* Sender, int action)
{
    const int tag = TagOf(Sender);
    // The add button works on the rows of Grd only.
    if (tag == 2 && action != TiniUnit3::kClickShowPosts) return;
    switch (action) {
        case TiniUnit3::kClickAdd:
            BtnAddClick(BtnAdd);
            break;
        case TiniUnit3::kClickShowPosts:
            ShowPosts(tag == 2 ? Grd2 : Grd);
            break;
        case TiniUnit3::kClickTogglePanel:
            N4Click(Sender);
            break;
        default:
            break;
    }
}
