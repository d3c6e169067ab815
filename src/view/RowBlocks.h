#pragma once
// Work over a million grid rows spread on the shared worker pool. The
// grids' cells may be read side by side (each thread keeps the row it cut
// last), so note sources fill their rows in blocks while the GUI thread
// waits for them.
#include <algorithm>
#include <cstddef>

#include "text/WorkerPool.h"

namespace tavorin::view {

// Runs work(from, to) over [0, count) in blocks on the shared pool, or at
// once when there are few rows; errors come back to the caller.
template <class Work>
void InBlocks(std::size_t count, Work work)
{
    constexpr std::size_t kSequentialBelow = 20000;
    text::WorkerPool& pool = text::WorkerPool::Shared();
    if (count < kSequentialBelow || pool.Threads() < 2) {
        work(std::size_t{0}, count);
        return;
    }
    const std::size_t blocks =
        std::min<std::size_t>(pool.Threads(), count / (kSequentialBelow / 4));
    const std::size_t size = (count + blocks - 1) / blocks;
    pool.RunEach(blocks, [&](std::size_t b) {
        work(std::min(count, b * size), std::min(count, (b + 1) * size));
    });
}

}  // namespace tavorin::view
