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

#include "app/Unit1.h"
#include "platform/Guard.h"
#include "platform/StringGrid.h"

namespace {

namespace p = tavorin::platform;

// The Windows virtual-key code of a key, as the key handlers know them; 0
// for keys they have no name for.
int VirtualKeyOf(const QKeyEvent* event)
{
    const int key = event->key();
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        default:
            break;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;  // the same codes as Windows
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    return 0;
}

}  // namespace

void TForm1::WireEvents()
{
    using Handler = void (TForm1::*)(QObject*);
    auto onClick = [this](QPushButton* button, Handler handler) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { p::Guarded(this, [&] { (this->*handler)(button); }); });
    };
    auto onTrigger = [this](QAction* action, Handler handler) {
        connect(action, &QAction::triggered, this,
                [this, action, handler] { p::Guarded(this, [&] { (this->*handler)(action); }); });
    };

    onClick(BtnGo, &TForm1::BtnGoClick);
    onClick(BtnClear, &TForm1::BtnClearClick);
    onClick(BtnClose, &TForm1::Exit2Click);
    onClick(BtnAll, &TForm1::BtnAllClick);
    onClick(BtnAdd, &TForm1::BtnAddClick);
    onClick(BtnKensaku, &TForm1::BtnKensakuClick);
    onClick(BtnToamiMake, &TForm1::BtnToamiMakeClick);
    onClick(BtnToamiDownAdd, &TForm1::BtnToamiDownAddClick);
    onClick(BtnClose2, &TForm1::Exit2Click);

    onTrigger(N1, &TForm1::N1Click);
    onTrigger(FileOut, &TForm1::FileOutClick);
    onTrigger(MenuHistory, &TForm1::MenuHistoryClick);
    onTrigger(Exit2, &TForm1::Exit2Click);
    onTrigger(MenuOpenThread, &TForm1::OpenThreadFileClick);
    onTrigger(MenuClipboardWatch, &TForm1::ClipboardWatchClick);
    onTrigger(N3, &TForm1::OptionClick);
    for (QAction* view : View) onTrigger(view, &TForm1::Veiw1Clik);
    onTrigger(ViewNote, &TForm1::Veiw1Clik);
    onTrigger(ViewWarnOnly, &TForm1::ViewWarnOnlyClick);
    onTrigger(ViewLiveFilter, &TForm1::ViewLiveFilterClick);
    onTrigger(MenuSortNote, &TForm1::SortClick);
    for (QAction* sort : MenuSort) onTrigger(sort, &TForm1::SortClick);
    onTrigger(N8, &TForm1::SortClick);  // "ハッシュ" sorts by the hash column like the others
    onTrigger(MenuTripAdd, &TForm1::MenuTripAddClick);
    onTrigger(MenuTripHelp, &TForm1::MenuTripHelpClick);
    for (QAction* trip : MenuTrip) onTrigger(trip, &TForm1::MenuTripClick);
    onTrigger(DownLoadTXT1, &TForm1::DownLoadTXT1Click);
    onTrigger(N4, &TForm1::N4Click);
    onTrigger(utorial1, &TForm1::utorial1Click);
    onTrigger(N7, &TForm1::N7Click);

    for (StringGrid* grid : {Grd, Grd2}) {
        grid->OnClick = [this](StringGrid* g) { p::Guarded(this, [&] { GrdClick(g); }); };
        grid->OnDblClick = [this](StringGrid* g) { p::Guarded(this, [&] { GrdDblClick(g); }); };
        grid->OnMouseDown = [this](StringGrid* g, Qt::MouseButton button,
                                   Qt::KeyboardModifiers shift, int x, int y) {
            p::Guarded(this, [&] { GrdMouseDown(g, button, shift, x, y); });
        };
    }

    connect(PageControl2, &QTabWidget::currentChanged, this,
            [this] { p::Guarded(this, [this] { PageControl2Change(PageControl2); }); });

    // Qt lays out the children after the window's own resize event, so the
    // layout code also runs when the grids' panel has taken its new size, as
    // a VCL form's OnResize sees its aligned children already in place.
    PnlMain->installEventFilter(this);

    // Key handlers see the key first; the box then handles it as usual.
    CmbKensaku->installEventFilter(this);
    for (QWidget* input : {static_cast<QWidget*>(CmbToami1), static_cast<QWidget*>(EdtToami15),
                           static_cast<QWidget*>(EdtToami2), static_cast<QWidget*>(EdtToami3),
                           static_cast<QWidget*>(EdtToami4), static_cast<QWidget*>(EdtToami5),
                           static_cast<QWidget*>(EdtToami6), static_cast<QWidget*>(CmbToamiTrip)})
        input->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PnlMain && event->type() == QEvent::Resize) {
        p::Guarded(this, [this] { FormResize(this); });
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);

    void (TForm1::*handler)(QObject*, int&) = nullptr;
    if (watched == CmbKensaku) {
        handler = &TForm1::CmbKensakuKeyDown;
    } else if (watched == CmbToami1 || watched == EdtToami15 || watched == EdtToami2 ||
               watched == EdtToami3 || watched == EdtToami4 || watched == EdtToami5 ||
               watched == EdtToami6 || watched == CmbToamiTrip) {
        handler = &TForm1::CmbToamiKeyDown;
    }
    if (!handler) return QMainWindow::eventFilter(watched, event);

    int key = VirtualKeyOf(static_cast<QKeyEvent*>(event));
    const int before = key;
    p::Guarded(this, [&] { (this->*handler)(watched, key); });
    // A handler that sets the key to 0 has consumed it, as on Windows.
    if (before != 0 && key == 0) return true;
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    p::Guarded(this, [this] { FormResize(this); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (Closing) {
        event->accept();
        return;
    }
    bool canClose = true;
    p::Guarded(this, [&] { FormCloseQuery(canClose); });
    if (!canClose) {
        event->ignore();
        return;
    }
    // The close is final now: the results go, and nothing may use them again.
    Closing = true;
    // The grids read the lines: they let go first.
    p::Guarded(this, [this] { ClearResultView(); });
    tavorin::StringList().swap(ResultList);
    p::Guarded(this, [this] { FormClose(); });
    event->accept();
}
