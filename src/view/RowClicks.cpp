// What a click, a double click and a right click on a row of either result
// grid do. The grids are told apart by their Tag: 1 is Grd, 2 is Grd2.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "app/Unit1.h"
#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "settings/Unit3.h"
#include "text/TextFields.h"
#include "view/GridColumns.h"

using namespace tavorin::view;

namespace p = tavorin::platform;

namespace {

// The click action codes of DClick and RClick; any other value does nothing.
constexpr int kActionAdd = 1;
constexpr int kActionShowPosts = 2;
constexpr int kActionTogglePanel = 3;

}  // namespace

void TForm1::GrdClick(QObject* Sender)
{
    StringGrid* grid = TagOf(Sender) == 2 ? Grd2 : Grd;
    const int r = grid->Row();
    const std::string trip(grid->Cell(kTripCol, r));

    // The size is stored with "." where the poster wrote ",".
    const std::string view = std::string(grid->Cell(kFileCol, r)) + " " + trip + " " +
                             tavorin::ReplaceAll(grid->Cell(kSizeCol, r), ".", ",") + " " +
                             std::string(grid->Cell(kHashCol, r));
    EdtView->setText(p::FromCp932(view));

    MenuTripAdd->setText(QString::fromUtf8("選択中のTripを登録"));
    MenuTripAdd->setEnabled(!trip.empty());
    if (!trip.empty()) {
        MenuTripAdd->setText(QString::fromUtf8("選択中のTrip ( ") + p::FromCp932(trip) +
                             QString::fromUtf8(" ) を登録"));
    }
    // MenuTripAddClick registers exactly the trip this caption names.
    LastTripGrid = grid;
    LastTripText = trip;

    // With a click action that shows posts, only that action shows them.
    if (iniUnit3->DClick != kActionShowPosts && iniUnit3->RClick != kActionShowPosts) {
        ShowPosts(grid);
    }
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
    if (tag == 2 && action != kActionShowPosts) return;
    switch (action) {
        case kActionAdd:
            BtnAddClick(BtnAdd);
            break;
        case kActionShowPosts:
            ShowPosts(tag == 2 ? Grd2 : Grd);
            break;
        case kActionTogglePanel:
            N4Click(Sender);
            break;
        default:
            break;
    }
}
