#include "text/WorkerPool.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <utility>

namespace tavorin {

namespace {
constexpr unsigned kMostThreads = 16;
}

WorkerPool::WorkerPool(unsigned threads)
{
    threads = std::max(1u, threads);
    workers_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        workers_.emplace_back([this](std::stop_token stop) { Work(stop); });
    }
}

WorkerPool::~WorkerPool()
{
    for (std::jthread& w : workers_) w.request_stop();
    wake_.notify_all();
    workers_.clear();  // joins
}

void WorkerPool::Submit(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::Work(std::stop_token stop)
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [this] { return !tasks_.empty(); });
            if (tasks_.empty()) return;  // stopped with nothing left to do
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

unsigned WorkerPool::MachineThreads()
{
    unsigned n = 0;
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
#endif
    if (n == 0) n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, kMostThreads);
}

WorkerPool& WorkerPool::Shared()
{
    static WorkerPool pool(MachineThreads());
    return pool;
}

}  // namespace tavorin
