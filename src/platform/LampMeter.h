#pragma once
// The main window's meter: five lamps that light one by one, left to right,
// each after a fifth of the items.
#include <array>

#include "platform/ProgressMeter.h"

class QToolButton;

namespace tavorin::platform {

class LampMeter final : public ProgressMeter {
public:
    static constexpr int kLamps = 5;
    explicit LampMeter(const std::array<QToolButton*, kLamps>& lamps);

    void Start(std::size_t total) override;
    void Step() override;

    // The pacing itself: a run that lights a lamp every step items, and the
    // pace changed within a run. Start(total) is StartPaced(total / 5).
    void StartPaced(int step);
    void SetPace(int step) { step_ = step; }
    // The items counted since the last lamp (from 1) and the next lamp (1 to 6).
    int Count() const { return count_; }
    int Lamp() const { return lamp_; }

private:
    std::array<QToolButton*, kLamps> lamps_;
    int step_ = 0;
    int count_ = 1;
    int lamp_ = 1;
};

}  // namespace tavorin::platform
