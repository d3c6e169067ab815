#pragma once
// The names of the remembered sightings packed into large BLOBs (table
// name_blocks), so that a history search learns at memory speed which
// names its words can match before it reads a single sighting.
//
// A block is a run of records, one per (hash, name) pair recorded: a
// LEB128 number (name length << 4 | prefix length), the first bytes of the
// hash (at most kHashPrefix) and the name. The hash's first bytes lead back
// to the rows: every hash starting with them lies in one key range of the
// sightings' primary key. Blocks only grow at the end of the table; the
// last one is topped up to kBlockBytes, then a new one begins.
#include <sqlite3.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin::text {
class WordRule;
}  // namespace tavorin::text

namespace tavorin::memory {

inline constexpr std::size_t kHashPrefix = 8;
inline constexpr std::size_t kBlockBytes = 65536;

// Collects the records of one recording and appends them to the blocks, in
// the caller's transaction.
class NameBlockWriter {
public:
    NameBlockWriter(sqlite3* db, const std::string& path) : db_(db), path_(path) {}

    // Pairs come in hash order; the same prefix with the same name again
    // (a second size or trip, or another hash that shares the prefix) is
    // kept once. Empty names are left out: only the empty rule matches
    // them, and it reads every sighting anyway.
    void Add(std::string_view hash, std::string_view name);
    // Writes what was added. Add may go on afterwards.
    void Flush();

private:
    sqlite3* db_;
    const std::string& path_;
    std::string bytes_;                // whole records
    std::vector<std::size_t> starts_;  // where each record of bytes_ begins
    std::string prefix_;               // the prefix of the last record added
    // The names added under prefix_ since the last Flush, as places in bytes_.
    std::vector<std::pair<std::size_t, std::size_t>> names_;
};

// The schema step that adds the blocks and fills them from the sightings of
// both tiers.
void AddNameBlocks(sqlite3* db, const std::string& path);

// A key range [low, high) of sightings.hash; no upper end unless bounded.
struct HashRange {
    std::string low;
    std::string high;
    bool bounded = true;
};

// The key ranges holding every sighting whose name rule accepts: sorted,
// disjoint, empty when no name can match. ruleText is the text rule was
// made of (full-width spaces already half-width). nullopt when more than
// most names match before half of the blocks are read (more than four
// times most in all), or when a block cannot be read as records: the
// caller then reads every sighting.
std::optional<std::vector<HashRange>> MatchingRanges(sqlite3* db, const std::string& path,
                                                     std::string_view ruleText,
                                                     const text::WordRule& rule, std::size_t most);

}  // namespace tavorin::memory
