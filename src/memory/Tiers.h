#pragma once
// Reading the memory's two tiers: the recent blocks, which recordings
// write, and the main tables, which merges fill. A recent entry holds the
// merged values of its hash, so it stands for the main row of the hash and
// its sightings for main's of the same keys: a reader takes the recent one
// when there is one, else the main one.
//
// Read the recent tier before the main one: a merge only moves entries from
// recent to main, so an entry missed in recent is then found in main, and a
// key already seen in recent is passed over there.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/Error.h"
#include "memory/RecentBlocks.h"
#include "memory/Sqlite.h"

namespace tavorin::memory {

struct Capture {
    std::string name;
    std::int64_t taken = 0;
};

// Every capture by id: a few thousand rows, read whole.
inline std::vector<Capture> LoadCaptures(sqlite3* db, const std::string& path)
{
    std::vector<Capture> captures;
    sql::Statement all(db, "SELECT id, name, taken FROM captures", path);
    while (all.Step()) {
        const auto id = static_cast<std::size_t>(all.Int(0));
        if (id >= captures.size()) captures.resize(id + 1);
        captures[id] = {std::string(all.Bytes(1)), all.Int(2)};
    }
    return captures;
}

// The parts [0, n) is cut into, one per thread: up to 8, each of at least
// `least` items.
inline std::size_t PartsFor(std::size_t n, std::size_t least)
{
    return std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), 8), 1,
                                   n / least + 1);
}

