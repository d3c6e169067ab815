#pragma once
// What a long loop tells of its progress: how many items it will go through,
// then each item. The meter keeps its own counters.
#include <cstddef>

namespace tavorin::platform {

class ProgressMeter {
public:
    virtual ~ProgressMeter() = default;
    // A new run over total items; whatever the last run showed goes.
    virtual void Start(std::size_t total) = 0;
    // One item done.
    virtual void Step() = 0;
};

// A meter that shows nothing, for callers without a window.
class NoMeter final : public ProgressMeter {
public:
    void Start(std::size_t) override {}
    void Step() override {}
};

}  // namespace tavorin::platform
