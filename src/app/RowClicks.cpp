// What a click, a double click and a right click on a row of either result
// grid do. The grids are told apart by their Tag: 1 is winnyGrid, 2 is shareGrid.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <string>

#include "app/ImportCommands.h"
#include "app/MainWindow.h"
#include "base/StringList.h"
#include "platform/Clipboard.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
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
// rows already selected, not on the row under the mouse. Without an action
// it opens the row menu, as a right click does elsewhere.
void MainWindow::gridMousePressed(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers,
                                  int X, int Y)
{
    if (Button != Qt::RightButton) return;
    if (settings->rightClickAction == settings::Settings::kClickNone)
        showRowMenu(TagOf(Sender) == 2 ? shareGrid : winnyGrid, X, Y);
    else
        runClickAction(Sender, settings->rightClickAction);
}

void MainWindow::showRowMenu(StringGrid* grid, int x, int y)
{
    const int row = grid->RowAt(x, y);
    if (row < 1) return;
    // The menu works on the selected rows; a row outside them becomes the
    // selection first, as a list of files does it.
    const StringGrid::Rect sel = grid->Selection();
    if (row < sel.top || row > sel.bottom) grid->SetRow(row);

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    QAction* copyHash = menu.addAction(QStringLiteral(u"ハッシュをコピー"));
    QAction* copyLine = menu.addAction(QStringLiteral(u"行をコピー"));
    QAction* copyName = menu.addAction(QStringLiteral(u"ファイル名をコピー"));
    menu.addSeparator();
    // The add button works on the rows of winnyGrid only.
    QAction* add = grid == winnyGrid ? menu.addAction(QStringLiteral(u"追加")) : nullptr;
    QAction* posts = menu.addAction(QStringLiteral(u"投稿を表示"));
    QAction* chosen = p::Dialogs().PopupMenu(menu, grid->mapToGlobal(QPoint(x, y)));
    if (chosen == nullptr) return;
    if (chosen == copyHash) {
        copyRowField(grid, tavorin::text::kHashCol);
    } else if (chosen == copyLine) {
        copyRows(grid);
    } else if (chosen == copyName) {
        copyRowField(grid, tavorin::text::kFileCol);
    } else if (add != nullptr && chosen == add) {
        addSelectedRows(addButton);
    } else if (chosen == posts) {
        showPosts(grid);
    }
}

namespace {

// Lines on the clipboard, CP932 as the program writes it; the clipboard
// watch is told so that it does not take our own copy as a thread.
std::string JoinLines(const tavorin::base::StringList& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

}  // namespace

void MainWindow::copyRows(QObject* Sender)
{
    StringGrid* grid = TagOf(Sender) == 2 ? shareGrid : winnyGrid;
    const StringGrid::Rect sel = grid->Selection();
    tavorin::base::StringList lines;
    for (int r = sel.top; r <= sel.bottom; ++r)
        lines.push_back(tavorin::view::ResultView::RowSummary(*grid, r));
    const std::string text = JoinLines(lines);
    if (imports) imports->Took(text);
    p::SetClipboardCp932(text);
}

void MainWindow::copyRowField(StringGrid* grid, int col)
{
    const StringGrid::Rect sel = grid->Selection();
    tavorin::base::StringList lines;
    for (int r = sel.top; r <= sel.bottom; ++r) lines.emplace_back(grid->Cell(col, r));
    const std::string text = JoinLines(lines);
    if (imports) imports->Took(text);
    p::SetClipboardCp932(text);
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
