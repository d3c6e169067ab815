#include "memory/RecentBlocks.h"

#include <algorithm>

namespace tavorin::memory {

namespace {

// An entry: its length, the hash, flags, the fresh sightings (so that a
// block's counts need no decoding of the rest), then the row's values and
// the sightings. Numbers are LEB128, signed ones zigzagged first.
constexpr unsigned char kHasSig = 1;
constexpr unsigned char kInMain = 2;

void PutVarint(std::string& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void PutSigned(std::string& out, std::int64_t v)
{
    PutVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

void PutBytes(std::string& out, std::string_view bytes)
{
    PutVarint(out, bytes.size());
    out.append(bytes);
}

// Reads from a view that shrinks as it goes; any read past its end fails the
// whole decoding.
struct Cursor {
    std::string_view rest;
    bool ok = true;

    std::uint64_t Varint()
    {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (rest.empty()) break;
            const auto b = static_cast<unsigned char>(rest.front());
            rest.remove_prefix(1);
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    std::int64_t Signed()
    {
        const std::uint64_t v = Varint();
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    std::string_view Bytes()
    {
        const std::uint64_t n = Varint();
        if (!ok || n > rest.size()) {
            ok = false;
            return {};
        }
        const std::string_view b = rest.substr(0, n);
        rest.remove_prefix(n);
        return b;
    }
    unsigned char Byte()
    {
        if (rest.empty()) {
            ok = false;
            return 0;
        }
        const auto b = static_cast<unsigned char>(rest.front());
        rest.remove_prefix(1);
        return b;
    }
};

// Entries past this size go to a block of their own: a block then stays
// within one page of the table's B-tree (SQLite moves the rest of a larger
// row to overflow pages, and a lookup would read them all).
std::size_t TargetFor(sqlite3* db, const std::string& path)
{
    sql::Statement size(db, "PRAGMA page_size", path);
    const std::int64_t page = size.Step() ? size.Int(0) : 4096;
    // An index B-tree's largest local payload, less the key and counts.
    const std::int64_t local = (page - 12) * 64 / 255 - 23;
    return static_cast<std::size_t>(std::max<std::int64_t>(local - 96, 256));
}

}  // namespace

void AppendEntry(std::string& out, const RecentEntry& e)
{
    // Hundreds of thousands of entries a recording: one buffer each thread.
    thread_local std::string body;
    body.clear();
    PutBytes(body, e.hash);
    body.push_back(static_cast<char>((e.hasSig ? kHasSig : 0) | (e.inMain ? kInMain : 0)));
    std::uint64_t fresh = 0;
    for (const RecentSighting& s : e.sightings) fresh += s.inMain ? 0 : 1;
    PutVarint(body, fresh);
    PutSigned(body, e.kind);
    PutSigned(body, e.names);
    if (e.hasSig)
        for (int i = 0; i < 8; ++i) body.push_back(static_cast<char>((e.sig >> (8 * i)) & 0xff));
    PutBytes(body, e.captures);
    PutSigned(body, e.appended);
    PutVarint(body, e.sightings.size());
    for (const RecentSighting& s : e.sightings) {
        PutBytes(body, s.name);
        PutBytes(body, s.size);
        PutBytes(body, s.trip);
        PutSigned(body, s.first);
        PutSigned(body, s.last);
        body.push_back(s.inMain ? 1 : 0);
    }
    PutVarint(out, body.size());
    out += body;
}

bool SplitBlock(std::string_view block, std::vector<PackedEntry>& entries)
{
    entries.clear();
    Cursor c{block};
    while (!c.rest.empty()) {
        const char* start = c.rest.data();
        const std::string_view body = c.Bytes();
        if (!c.ok) return false;
        Cursor head{body};
        PackedEntry e;
        e.hash = head.Bytes();
        const unsigned char flags = head.Byte();
        e.freshHash = !(flags & kInMain);
        e.freshSightings = static_cast<std::uint32_t>(head.Varint());
        if (!head.ok || e.hash.empty()) return false;
        e.bytes = std::string_view(start, static_cast<std::size_t>(c.rest.data() - start));
        // In byte order, each hash once: anything else is damage.
        if (!entries.empty() && !(entries.back().hash < e.hash)) return false;
        entries.push_back(e);
    }
    return true;
}

bool DecodeEntry(std::string_view bytes, RecentEntry& e)
{
    Cursor outer{bytes};
    Cursor c{outer.Bytes()};
    if (!outer.ok) return false;
    e.hash = c.Bytes();
    const unsigned char flags = c.Byte();
    e.hasSig = flags & kHasSig;
    e.inMain = flags & kInMain;
    c.Varint();  // the fresh sightings, counted again below
    e.kind = c.Signed();
    e.names = c.Signed();
    e.sig = 0;
    if (e.hasSig) {
        for (int i = 0; i < 8; ++i) e.sig |= static_cast<std::uint64_t>(c.Byte()) << (8 * i);
    }
    e.captures = c.Bytes();
    e.appended = c.Signed();
    const std::uint64_t n = c.Varint();
    e.sightings.clear();
    // Each sighting takes at least six bytes: a damaged count cannot make a
    // huge allocation.
    if (!c.ok || n > c.rest.size() / 6) return false;
    e.sightings.resize(static_cast<std::size_t>(n));
    for (RecentSighting& s : e.sightings) {
        s.name = c.Bytes();
        s.size = c.Bytes();
        s.trip = c.Bytes();
        s.first = c.Signed();
        s.last = c.Signed();
        s.inMain = c.Byte() != 0;
    }
    return c.ok && c.rest.empty();
}

void ThrowDamaged(sqlite3* db, const std::string& path)
{
    throw sql::CorruptError(sql::Message(db, SQLITE_CORRUPT, path));
}

RecentWriter::RecentWriter(sqlite3* db, const std::string& path, std::size_t blockBytes)
    : db_(db),
      path_(path),
      at_(db,
          "SELECT first_hash, data FROM recent_blocks WHERE first_hash <= ?1 "
          "ORDER BY first_hash DESC LIMIT 1",
          path),
      next_(db,
            "SELECT first_hash, data FROM recent_blocks WHERE first_hash > ?1 "
            "ORDER BY first_hash LIMIT ?2",
            path),
      put_(db,
           "INSERT OR REPLACE INTO recent_blocks(first_hash, hashes, fresh_hashes, "
           "fresh_sightings, data) VALUES(?1, ?2, ?3, ?4, ?5)",
           path),
      target_(blockBytes > 0 ? blockBytes : TargetFor(db, path))
{
}

void RecentWriter::Write(const std::vector<PackedEntry>& entries,
                         const std::function<void()>& midway)
{
    std::vector<PackedEntry> held;
    std::vector<PackedEntry> merged;
    bool calledMidway = !midway;
    // The blocks read after the one that holds the next entry: more while
    // the entries touch nearly every block (a recording as big as the tier),
    // one while they fall far apart, so that few blocks are read for nothing.
    std::int64_t ahead = 1;
    for (std::size_t i = 0; i < entries.size();) {
        const std::string_view hash = entries[i].hash;
        // The block whose range holds hash (none: hash is below every block)
        // and those after it, all read before anything is written.
        read_.resize(1);
        at_.Bind(1, hash);
        const bool inBlock = at_.Step();
        if (inBlock) {
            read_[0].key.assign(at_.Bytes(0));
            read_[0].data.assign(at_.Bytes(1));
        }
        at_.Reset();
        // Bound by view: a copy of its own, as read_ may grow meanwhile.
        from_.assign(inBlock ? std::string_view(read_[0].key) : hash);
        next_.Bind(1, std::string_view(from_));
        next_.Bind(2, ahead);
        std::size_t count = 1;
        for (; next_.Step(); ++count) {
            if (read_.size() == count) read_.emplace_back();
            read_[count].key.assign(next_.Bytes(0));
            read_[count].data.assign(next_.Bytes(1));
        }
        next_.Reset();
        // A block's range ends where the next one begins. The last block read
        // waits for the next round, its end unknown, unless none follows.
        const bool last = static_cast<std::int64_t>(count - 1) < ahead;
        const std::size_t ranges = last ? count : count - 1;
        std::size_t touched = 0;
        for (std::size_t r = 0; r < ranges && i < entries.size(); ++r) {
            const bool bounded = r + 1 < count;
            std::size_t j = i;
            while (j < entries.size() && (!bounded || entries[j].hash < read_[r + 1].key)) ++j;
            if (j == i) continue;
            ++touched;
            held.clear();
            if ((r > 0 || inBlock) && !SplitBlock(read_[r].data, held)) ThrowDamaged(db_, path_);
            // The block's entries with the new ones in, a new one in place of
            // the old entry of its hash.
            merged.clear();
            std::size_t k = 0;
            for (std::size_t n = i; n < j; ++n) {
                while (k < held.size() && held[k].hash < entries[n].hash)
                    merged.push_back(held[k++]);
                if (k < held.size() && held[k].hash == entries[n].hash) ++k;
                merged.push_back(entries[n]);
            }
            merged.insert(merged.end(), held.begin() + static_cast<std::ptrdiff_t>(k), held.end());
            // The first of these blocks keeps the old block's key, so it
            // takes the old block's place.
            WriteBlocks(merged);
            i = j;
            if (!calledMidway && 2 * i >= entries.size()) {
                calledMidway = true;
                midway();
            }
        }
        ahead = 2 * touched >= ranges ? std::min<std::int64_t>(2 * ahead, 64)
                                      : std::max<std::int64_t>(ahead / 2, 1);
    }
}

void RecentWriter::WriteBlocks(const std::vector<PackedEntry>& entries)
{
    std::size_t begin = 0;
    while (begin < entries.size()) {
        data_.clear();
        std::size_t end = begin;
        std::int64_t fresh = 0, freshSightings = 0;
        // Cut where the next entry would pass the size, but never before the
        // first: an entry larger than a block is a block of its own.
        while (end < entries.size() &&
               (end == begin || data_.size() + entries[end].bytes.size() <= target_)) {
            data_.append(entries[end].bytes);
            fresh += entries[end].freshHash ? 1 : 0;
            freshSightings += entries[end].freshSightings;
            ++end;
        }
        put_.Bind(1, entries[begin].hash);
        put_.Bind(2, static_cast<std::int64_t>(end - begin));
        put_.Bind(3, fresh);
        put_.Bind(4, freshSightings);
        put_.Bind(5, std::string_view(data_));
        put_.Step();
        put_.Reset();
        begin = end;
    }
}

}  // namespace tavorin::memory
