#pragma once
// The recent tier: what recordings and appends wrote since the last merge,
// as whole entries of a hash (its row and its sightings) packed into small
// blocks in hash order. Blocks cover disjoint hash ranges and each is keyed
// by its first hash, so one seek finds the block that may hold a hash. A
// recording of a few hundred thousand hashes then writes a few ten thousand
// blocks, not a row for every hash and every sighting.
//
// An entry is complete: it holds the merged values of its hash, so it stands
// for main's row of the hash, and its sightings stand for main's sightings of
// the same keys. Main's other sightings of the hash still count.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "memory/Sqlite.h"

namespace tavorin::memory {

struct RecentSighting {
    std::string_view name, size, trip;
    std::int64_t first = 0, last = 0;  // capture ids
    bool inMain = false;               // main's sightings hold this key too
};

struct RecentEntry {
    std::string_view hash;
    std::int64_t kind = 0;
    std::int64_t names = 0;
    bool hasSig = false;
    std::uint64_t sig = 0;
    std::string_view captures;
    std::int64_t appended = 0;              // 0: never
    bool inMain = false;                    // main's hashes hold this hash too
    std::vector<RecentSighting> sightings;  // in key order: name, size, trip
};

// One encoded entry inside a buffer: its hash, all its bytes, and what it
// adds to the counts of the memory beside main's rows.
struct PackedEntry {
    std::string_view hash;
    std::string_view bytes;
    bool freshHash = false;
    std::uint32_t freshSightings = 0;
};

// Appends the encoding of e to out.
void AppendEntry(std::string& out, const RecentEntry& e);

// The entries of a block's bytes in order; false when the bytes are damaged.
bool SplitBlock(std::string_view block, std::vector<PackedEntry>& entries);

// Decodes one packed entry; its views point into the entry's bytes. False
// when the bytes are damaged.
bool DecodeEntry(std::string_view bytes, RecentEntry& e);

// The damage found in a block, said as SQLite says it of a damaged page.
[[noreturn]] void ThrowDamaged(sqlite3* db, const std::string& path);

// Writes entries into the recent tier inside the caller's transaction. Each
// goes into the block whose range holds its hash and replaces the entry of
// the same hash there; a block that grows past its size is cut in two.
class RecentWriter {
public:
    // blockBytes: the size past which a block is cut; 0 for what fits the
    // file's pages.
    RecentWriter(sqlite3* db, const std::string& path, std::size_t blockBytes = 0);
    // entries in byte order of their hashes, each hash once. midway, when
    // given, is called once about half of them are written.
    void Write(const std::vector<PackedEntry>& entries,
               const std::function<void()>& midway = nullptr);
    // Writes entries, in order, as blocks of their own; the first block takes
    // the place of a block keyed by the first entry's hash. No other block
    // may start within their range.
    void WriteBlocks(const std::vector<PackedEntry>& entries);

private:
    sqlite3* db_;
    const std::string& path_;
    sql::Statement at_, next_, put_;
    std::size_t target_;
    std::string data_;
    // Blocks read by Write, kept for their buffers.
    struct Read {
        std::string key, data;
    };
    std::vector<Read> read_;
    std::string from_;
};

}  // namespace tavorin::memory
