#pragma once
// What the labels need of each hash, kept in memory for the hashes of the
// grid's rows: the first rebuild after a scan finds them all here (the scan's
// recording leaves them), and a rebuild after a filter change reads nothing
// from the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavorin::memory {

struct NameDates {
    std::string name;
    std::int64_t first = INT64_MAX;
    std::int64_t last = INT64_MIN;
};

struct HashInfo {
    bool found = false;  // remembered at all
    std::int64_t names = 0;
    bool hasSig = false;
    std::uint64_t sig = 0;
    std::string captures;  // capture ids, see Encoding.h
    std::int64_t appended = 0;
    bool namesRead = false;  // nameDates is filled
    std::vector<NameDates> nameDates;
};

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept
    {
        return std::hash<std::string_view>()(s);
    }
};

struct LabelCache {
    // Past this many hashes the cache starts afresh: it serves one grid.
    static constexpr std::size_t kMaxHashes = 4'000'000;
    std::unordered_map<std::string, HashInfo, StringHash, std::equal_to<>> hashes;
    // SQLite's data_version when the cache was last right: another copy's
    // commit changes it, and the cache is dropped.
    std::int64_t dataVersion = -1;

    HashInfo* Find(std::string_view hash)
    {
        auto it = hashes.find(hash);
        return it == hashes.end() ? nullptr : &it->second;
    }
    // Called before a batch of Finds and Puts, whose pointers stay valid
    // until the next Trim.
    void Trim()
    {
        if (hashes.size() >= kMaxHashes) hashes.clear();
    }
    HashInfo& Put(std::string_view hash, HashInfo info)
    {
        return hashes.insert_or_assign(std::string(hash), std::move(info)).first->second;
    }
};

}  // namespace tavorin::memory
