#include "text/WorkerPool.h"

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include "base/WindowsApi.h"
#endif

#include <algorithm>
#include <exception>
#include <utility>

namespace tavorin::text {

namespace {
constexpr unsigned kMostThreads = 16;
}

WorkerPool::WorkerPool(unsigned threads)
{
    threads = std::max(1u, threads);
    workers_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        workers_.emplace_back([this] { Work(); });
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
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

void WorkerPool::RunEach(std::size_t count, const std::function<void(std::size_t)>& task)
{
    // A count under a mutex, not std::latch: where there is no futex
    // (MinGW-w64) libstdc++'s atomic wait can miss the wake and hang.
    std::mutex doneMutex;
    std::condition_variable allDone;
    std::size_t left = count;
    std::vector<std::exception_ptr> errors(count);
    for (std::size_t i = 0; i < count; ++i) {
        Submit([&, i] {
            try {
                task(i);
            } catch (...) {
                errors[i] = std::current_exception();
            }
            std::lock_guard lock(doneMutex);
            if (--left == 0) allDone.notify_one();
        });
    }
    {
        std::unique_lock lock(doneMutex);
        allDone.wait(lock, [&] { return left == 0; });
    }
    for (const std::exception_ptr& e : errors) {
        if (e) std::rethrow_exception(e);
    }
}

void WorkerPool::Work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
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
#elif defined(_WIN32)
    // The processors this process may run on (start /affinity, a job object);
    // a machine of more than 64 has several groups and the mask tells one.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
        for (; process != 0; process &= process - 1) ++n;
    }
#endif
    if (n == 0) n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, kMostThreads);
}

WorkerPool& WorkerPool::Shared()
{
    static WorkerPool pool(MachineThreads());
    return pool;
}

}  // namespace tavorin::text
