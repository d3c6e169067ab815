#pragma once
// What the labels need of each hash, kept in memory for the hashes of the
// grid's rows: the first rebuild after a scan finds them all here (the scan's
// recording leaves them), and a rebuild after a filter change reads nothing
// from the file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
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
    // The spelling the memory holds the hash under when it is not the row's
    // (another case of its letters); empty when it is.
    std::string spelling;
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

// Split by hash into shards, so that a recording's or a lookup's many new
// hashes go in on several threads, each filling shards of its own.
struct LabelCache {
    // Past this many hashes the cache starts afresh: it serves one grid.
    static constexpr std::size_t kMaxHashes = 4'000'000;
    static constexpr std::size_t kShards = 64;
    using Map = std::unordered_map<std::string, HashInfo, StringHash, std::equal_to<>>;
    std::array<Map, kShards> shards;
    // SQLite's data_version when the cache was last right: another copy's
    // commit changes it, and the cache is dropped.
    std::int64_t dataVersion = -1;

    // The top bits: the maps inside use the same hash for their buckets.
    static std::size_t ShardOf(std::string_view hash)
    {
        return (StringHash()(hash) >> 32) % kShards;
    }
    std::size_t Size() const
    {
        std::size_t n = 0;
        for (const Map& m : shards) n += m.size();
        return n;
    }
    void Clear()
    {
        InParallel([&](std::size_t shard) { Map().swap(shards[shard]); });
    }
    HashInfo* Find(std::string_view hash)
    {
        Map& m = shards[ShardOf(hash)];
        auto it = m.find(hash);
        return it == m.end() ? nullptr : &it->second;
    }
    // Called before a batch of Finds and Puts, whose pointers stay valid
    // until the next Trim.
    void Trim()
    {
        if (Size() >= kMaxHashes) Clear();
    }
    HashInfo& Put(std::string_view hash, HashInfo info)
    {
        return shards[ShardOf(hash)]
            .insert_or_assign(std::string(hash), std::move(info))
            .first->second;
    }
    // Put of every hashes[i] with infos[i], the later of two equal hashes
    // winning as with Put one after the other.
    void PutAll(const std::vector<std::string_view>& hashes, std::vector<HashInfo>& infos)
    {
        std::array<std::vector<std::uint32_t>, kShards> in;
        for (std::uint32_t i = 0; i < hashes.size(); ++i) in[ShardOf(hashes[i])].push_back(i);
        InParallel([&](std::size_t shard) {
            Map& m = shards[shard];
            m.reserve(m.size() + in[shard].size());
            for (std::uint32_t i : in[shard])
                m.insert_or_assign(std::string(hashes[i]), std::move(infos[i]));
        });
    }

private:
    // work(shard) for every shard, the shards dealt out to a few threads.
    template <class Work>
    static void InParallel(Work work)
    {
        const std::size_t threads =
            std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
        std::vector<std::thread> pool;
        for (std::size_t t = 1; t < threads; ++t)
            pool.emplace_back([&, t] {
                for (std::size_t shard = t; shard < kShards; shard += threads) work(shard);
            });
        for (std::size_t shard = 0; shard < kShards; shard += threads) work(shard);
        for (std::thread& t : pool) t.join();
    }
};

}  // namespace tavorin::memory
