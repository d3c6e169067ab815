/*
 * Cuts every result line once, in the constructor, into offsets and flags, so that a later filter
 * reads the trip and the winny flag without splitting the line again. Both Filter overloads hand
 * KeptBy a test for one line; KeptBy runs it over blocks of lines through InBlocks and joins the
 * indexes that each block kept. The offsets count from the start of the caller's strings, so they
 * would be wrong for a line changed afterwards.
 */
#include "text/ResultFilter.h"

#include <algorithm>

#include "text/NameRule.h"
#include "text/PostHeader.h"
#include "text/ResultColumns.h"
#include "text/ResultFields.h"
#include "text/TextFields.h"
#include "text/WorkerPool.h"

namespace tavorin::text {

namespace {
// Lines per task: big enough that a task costs far more than its hand-over.
constexpr std::size_t kBlock = 16384;
}  // namespace

// Calls work with a block number and that block's half-open range of lines. 40000 lines give three
// blocks, the last one 32768 to 39999; no lines give no call. On the calling thread the blocks run
// in order, but on the pool work must not rely on any order.
template <class Work>
void ResultFilter::InBlocks(std::size_t count, Work work) const
{
    const std::size_t blocks = (count + kBlock - 1) / kBlock;
    WorkerPool& pool = pool_ ? *pool_ : WorkerPool::Shared();
    if (count < sequentialBelow_ || blocks < 2 || pool.Threads() < 2) {
        for (std::size_t b = 0; b < blocks; ++b)
            work(b, b * kBlock, std::min(count, (b + 1) * kBlock));
        return;
    }
    pool.RunEach(blocks,
                 [&](std::size_t b) { work(b, b * kBlock, std::min(count, (b + 1) * kBlock)); });
}

ResultFilter::ResultFilter(const std::vector<std::string>& lines, WorkerPool* pool,
                           std::size_t sequentialBelow)
    : lines_(lines), pool_(pool), sequentialBelow_(sequentialBelow), split_(lines.size())
{
    // split_ has its full size already and each block writes only its own elements, so the workers
    // need no lock.
    InBlocks(lines.size(), [this](std::size_t, std::size_t begin, std::size_t end) {
        ResultFields fields;
        for (std::size_t i = begin; i < end; ++i) {
            const std::string& line = lines_[i];
            fields.Split(line);
            const std::string_view trip = fields.trip();
            // Cells past the line's end have no storage to point into.
            auto begin = [&line](std::string_view cell) {
                return cell.empty() ? 0u : static_cast<std::uint32_t>(cell.data() - line.data());
            };
            // trip() answers as NthField does: for a line "5,x,a.zip" it gives the last field,
            // "a.zip". The hash is taken only from a cell the line delivers, so a short line has
            // none.
            const bool hashCell = fields.hasCell(kHashCol);
            const std::string_view hash = hashCell ? fields.field[kHashCol] : std::string_view();
            std::uint16_t fileAt = 0;
            if (fields.hasCell(kFileCol)) {
                const auto at =
                    static_cast<std::size_t>(fields.field[kFileCol].data() - line.data());
                // Two commas come before the file name, so its offset is at least 2 and 0 is free
                // to mean no cell. Offsets from 65535 up become kFar, and FileOf cuts such a line
                // again.
                fileAt = at < kFar ? static_cast<std::uint16_t>(at) : kFar;
            }
            split_[i] = {begin(trip),
                         static_cast<std::uint32_t>(trip.size()),
                         begin(hash),
                         static_cast<std::uint32_t>(hash.size()),
                         fields.isWinny(),
                         hashCell,
                         fileAt};
        }
    });
}

std::string_view ResultFilter::FileOf(std::uint32_t i) const noexcept
{
    const std::uint16_t at = split_[i].fileAt;
    if (at == 0) return {};
    std::string_view rest = lines_[i];
    if (at != kFar) {
        rest.remove_prefix(at);
        return PopField(rest);
    }
    // ResultFields' cells: a field is a cell while the rest before it is not
    // empty.
    for (int k = 0; k < kFileCol; ++k) {
        if (rest.empty()) return {};
        (void)PopField(rest);
    }
    return rest.empty() ? std::string_view() : PopField(rest);
}

ResultFilter::Kept ResultFilter::Filter(std::string_view keyword, std::string_view trip,
                                        std::stop_token stop) const
{
    const WordRule rule(keyword);
    return KeptBy([&](std::size_t i) { return keyword.empty() || rule.Matches(lines_[i]); }, trip,
                  stop);
}

ResultFilter::Kept ResultFilter::Filter(const NameRule& names, std::string_view trip,
                                        std::stop_token stop) const
{
    return KeptBy(
        [&](std::size_t i) { return names.Matches(FileOf(static_cast<std::uint32_t>(i))); }, trip,
        stop);
}

template <class Keep>
ResultFilter::Kept ResultFilter::KeptBy(Keep keep, std::string_view trip,
                                        std::stop_token stop) const
{
    // Must be the same count as InBlocks works out, since the block number indexes parts.
    const std::size_t blocks = (lines_.size() + kBlock - 1) / kBlock;
    std::vector<Kept> parts(blocks);
    // Each block keeps its own lists; the memory of one is never touched by
    // another worker, and joining them in block order keeps the list order.
    InBlocks(lines_.size(), [&](std::size_t b, std::size_t begin, std::size_t end) {
        Kept& part = parts[b];
        // kBlock is a multiple of 1024, so the stop test falls on the first line of each block
        // too, and a block begun after the stop returns at once.
        for (std::size_t i = begin; i < end; ++i) {
            // A key pressed meanwhile makes this result stale.
            if ((i & 1023) == 0 && stop.stop_requested()) return;
            if (!keep(i)) continue;
            const Line& s = split_[i];
            if (!trip.empty() &&
                std::string_view(lines_[i]).substr(s.tripBegin, s.tripSize) != trip)
                continue;
            (s.winny ? part.winny : part.share).push_back(static_cast<std::uint32_t>(i));
        }
    });
    Kept kept;
    std::size_t winny = 0;
    std::size_t share = 0;
    // Counting first lets each joined list be allocated once.
    for (const Kept& part : parts) {
        winny += part.winny.size();
        share += part.share.size();
    }
    kept.winny.reserve(winny);
    kept.share.reserve(share);
    for (const Kept& part : parts) {
        kept.winny.insert(kept.winny.end(), part.winny.begin(), part.winny.end());
        kept.share.insert(kept.share.end(), part.share.begin(), part.share.end());
    }
    return kept;
}

}  // namespace tavorin::text
