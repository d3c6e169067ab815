#pragma once
// Threads that wait for one another and then go on together, as
// std::latch::arrive_and_wait. Not std::latch: where there is no futex
// (MinGW-w64) libstdc++'s atomic wait can miss the wake and hang for good.
#include <condition_variable>
#include <mutex>

namespace tavorin::testing {

class StartTogether {
public:
    explicit StartTogether(int count) : left_(count) {}

    void ArriveAndWait()
    {
        std::unique_lock lock(mutex_);
        if (--left_ == 0) {
            changed_.notify_all();
            return;
        }
        changed_.wait(lock, [this] { return left_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int left_;
};

}  // namespace tavorin::testing