// Runs work(part, begin, end) for the given number of parts of [0, n), each
// on a thread of its own (the first on the caller's). An error of any part
// is thrown here as Error, once every part has ended.
template <class Work>
void InParts(std::size_t n, std::size_t parts, const Work& work)
{
    std::vector<std::string> errors(parts);
    auto run = [&](std::size_t part) {
        const std::size_t size = (n + parts - 1) / parts;
        const std::size_t begin = std::min(n, part * size);
        try {
            work(part, begin, std::min(n, begin + size));
        } catch (const std::exception& e) {
            errors[part] = e.what();
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t part = 1; part < parts; ++part) pool.emplace_back(run, part);
    run(0);
    for (std::thread& t : pool) t.join();
    for (const std::string& e : errors)
        if (!e.empty()) throw base::Error(e);
}

// A hash's row, from whichever tier holds it.
struct HashRow {
    std::int64_t kind = 0;
    std::int64_t names = 0;
    bool hasSig = false;
    std::uint64_t sig = 0;
    std::string captures;
    std::int64_t appended = 0;  // 0: never
};

// An entry's row, and an entry from a row (its captures a view of the row's).
inline void ToRow(const RecentEntry& e, HashRow& row)
{
    row.kind = e.kind;
    row.names = e.names;
    row.hasSig = e.hasSig;
    row.sig = e.sig;
    row.captures.assign(e.captures);
    row.appended = e.appended;
}

inline void FromRow(const HashRow& row, RecentEntry& e)
{
    e.kind = row.kind;
    e.names = row.names;
    e.hasSig = row.hasSig;
    e.sig = row.sig;
    e.captures = row.captures;
    e.appended = row.appended;
}

// Reads one snapshot: use it inside a transaction, or while a read of the
// same connection holds one, as every caller does. It keeps the last recent
// block it read, so that hashes looked up in byte order seek once a block.
class TierReader {
public:
    TierReader(sqlite3* db, const std::string& path)
        : db_(db),
          path_(path),
          recentBlock_(db,
                       "SELECT first_hash, data FROM recent_blocks WHERE first_hash <= ?1 "
                       "ORDER BY first_hash DESC LIMIT 1",
                       path),
          mainHash_(db,
                    "SELECT kind, names, name_sig, captures, appended FROM hashes WHERE hash = ?1",
                    path),
          mainSightings_(
              db,
              "SELECT name, size, trip, first_capture, last_capture FROM sightings WHERE hash = ?1",
              path)
    {
    }

    enum Tiers { kRecent = 1, kMain = 2, kBoth = 3 };

    // False when neither tier knows the hash.
    bool Hash(std::string_view hash, HashRow& row, Tiers tiers = kBoth)
    {
        if (tiers & kRecent) {
            if (const RecentEntry* e = Recent(hash)) {
                ToRow(*e, row);
                return true;
            }
        }
        return (tiers & kMain) && ReadHash(hash, row);
    }

    // The recent entry of the hash, or null; it stays valid until the next
    // read of this reader.
    const RecentEntry* Recent(std::string_view hash)
    {
        if (entryValid_ && entry_.hash == hash) return &entry_;
        entryValid_ = false;
        // The block read last holds the hash if any block does, when the
        // hash falls between its first and its last entry.
        if (!(blockValid_ && blockFirst_ <= hash && hash <= blockLast_)) {
            blockValid_ = false;
            recentBlock_.Bind(1, hash);
            const bool found = recentBlock_.Step();
            if (found) {
                blockFirst_.assign(recentBlock_.Bytes(0));
                block_.assign(recentBlock_.Bytes(1));
            }
            recentBlock_.Reset();
            if (!found) return nullptr;
            if (!SplitBlock(block_, packed_) || packed_.empty()) ThrowDamaged(db_, path_);
            blockLast_.assign(packed_.back().hash);
            blockValid_ = true;
        }
        const auto at =
            std::lower_bound(packed_.begin(), packed_.end(), hash,
                             [](const PackedEntry& e, std::string_view h) { return e.hash < h; });
        if (at == packed_.end() || at->hash != hash) return nullptr;
        if (!DecodeEntry(at->bytes, entry_)) ThrowDamaged(db_, path_);
        entryValid_ = true;
        return &entry_;
    }

    // Calls each(name, size, trip, first_capture, last_capture) once for
    // every sighting key of the hash.
    template <class Each>
    void Sightings(std::string_view hash, Each&& each, Tiers tiers = kBoth)
    {
        SightingsWithTier(
            hash,
            [&](std::string_view name, std::string_view size, std::string_view trip,
                std::int64_t first, std::int64_t last, bool,
                bool) { each(name, size, trip, first, last); },
            tiers);
    }

    // As Sightings, each with two more: whether the recent tier gave it, and
    // whether main's sightings hold its key.
    template <class Each>
    void SightingsWithTier(std::string_view hash, Each&& each, Tiers tiers = kBoth)
    {
        keys_.clear();
        bool inMain = true;
        if (tiers & kRecent) {
            if (const RecentEntry* e = Recent(hash)) {
                for (const RecentSighting& s : e->sightings) {
                    if (tiers & kMain) keys_.push_back(Key(s.name, s.size, s.trip));
                    each(s.name, s.size, s.trip, s.first, s.last, true, s.inMain);
                }
                // Main's sightings of a hash come with its row (a merge moves
                // both): without the row there are none to look for.
                inMain = e->inMain;
            }
        }
        if ((tiers & kMain) && inMain) {
            mainSightings_.Bind(1, hash);
            while (mainSightings_.Step()) {
                const std::string_view name = mainSightings_.Bytes(0);
                const std::string_view size = mainSightings_.Bytes(1);
                const std::string_view trip = mainSightings_.Bytes(2);
                if (!keys_.empty() &&
                    std::find(keys_.begin(), keys_.end(), Key(name, size, trip)) != keys_.end())
                    continue;
                each(name, size, trip, mainSightings_.Int(3), mainSightings_.Int(4), false, true);
            }
            mainSightings_.Reset();
        }
    }

private:
    bool ReadHash(std::string_view hash, HashRow& row)
    {
        sql::Statement& get = mainHash_;
        get.Bind(1, hash);
        const bool found = get.Step();
        if (found) {
            row.kind = get.Int(0);
            row.names = get.Int(1);
            row.hasSig = !get.IsNull(2);
            row.sig = static_cast<std::uint64_t>(get.Int(2));
            row.captures.assign(get.Bytes(3));
            row.appended = get.IsNull(4) ? 0 : get.Int(4);
        }
        get.Reset();
        return found;
    }
    // The three fields with their lengths, so that no two keys run together.
    static std::string Key(std::string_view name, std::string_view size, std::string_view trip)
    {
        std::string key;
        for (std::string_view part : {name, size, trip}) {
            key += std::to_string(part.size());
            key += ':';
            key.append(part);
        }
        return key;
    }

    sqlite3* db_;
    const std::string& path_;
    sql::Statement recentBlock_, mainHash_, mainSightings_;
    std::vector<std::string> keys_;
    // The recent block read last, split, and the entry decoded last.
    bool blockValid_ = false;
    std::string block_, blockFirst_, blockLast_;
    std::vector<PackedEntry> packed_;
    bool entryValid_ = false;
    RecentEntry entry_;
};

}  // namespace tavorin::memory
