#pragma once
// Reading the memory's two tiers: the recent tables, which recordings
// write, and the main ones, which merges fill. A recent row holds the merged
// values of its key, so it stands for the main row with the same key: a
// reader takes the recent row when there is one, else the main one.
//
// Read the recent tier before the main one: a merge only moves rows from
// recent to main, so a row missed in recent is then found in main, and a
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
        if (!e.empty()) throw Error(e);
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

class TierReader {
public:
    TierReader(sqlite3* db, const std::string& path)
        : recentHash_(db, HashSql("recent_hashes"), path),
          mainHash_(db, HashSql("hashes"), path),
          recentSightings_(db, SightingsSql("recent_sightings"), path),
          mainSightings_(db, SightingsSql("sightings"), path)
    {
    }

    enum Tiers { kRecent = 1, kMain = 2, kBoth = 3 };

    // False when neither tier knows the hash.
    bool Hash(std::string_view hash, HashRow& row, Tiers tiers = kBoth)
    {
        return ((tiers & kRecent) && ReadHash(recentHash_, hash, row)) ||
               ((tiers & kMain) && ReadHash(mainHash_, hash, row));
    }

    // Calls each(name, size, trip, first_capture, last_capture) once for
    // every sighting key of the hash.
    template <class Each>
    void Sightings(std::string_view hash, Each&& each, Tiers tiers = kBoth)
    {
        keys_.clear();
        if (tiers & kRecent) {
            recentSightings_.Bind(1, hash);
            while (recentSightings_.Step()) {
                const std::string_view name = recentSightings_.Bytes(0);
                const std::string_view size = recentSightings_.Bytes(1);
                const std::string_view trip = recentSightings_.Bytes(2);
                if (tiers & kMain) keys_.push_back(Key(name, size, trip));
                each(name, size, trip, recentSightings_.Int(3), recentSightings_.Int(4));
            }
            recentSightings_.Reset();
        }
        if (tiers & kMain) {
            mainSightings_.Bind(1, hash);
            while (mainSightings_.Step()) {
                const std::string_view name = mainSightings_.Bytes(0);
                const std::string_view size = mainSightings_.Bytes(1);
                const std::string_view trip = mainSightings_.Bytes(2);
                if (!keys_.empty() &&
                    std::find(keys_.begin(), keys_.end(), Key(name, size, trip)) != keys_.end())
                    continue;
                each(name, size, trip, mainSightings_.Int(3), mainSightings_.Int(4));
            }
            mainSightings_.Reset();
        }
    }

private:
    static std::string HashSql(const char* table)
    {
        return std::string("SELECT kind, names, name_sig, captures, appended FROM ") + table +
               " WHERE hash = ?1";
    }
    static std::string SightingsSql(const char* table)
    {
        return std::string("SELECT name, size, trip, first_capture, last_capture FROM ") + table +
               " WHERE hash = ?1";
    }
    static bool ReadHash(sql::Statement& get, std::string_view hash, HashRow& row)
    {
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

    sql::Statement recentHash_, mainHash_, recentSightings_, mainSightings_;
    std::vector<std::string> keys_;
};

}  // namespace tavorin::memory
