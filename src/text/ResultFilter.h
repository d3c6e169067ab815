#pragma once
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// The filter of the result grids over result lines cut into fields once: a
// filter after the scan only tests the lines and returns the indexes of the
// kept ones, on the worker threads for a big list.
namespace tavorin::text {

class NameRule;
class WorkerPool;

class ResultFilter {
public:
    // The kept lines in list order, split as the grids are: kind "1" (field
    // 8) to the Winny grid, every other line to the Share grid.
    struct Kept {
        std::vector<std::uint32_t> winny;
        std::vector<std::uint32_t> share;
    };

    // lines must stay as they are while the filter is used. pool: nullptr
    // for the process's shared pool. Below sequentialBelow lines the work
    // stays on the calling thread.
    static constexpr std::size_t kSequentialBelow = 20000;
    explicit ResultFilter(const std::vector<std::string>& lines, WorkerPool* pool = nullptr,
                          std::size_t sequentialBelow = kSequentialBelow);

    // What the grids keep: lines passing keyword as a word rule (when not
    // empty) whose trip (field 4) is trip (when not empty). Call it from a
    // thread that is not one of the pool's workers. Once stop is requested
    // the blocks give up early and what comes back is incomplete: the caller
    // that asked for the stop drops it.
    Kept Filter(std::string_view keyword, std::string_view trip, std::stop_token stop = {}) const;
    // The same with names in place of the word rule: a line passes when
    // names accepts its file name (the grid's file name cell, empty when the
    // line has none).
    Kept Filter(const NameRule& names, std::string_view trip, std::stop_token stop = {}) const;

    std::size_t LineCount() const noexcept { return split_.size(); }
    const std::vector<std::string>& Lines() const noexcept { return lines_; }

    // The grid cell of line i that the rows and marks need, from the split:
    // whether the line has a hash cell (cell 5) and that cell (empty without
    // one).
    bool HasHashCell(std::uint32_t i) const noexcept { return split_[i].hashCell; }
    std::string_view HashOf(std::uint32_t i) const noexcept
    {
        return std::string_view(lines_[i]).substr(split_[i].hashBegin, split_[i].hashSize);
    }
    // The file name cell of line i (empty when the line has none), as the
    // grid cuts it.
    std::string_view FileOf(std::uint32_t i) const noexcept;

private:
    struct Line {
        std::uint32_t tripBegin;
        std::uint32_t tripSize;
        std::uint32_t hashBegin;
        std::uint32_t hashSize;
        bool winny;
        bool hashCell;
        // Where the file name cell begins, in the room the record has
        // anyway: 0 without one, kFar when it begins too far to say here.
        std::uint16_t fileAt;
    };
    static constexpr std::uint16_t kFar = 0xFFFF;
    template <class Work>
    void InBlocks(std::size_t count, Work work) const;
    template <class Keep>
    Kept KeptBy(Keep keep, std::string_view trip, std::stop_token stop) const;

    const std::vector<std::string>& lines_;
    WorkerPool* pool_;
    std::size_t sequentialBelow_;
    std::vector<Line> split_;
};

}  // namespace tavorin::text
