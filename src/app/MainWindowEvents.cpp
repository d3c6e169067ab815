// Every entry point Qt calls on the main window, tied to its handler through
// the guard, so that an error becomes a message box and never reaches Qt.
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>

#include "app/MainWindow.h"
#include "platform/Guard.h"
#include "platform/Keys.h"
#include "platform/StringGrid.h"
namespace tavorin::app {

namespace {

namespace p = tavorin::platform;

}  // namespace

void MainWindow::wireEvents()
{
    using Handler = void (MainWindow::*)(QObject*);
    auto onClick = [this](QPushButton* button, Handler handler) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { p::Guarded(this, [&] { (this->*handler)(button); }); });
    };
    auto onTrigger = [this](QAction* action, Handler handler) {
        connect(action, &QAction::triggered, this,
                [this, action, handler] { p::Guarded(this, [&] { (this->*handler)(action); }); });
    };

    onClick(searchButton, &MainWindow::searchClipboard);
    onClick(clearButton, &MainWindow::clearResults);
    onClick(closeButton, &MainWindow::quit);
    onClick(addAllButton, &MainWindow::addAllRows);
    onClick(addButton, &MainWindow::addSelectedRows);
    onClick(filterButton, &MainWindow::applyFilter);
    onClick(netMakeButton, &MainWindow::makeNetLines);
    onClick(netAddButton, &MainWindow::addNetLines);
    onClick(netCloseButton, &MainWindow::quit);

    onTrigger(actSavedSets, &MainWindow::showSavedSets);
    onTrigger(actExport, &MainWindow::exportList);
    onTrigger(actHistory, &MainWindow::showHistory);
    onTrigger(actQuit, &MainWindow::quit);
    onTrigger(actOpenThread, &MainWindow::openThreadFiles);
    onTrigger(actClipboardWatch, &MainWindow::toggleClipboardWatch);
    onTrigger(actSettings, &MainWindow::showSettings);
    for (QAction* view : actColumns) onTrigger(view, &MainWindow::toggleColumn);
    onTrigger(actNoteColumn, &MainWindow::toggleColumn);
    onTrigger(actWarnOnly, &MainWindow::toggleWarnOnly);
    onTrigger(actLiveFilter, &MainWindow::toggleLiveFilter);
    onTrigger(actRegexFilter, &MainWindow::toggleRegexFilter);
    onTrigger(actSortNote, &MainWindow::sortChosen);
    // "ハッシュ" among them: it sorts by the hash column like the others.
    for (QAction* sort : actSort) onTrigger(sort, &MainWindow::sortChosen);
    onTrigger(actTripAdd, &MainWindow::addTrip);
    onTrigger(actTripHelp, &MainWindow::showTripHelp);
    for (QAction* trip : actTrips) onTrigger(trip, &MainWindow::tripChosen);
    onTrigger(actOpenDownloadList, &MainWindow::openDownloadList);
    onTrigger(actTogglePosts, &MainWindow::togglePosts);
    onTrigger(actGuide, &MainWindow::showGuide);
    onTrigger(actVersion, &MainWindow::showVersion);
    onTrigger(actSearchKey, &MainWindow::searchClipboard);
    onTrigger(actKeywordKey, &MainWindow::focusKeyword);

    for (StringGrid* grid : {winnyGrid, shareGrid}) {
        grid->OnClick = [this](StringGrid* g) { p::Guarded(this, [&] { gridClicked(g); }); };
        grid->OnDblClick = [this](StringGrid* g) {
            p::Guarded(this, [&] { gridDoubleClicked(g); });
        };
        grid->OnMouseDown = [this](StringGrid* g, Qt::MouseButton button,
                                   Qt::KeyboardModifiers shift, int x, int y) {
            p::Guarded(this, [&] { gridMousePressed(g, button, shift, x, y); });
        };
        grid->OnCopy = [this](StringGrid* g) { p::Guarded(this, [&] { copyRows(g); }); };
    }

    connect(gridTabs, &QTabWidget::currentChanged, this,
            [this] { p::Guarded(this, [this] { gridTabChanged(gridTabs); }); });

    // Qt lays out the children after the window's own resize event, so the
    // layout code also runs when the grids' panel has taken its new size, as
    // a VCL form's OnResize sees its aligned children already in place.
    resultPanel->installEventFilter(this);

    // Key handlers see the key first; the box then handles it as usual.
    keywordBox->installEventFilter(this);
    tripBox->installEventFilter(this);
    for (QWidget* input :
         {static_cast<QWidget*>(netTitleBox), static_cast<QWidget*>(netPrefixBox),
          static_cast<QWidget*>(netFirstEdit), static_cast<QWidget*>(netLastEdit),
          static_cast<QWidget*>(netSuffixBox), static_cast<QWidget*>(netMinSizeEdit),
          static_cast<QWidget*>(netMaxSizeEdit), static_cast<QWidget*>(netTripBox)})
        input->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == resultPanel && event->type() == QEvent::Resize) {
        p::Guarded(this, [this] { layOutPanels(this); });
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);

    void (MainWindow::*handler)(QObject*, int&) = nullptr;
    if (watched == keywordBox) {
        handler = &MainWindow::keywordKeyDown;
    } else if (watched == tripBox) {
        handler = &MainWindow::tripKeyDown;
    } else if (watched == netTitleBox || watched == netPrefixBox || watched == netFirstEdit ||
               watched == netLastEdit || watched == netSuffixBox || watched == netMinSizeEdit ||
               watched == netMaxSizeEdit || watched == netTripBox) {
        handler = &MainWindow::netKeyDown;
    }
    if (!handler) return QMainWindow::eventFilter(watched, event);

    int key = p::VirtualKeyOf(static_cast<QKeyEvent*>(event));
    const int before = key;
    p::Guarded(this, [&] { (this->*handler)(watched, key); });
    // A handler that sets the key to 0 has consumed it, as on Windows.
    if (before != 0 && key == 0) return true;
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    p::Guarded(this, [this] { layOutPanels(this); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closing) {
        event->accept();
        return;
    }
    bool canClose = true;
    p::Guarded(this, [&] { queryClose(canClose); });
    if (!canClose) {
        event->ignore();
        return;
    }
    // The close is final now: the results go, and nothing may use them again.
    closing = true;
    // The grids read the lines: they let go first.
    p::Guarded(this, [this] { clearResultView(); });
    tavorin::base::StringList().swap(resultLines);
    p::Guarded(this, [this] { finishClose(); });
    event->accept();
}

}  // namespace tavorin::app
