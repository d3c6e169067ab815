/*
 * Keeps the second of two panes at a fixed fraction of the room. The fraction, not a pixel size,
 * is the state: resizes, shows and layout requests recompute the pixels from it, and HoldShare or
 * a handle move replaces it.
 */
#include "platform/ShareSplitter.h"

#include <QEvent>
#include <cstdint>

namespace tavorin::platform {

namespace {

bool BothShown(const QSplitter& splitter)
{
    return splitter.count() == 2 && !splitter.widget(0)->isHidden() &&
           !splitter.widget(1)->isHidden();
}

}  // namespace

ShareSplitter::ShareSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    connect(this, &QSplitter::splitterMoved, this, [this] {
        // Moving the handle changes a share that is held but does not start holding one.
        if (share_ >= 0) share_ = ShareNow();
        if (OnMoved) OnMoved(ShareNow());
    });
}

void ShareSplitter::HoldShare(int share)
{
    share_ = share < 0 || share > kWhole ? -1 : share;
    ApplyShare();
}

int ShareSplitter::ShareNow() const
{
    if (!BothShown(*this)) return -1;
    const QList<int> now = sizes();
    const std::int64_t room = std::int64_t{now[0]} + now[1];
    if (room <= 0) return -1;
    // Adding half the room rounds to nearest: sizes 1 and 2 give 20001 / 3 = 6667.
    return static_cast<int>((std::int64_t{now[1]} * kWhole + room / 2) / room);
}

void ShareSplitter::ApplyShare()
{
    if (share_ < 0 || !BothShown(*this)) return;
    const QList<int> now = sizes();
    const std::int64_t room = std::int64_t{now[0]} + now[1];
    if (room <= 0) return;
    // Rounds down, and the first widget takes the rest: room 1001 at share 5000 gives 501 and 500.
    const int last = static_cast<int>(room * share_ / kWhole);
    if (now[1] == last) return;
    setSizes({static_cast<int>(room) - last, last});
}

void ShareSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    ApplyShare();
}

bool ShareSplitter::event(QEvent* event)
{
    const bool handled = QSplitter::event(event);
    // A widget shown again gets its share back once the splitter has laid
    // it out.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) ApplyShare();
    return handled;
}

}  // namespace tavorin::platform
