// What a click, a double click and a right click on a row of either result
// grid do. The grids are told apart by their Tag: 1 is winnyGrid, 2 is shareGrid.
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "app/MainWindow.h"
#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "settings/TripMenu.h"
#include "text/ResultColumns.h"
#include "view/ResultView.h"
namespace tavorin::app {

namespace p = tavorin::platform;

void MainWindow::gridClicked(QObject* Sender)
{
    StringGrid* grid = TagOf(Sender) == 2 ? shareGrid : winnyGrid;
    const int r = grid->Row();
    rowSummary->setText(p::FromCp932(tavorin::view::ResultView::RowSummary(*grid, r)));
    // addTrip registers exactly the trip the menu now names.
    tripMenu->SelectTrip(std::string(grid->Cell(tavorin::text::kTripCol, r)));
    if (!settings->clickActionShowsPosts()) showPosts(grid);
}

void MainWindow::gridDoubleClicked(QObject* Sender)
{
    runClickAction(Sender, settings->doubleClickAction);
}

// A right press does not move the selection, so the action works on the
// rows already selected, not on the row under the mouse.
void MainWindow::gridMousePressed(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers,
                                  int, int)
{
    if (Button == Qt::RightButton) runClickAction(Sender, settings->rightClickAction);
}

void MainWindow::runClickAction(QObject* Sender, int action)
{
    const int tag = TagOf(Sender);
    // The add button works on the rows of winnyGrid only.
    if (tag == 2 && action != settings::Settings::kClickShowPosts) return;
    switch (action) {
        case settings::Settings::kClickAdd:
            addSelectedRows(addButton);
            break;
        case settings::Settings::kClickShowPosts:
            showPosts(tag == 2 ? shareGrid : winnyGrid);
            break;
        case settings::Settings::kClickTogglePanel:
            togglePosts(Sender);
            break;
        default:
            break;
    }
}

}  // namespace tavorin::app
