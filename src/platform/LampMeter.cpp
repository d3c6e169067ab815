/*
 * Hides the lamps when a run starts, then shows the next one whenever the item count reaches the
 * pace.
 */
#include "platform/LampMeter.h"

#include <QToolButton>

namespace tavorin::platform {

LampMeter::LampMeter(const std::array<QToolButton*, kLamps>& lamps) : lamps_(lamps) {}

void LampMeter::Start(std::size_t total) { StartPaced(static_cast<int>(total / kLamps)); }

void LampMeter::StartPaced(int step)
{
    step_ = step;
    count_ = 1;
    lamp_ = 1;
    for (QToolButton* each : lamps_) {
        each->hide();
        // The lamp is gone; its black socket must show at once.
        each->parentWidget()->repaint();
    }
}

void LampMeter::Step()
{
    ++count_;
    // The count starts at 1, so a pace of 10 lights on the ninth call; below 2 it never matches.
    if (count_ == step_ && lamp_ <= kLamps) {
        QToolButton* each = lamps_[static_cast<std::size_t>(lamp_ - 1)];
        each->show();
        each->repaint();
        ++lamp_;
        count_ = 1;
    }
}

}  // namespace tavorin::platform
