#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of worker threads taking tasks in the order given. Tasks must
// not throw: they keep their own errors for whoever waits on them.
namespace tavorin::text {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    // Runs the tasks still queued, then joins the workers.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned Threads() const noexcept { return static_cast<unsigned>(workers_.size()); }
    void Submit(std::function<void()> task);
    // Runs task(0) .. task(count - 1) on the workers and waits for them all;
    // the first error a task threw is thrown here. Not from a task of this
    // pool: it would wait on itself.
    void RunEach(std::size_t count, const std::function<void(std::size_t)>& task);

    // The processors this process may run on (taskset counts), 1 to 16.
    static unsigned MachineThreads();
    // One pool of MachineThreads() workers for the whole process, made on
    // first use.
    static WorkerPool& Shared();

private:
    void Work();

    std::mutex mutex_;
    // A plain condition variable and a flag, not condition_variable_any with
    // the jthreads' stop tokens: under MinGW-w64 that wait can miss a wake.
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::jthread> workers_;
};

}  // namespace tavorin::text
