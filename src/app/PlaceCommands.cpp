// The window as it was left: where it stood, how large, and how its panes
// shared the room, kept while the switch KeepWindowPlace is on.
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitterHandle>

#include "app/MainWindow.h"
#include "platform/RichPane.h"
#include "platform/ShareSplitter.h"
#include "platform/WindowPlace.h"
#include "settings/Settings.h"
namespace tavorin::app {

namespace {

using tavorin::platform::ShareSplitter;

// A share read from the settings file; a hand-edited one out of range is none.
int ShareOf(int stored) { return stored >= 0 && stored <= ShareSplitter::kWhole ? stored : -1; }

QList<QRect> AvailableScreens()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    return screens;
}

}  // namespace

void MainWindow::restorePlace()
{
    followPlaceSwitch();
    if (!settings->keepWindowPlace) return;
    if (const auto place = tavorin::platform::PlaceOfText(settings->windowGeometry))
        setGeometry(tavorin::platform::FitOnScreens(*place, AvailableScreens()));
    // The shares are held from the first layout on, maximised or not.
    resultSplitter->HoldShare(ShareOf(settings->windowPostShare));
    if (const int answers = ShareOf(settings->windowAnswerShare); answers >= 0)
        postSplitter->HoldShare(answers);
}

void MainWindow::recordPlace()
{
    if (!settings->keepWindowPlace) return;
    // A maximised or minimised window is kept as it stands when restored.
    const QRect normal =
        isMaximized() || isMinimized() || isFullScreen() ? normalGeometry() : geometry();
    if (normal.isValid()) settings->windowGeometry = tavorin::platform::PlaceText(normal);
    // A hidden post panel keeps the share it had when shown.
    const int posts =
        resultSplitter->HeldShare() >= 0 ? resultSplitter->HeldShare() : resultSplitter->ShareNow();
    if (posts >= 0) settings->windowPostShare = posts;
    if (postSplitter->HeldShare() >= 0) settings->windowAnswerShare = postSplitter->HeldShare();
}

void MainWindow::followPlaceSwitch()
{
    const bool keep = settings->keepWindowPlace;
    // Off, the two post panes split at the half as drawn, without a handle to
    // move; on, the user moves it and the share is kept.
    postSplitter->setHandleWidth(keep ? resultSplitter->handleWidth() : 0);
    QSplitterHandle* handle = postSplitter->handle(1);
    handle->setEnabled(keep);
    if (keep)
        handle->setCursor(Qt::SplitHCursor);
    else
        handle->setCursor(Qt::ArrowCursor);
    if (!keep) postSplitter->HoldShare(ShareSplitter::kWhole / 2);

    // The grids and the post panes: in pixels as they always were while off,
    // the post panes' share from the moment the switch is on.
    if (!keep)
        resultSplitter->HoldShare(-1);
    else if (resultSplitter->HeldShare() < 0 && isVisible())
        resultSplitter->HoldShare(resultSplitter->ShareNow());
    resultSplitter->OnMoved = [this](int share) {
        if (settings->keepWindowPlace) resultSplitter->HoldShare(share);
    };
}

}  // namespace tavorin::app
