// The reading side of the hash memory: labels for grid rows and the history
// search.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <unordered_map>

#include "base/NativeFile.h"
#include "memory/Encoding.h"
#include "memory/HashMemory.h"
#include "memory/LabelCache.h"
#include "memory/NameBlocks.h"
#include "memory/Schema.h"
#include "memory/Sqlite.h"
#include "memory/Tiers.h"
#include "text/NameRule.h"
#include "text/PostHeader.h"
#include "text/ResultFields.h"
#include "text/TextFields.h"

namespace tavorin::memory {

namespace {

using memory::Capture;
using memory::LoadCaptures;

// Looks up sorted hashes [begin, end) on a connection of its own, so that
// several threads read the file at once (the log lets readers run side by side).
void LookUp(const std::string& path, const std::vector<std::string_view>& hashes, std::size_t begin,
            std::size_t end, std::vector<memory::HashInfo>& infos,
            const std::vector<std::uint32_t>& order)
{
    const sql::Reader reader(path);
    memory::TierReader read(reader.db, path);
    memory::HashRow row;
    for (std::size_t i = begin; i < end; ++i) {
        const std::uint32_t k = order[i];
        // A row's hash in another case than the one remembered is the same
        // hash: as written when the memory holds that, else another spelling.
        bool found = read.Hash(hashes[k], row);
        if (!found) {
            const std::vector<std::string> spellings =
                memory::HashSpellings(std::string(hashes[k]));
            for (std::size_t s = 1; s < spellings.size() && !found; ++s)
                if (read.Hash(spellings[s], row)) {
                    found = true;
                    infos[k].spelling = spellings[s];
                }
        }
        if (found) {
            memory::HashInfo& info = infos[k];
            info.found = true;
            info.names = row.names;
            info.hasSig = row.hasSig;
            info.sig = row.sig;
            info.captures = std::move(row.captures);
            info.appended = row.appended;
        }
    }
}

// The names of a hash with the first and last dates each was seen, from
// the sightings of both tiers; takenOf gives a capture id's date.
template <class TakenOf>
void ReadNameDates(memory::TierReader& read, std::string_view hash, memory::HashInfo& info,
                   const TakenOf& takenOf)
{
    info.nameDates.clear();
    if (!info.spelling.empty()) hash = info.spelling;
    read.Sightings(hash, [&](std::string_view name, std::string_view, std::string_view,
                             std::int64_t first, std::int64_t last) {
        auto nd = std::find_if(info.nameDates.begin(), info.nameDates.end(),
                               [&](const memory::NameDates& d) { return d.name == name; });
        if (nd == info.nameDates.end())
            nd = info.nameDates.insert(info.nameDates.end(), {std::string(name)});
        nd->first = std::min(nd->first, takenOf(first));
        nd->last = std::max(nd->last, takenOf(last));
    });
    // In the names' byte order, whichever tier each came from.
    std::sort(
        info.nameDates.begin(), info.nameDates.end(),
        [](const memory::NameDates& a, const memory::NameDates& b) { return a.name < b.name; });
    info.namesRead = true;
}

// Reads the names of hashes [begin, end) with their first and last dates,
// on a connection of its own like LookUp.
void ReadNames(const std::string& path,
               std::vector<std::pair<std::string_view, memory::HashInfo*>>& items,
               std::size_t begin, std::size_t end, const std::vector<Capture>& captures)
{
    auto takenOf = [&](std::int64_t id) {
        return id >= 0 && static_cast<std::size_t>(id) < captures.size()
                   ? captures[static_cast<std::size_t>(id)].taken
                   : INT64_MAX;
    };
    const sql::Reader reader(path);
    memory::TierReader read(reader.db, path);
    for (std::size_t i = begin; i < end; ++i)
        ReadNameDates(read, items[i].first, *items[i].second, takenOf);
}

}  // namespace

std::vector<MemoryLabel> HashMemory::Labels(const std::vector<std::string>& lines)
{
    std::vector<std::string_view> views(lines.begin(), lines.end());
    return Labels(views);
}

std::vector<MemoryLabel> HashMemory::Labels(const std::vector<std::string_view>& lines)
{
    using memory::HashInfo;
    using memory::NameDates;
    std::vector<MemoryLabel> labels(lines.size());
    SyncCache();
    cache_->Trim();

    // The hashes the cache does not hold yet, each once.
    struct Row {
        std::string_view hash, name, capture;
        HashInfo* info = nullptr;
    };
    std::vector<Row> rows(lines.size());
    // A million rows are cut and looked up in the cache by several threads:
    // they only read it.
    const std::size_t workers = memory::PartsFor(lines.size(), 50000);
    auto inChunks = [&](const auto& work) { memory::InParts(lines.size(), workers, work); };
    inChunks([&](std::size_t, std::size_t begin, std::size_t end) {
        text::ResultFields f;
        for (std::size_t r = begin; r < end; ++r) {
            f.Split(lines[r]);
            const std::string_view hash = f.hash();
            if (!f.reaches(text::kHashCol) || hash.empty()) continue;
            rows[r] = {hash, f.file(), f.capture(), cache_->Find(hash)};
        }
    });
    std::vector<std::string_view> missing;
    {
        std::unordered_map<std::string_view, std::uint32_t> seen;
        for (const Row& row : rows)
            if (!row.info && !row.hash.empty() && seen.try_emplace(row.hash, 0).second)
                missing.push_back(row.hash);
    }
    if (!missing.empty()) {
        // In byte order the lookups of one thread walk neighbouring pages.
        std::vector<std::uint32_t> order(missing.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return missing[a] < missing[b]; });
        std::vector<HashInfo> infos(missing.size());
        memory::InParts(order.size(), memory::PartsFor(missing.size(), 20000),
                        [&](std::size_t, std::size_t begin, std::size_t end) {
                            LookUp(path_, missing, begin, end, infos, order);
                        });
        cache_->PutAll(missing, infos);
        for (Row& row : rows)
            if (!row.info && !row.hash.empty()) row.info = cache_->Find(row.hash);
    }

    const std::vector<Capture> captures = LoadCaptures(db_, path_);
    auto takenOf = [&](std::uint32_t id) {
        return id < captures.size() ? captures[id].taken : INT64_MAX;
    };
    std::unordered_map<std::string_view, std::int64_t> captureTimes;
    for (const Capture& c : captures)
        if (!c.name.empty()) captureTimes.emplace(c.name, c.taken);

    memory::TierReader read(db_, path_);
    auto names = [&](std::string_view hash, HashInfo& info) -> const std::vector<NameDates>& {
        if (!info.namesRead)
            ReadNameDates(read, hash, info,
                          [&](std::int64_t id) { return takenOf(static_cast<std::uint32_t>(id)); });
        return info.nameDates;
    };

    // One row's label; false when it needs the names of its hash and may not
    // read them (the parallel pass leaves those to the serial one).
    struct CaptureMemo {
        std::string_view name;
        std::int64_t taken = INT64_MAX;
        bool valid = false;
    };
    auto labelRow = [&](std::size_t r, bool mayRead, CaptureMemo& memo) {
        const Row& row = rows[r];
        if (!row.info || !row.info->found) return true;
        HashInfo& info = *row.info;
        MemoryLabel& label = labels[r];
        if (info.appended > 0) {
            label.kind = MemoryLabel::Kind::Fetched;
            label.time = info.appended;
            label.text = LabelText(label);
            return true;
        }
        const bool mayHaveOthers =
            info.names >= 2 ||
            (info.names == 1 && (!info.hasSig || info.sig != memory::NameSignature(row.name)));
        if (mayHaveOthers) {
            if (!info.namesRead && !mayRead) return false;
            std::string hover;
            int others = 0;
            for (const NameDates& d : names(row.hash, info)) {
                if (d.name == row.name) continue;
                ++others;
                if (!hover.empty()) hover += "\n";
                hover += d.name + "  " + FormatWallClock(d.first) + " - " + FormatWallClock(d.last);
            }
            if (others > 0) {
                label.kind = MemoryLabel::Kind::Alias;
                label.count = others;
                label.hover = std::move(hover);
                label.text = LabelText(label);
                return true;
            }
        }
        if (!memo.valid || row.capture != memo.name) {
            auto it = captureTimes.find(row.capture);
            if (it != captureTimes.end()) {
                memo.taken = it->second;
            } else {
                const std::int64_t fromName = CaptureTime(row.capture);
                memo.taken = fromName < 0 ? INT64_MAX : fromName;
            }
            memo.name = row.capture;
            memo.valid = true;
        }
        int earlier = 0;
        for (std::size_t i = 0; i < memory::CaptureCount(info.captures); ++i)
            if (takenOf(memory::CaptureAt(info.captures, i)) < memo.taken) ++earlier;
        if (earlier > 0) {
            label.kind = MemoryLabel::Kind::Seen;
            label.count = earlier;
            label.text = LabelText(label);
        }
        return true;
    };
    std::vector<std::vector<std::size_t>> deferred(workers);
    inChunks([&](std::size_t t, std::size_t begin, std::size_t end) {
        CaptureMemo memo;
        for (std::size_t r = begin; r < end; ++r)
            if (!labelRow(r, false, memo)) deferred[t].push_back(r);
    });
    // The rows that need the names of their hash: the names are read by
    // several threads in byte order of the hashes, then those rows labelled.
    std::vector<std::pair<std::string_view, HashInfo*>> unread;
    for (const std::vector<std::size_t>& list : deferred)
        for (std::size_t r : list)
            if (!rows[r].info->namesRead) unread.emplace_back(rows[r].hash, rows[r].info);
    std::sort(unread.begin(), unread.end());
    unread.erase(std::unique(unread.begin(), unread.end()), unread.end());
    if (!unread.empty()) {
        memory::InParts(unread.size(), memory::PartsFor(unread.size(), 5000),
                        [&](std::size_t, std::size_t begin, std::size_t end) {
                            ReadNames(path_, unread, begin, end, captures);
                        });
    }
    {
        std::vector<std::thread> pool;
        for (std::size_t t = 1; t < deferred.size(); ++t)
            pool.emplace_back([&, t] {
                CaptureMemo memo;
                for (std::size_t r : deferred[t]) labelRow(r, true, memo);
            });
        CaptureMemo memo;
        for (std::size_t r : deferred[0]) labelRow(r, true, memo);
        for (std::thread& t : pool) t.join();
    }
    return labels;
}

namespace {

// One sighting as the history search reads it, from either tier.
struct SightingRow {
    std::string_view hash, name, size, trip;
    std::int64_t first = 0, last = 0;
};

// Which hashes a merge of the tiers reads.
enum class Span {
    All,
    Exact,   // hash = low
    From,    // hash >= low
    Within,  // low <= hash < high
};

// The recent tier's sightings in key order over a range of hashes.
class RecentCursor {
public:
    RecentCursor(sqlite3* db, const std::string& path)
        : db_(db),
          path_(path),
          first_(db, "SELECT max(first_hash) FROM recent_blocks WHERE first_hash <= ?1", path),
          blocks_(db, "SELECT data FROM recent_blocks WHERE first_hash >= ?1 ORDER BY first_hash",
                  path)
    {
    }
    void Start(Span range, std::string_view low, std::string_view high)
    {
        Reset();
        range_ = range;
        low_ = low;
        high_ = high;
        // From the block whose range holds low: the one with the last first
        // hash at or before it, else the first block.
        first_.Bind(1, low_);
        first_.Step();
        start_.assign(first_.IsNull(0) ? std::string_view() : first_.Bytes(0));
        first_.Reset();
        blocks_.Bind(1, std::string_view(start_));
        started_ = true;
        more_ = true;
        NextEntry();
    }
    bool Valid() const { return valid_; }
    const SightingRow& Row() const { return row_; }
    void Advance()
    {
        if (++sighting_ < entry_.sightings.size()) {
            Fill();
        } else {
            NextEntry();
        }
    }
    void Reset()
    {
        if (started_) blocks_.Reset();
        started_ = valid_ = false;
        packed_.clear();
        next_ = 0;
    }

private:
    // Moves to the first sighting of the next entry in range that has any.
    void NextEntry()
    {
        valid_ = false;
        while (more_) {
            if (next_ == packed_.size()) {
                if (!blocks_.Step()) {
                    more_ = false;
                    break;
                }
                block_.assign(blocks_.Bytes(0));
                if (!memory::SplitBlock(block_, packed_)) memory::ThrowDamaged(db_, path_);
                next_ = 0;
                continue;
            }
            const memory::PackedEntry& p = packed_[next_++];
            if (range_ != Span::All && p.hash < low_) continue;
            if ((range_ == Span::Exact && p.hash != low_) ||
                (range_ == Span::Within && !(p.hash < high_))) {
                more_ = false;  // past the range: the rest lies further on
                break;
            }
            if (!memory::DecodeEntry(p.bytes, entry_)) memory::ThrowDamaged(db_, path_);
            if (entry_.sightings.empty()) continue;
            sighting_ = 0;
            Fill();
            valid_ = true;
            return;
        }
    }
    void Fill()
    {
        const memory::RecentSighting& s = entry_.sightings[sighting_];
        row_ = {entry_.hash, s.name, s.size, s.trip, s.first, s.last};
    }

    sqlite3* db_;
    const std::string& path_;
    sql::Statement first_, blocks_;
    Span range_ = Span::All;
    std::string low_, high_, start_, block_;
    std::vector<memory::PackedEntry> packed_;
    std::size_t next_ = 0;
    memory::RecentEntry entry_;
    std::size_t sighting_ = 0;
    SightingRow row_;
    bool started_ = false, more_ = false, valid_ = false;
};

// The sightings of both tiers in key order, each key once: a merge of two
// ordered cursors in which a recent sighting stands for main's of its key.
class TierMerge {
public:
    TierMerge(sqlite3* db, const std::string& path, Span range)
        : range_(range), recent_(db, path), main_(db, Sql(range), path)
    {
    }
    // The range's bounds, for all but Span::All; copied.
    void Bind(std::string_view low, std::string_view high = {})
    {
        low_ = low;
        high_ = high;
        main_.Bind(1, std::string_view(low_));
        if (range_ == Span::Within) main_.Bind(2, std::string_view(high_));
    }
    // Before the first Next: the recent cursor first (see Tiers.h).
    void Start()
    {
        recent_.Start(range_, low_, high_);
        StepMain();
    }
    // The next row, or null when both are done. Advance must follow before
    // the next call.
    const SightingRow* Next()
    {
        if (recent_.Valid() && mainRow_) {
            const int order = Compare(recent_.Row(), main_row_);
            if (order == 0) skipMain_ = true;
            fromRecent_ = order <= 0;
        } else if (recent_.Valid() || mainRow_) {
            fromRecent_ = recent_.Valid();
        } else {
            return nullptr;
        }
        return fromRecent_ ? &recent_.Row() : &main_row_;
    }
    void Advance()
    {
        if (fromRecent_) {
            recent_.Advance();
            if (skipMain_) StepMain();
        } else {
            StepMain();
        }
        skipMain_ = false;
    }
    void Reset()
    {
        recent_.Reset();
        main_.Reset();
        mainRow_ = false;
    }

private:
    static std::string Sql(Span range)
    {
        const char* where = range == Span::Exact    ? " WHERE hash = ?1"
                            : range == Span::From   ? " WHERE hash >= ?1"
                            : range == Span::Within ? " WHERE hash >= ?1 AND hash < ?2"
                                                    : "";
        return std::string(
                   "SELECT hash, name, size, trip, first_capture, last_capture FROM sightings") +
               where + " ORDER BY hash, name, size, trip";
    }
    void StepMain()
    {
        mainRow_ = main_.Step();
        if (mainRow_)
            main_row_ = {main_.Bytes(0), main_.Bytes(1), main_.Bytes(2),
                         main_.Bytes(3), main_.Int(4),   main_.Int(5)};
    }
    // The keys' order is SQLite's for BLOBs: bytes, then length.
    static int Compare(const SightingRow& a, const SightingRow& b)
    {
        if (int o = a.hash.compare(b.hash)) return o;
        if (int o = a.name.compare(b.name)) return o;
        if (int o = a.size.compare(b.size)) return o;
        return a.trip.compare(b.trip);
    }

    Span range_;
    std::string low_, high_;
    RecentCursor recent_;
    sql::Statement main_;
    SightingRow main_row_;
    bool mainRow_ = false, skipMain_ = false, fromRecent_ = false;
};

}  // namespace

struct HistoryQuery::State {
    sqlite3* db;
    std::string path;
    std::vector<Capture> captures;
    // Held on a row while the query runs: every read of the query then sees
    // one snapshot of the file, whatever a merge moves meanwhile.
    std::unique_ptr<sql::Statement> snapshot;
    std::unique_ptr<TierMerge> rows;
    std::unique_ptr<memory::TierReader> hashes;
    std::unique_ptr<text::WordRule> rule;  // null: by hash (or by names)
    std::shared_ptr<const text::NameRule> names;
    std::string bound;
    bool any = false;  // a row was given
    std::string lastHash;
    bool lastFound = false;
    memory::HashRow lastRow;
    // By words that few names hold: only the rows in these key ranges are
    // read, one range after the other, through `within` or `from`.
    bool ranged = false;
    std::vector<memory::HashRange> ranges;
    std::size_t nextRange = 0;
    std::unique_ptr<TierMerge> within, from;
    TierMerge* current = nullptr;

    // The merge holding the next row.
    TierMerge* Rows() { return ranged ? current : rows.get(); }
    // The next row, or null when there is none.
    const SightingRow* Next()
    {
        if (!ranged) return rows->Next();
        while (true) {
            if (current) {
                if (const SightingRow* at = current->Next()) return at;
                current->Reset();
                current = nullptr;
            }
            if (nextRange == ranges.size()) return nullptr;
            const memory::HashRange& r = ranges[nextRange++];
            current = r.bounded ? within.get() : from.get();
            current->Bind(r.low, r.bounded ? std::string_view(r.high) : std::string_view());
            current->Start();
        }
    }
};

HistoryQuery::HistoryQuery(std::unique_ptr<State> state) : state_(std::move(state)) {}
HistoryQuery::HistoryQuery(HistoryQuery&&) noexcept = default;
HistoryQuery& HistoryQuery::operator=(HistoryQuery&&) noexcept = default;
HistoryQuery::~HistoryQuery() = default;

HistoryQuery HashMemory::Search(std::string_view text) { return Search(text, nullptr); }

HistoryQuery HashMemory::Search(std::string_view text, std::shared_ptr<const text::NameRule> names)
{
    // Typed as in the keyword box: a full-width space parts words too.
    const std::string rule = text::ReplaceAll(text, "\x81\x40", " ");
    auto state = std::make_unique<HistoryQuery::State>();
    state->db = db_;
    state->path = path_;
    state->snapshot =
        std::make_unique<sql::Statement>(db_, "SELECT version FROM schema_version", state->path);
    state->snapshot->Step();
    state->captures = LoadCaptures(db_, path_);
    state->hashes = std::make_unique<memory::TierReader>(db_, state->path);

    // A hash is found whatever the case of its letters, as typed or as
    // remembered: each spelling the memory holds gives its rows.
    std::vector<std::string> spellings;
    if (!rule.empty() && rule.find(' ') == std::string::npos && rule[0] != '-') {
        memory::HashRow row;
        for (const std::string& spelling : memory::HashSpellings(rule))
            if (state->hashes->Hash(spelling, row)) {
                if (spellings.empty()) state->lastRow = row;
                spellings.push_back(spelling);
            }
    }
    if (spellings.size() == 1) {
        state->rows = std::make_unique<TierMerge>(db_, state->path, Span::Exact);
        state->bound = spellings.front();
        state->rows->Bind(state->bound);
        state->lastHash = state->bound;
        state->lastFound = true;
    } else if (!spellings.empty()) {
        // The rows of each spelling in turn, in byte order as always.
        state->bound = spellings.front();  // lastRow's, for a hash only appended
        std::sort(spellings.begin(), spellings.end());
        state->rows = std::make_unique<TierMerge>(db_, state->path, Span::Exact);
        state->ranged = true;
        for (const std::string& spelling : spellings)
            state->ranges.push_back({spelling, spelling + std::string(1, '\0'), true});
        state->within = std::make_unique<TierMerge>(db_, state->path, Span::Within);
    } else if (names) {
        state->names = std::move(names);
        state->rows = std::make_unique<TierMerge>(db_, state->path, Span::All);
    } else {
        state->rule = std::make_unique<text::WordRule>(rule);
        state->rows = std::make_unique<TierMerge>(db_, state->path, Span::All);
        if (!rule.empty() && options_.fewNames > 0) {
            auto ranges = memory::MatchingRanges(db_, path_, rule, *state->rule, options_.fewNames);
            if (ranges) {
                state->ranged = true;
                state->ranges = std::move(*ranges);
                state->within = std::make_unique<TierMerge>(db_, state->path, Span::Within);
                state->from = std::make_unique<TierMerge>(db_, state->path, Span::From);
            }
        }
    }
    if (!state->ranged) state->rows->Start();
    return HistoryQuery(std::move(state));
}

std::vector<HistoryRow> HistoryQuery::Next(std::size_t max)
{
    std::vector<HistoryRow> out;
    if (done_ || !state_) return out;
    State& s = *state_;
    auto capture = [&](std::int64_t id) -> const Capture* {
        return id >= 0 && static_cast<std::size_t>(id) < s.captures.size() ? &s.captures[id]
                                                                           : nullptr;
    };
    while (out.size() < max) {
        const SightingRow* at = s.Next();
        if (!at) {
            // A hash found by itself that no scan showed (only appended)
            // still gives its row.
            if (!s.rule && !s.names && !s.any) {
                HistoryRow row;
                row.hash = s.bound;
                row.kind = s.lastRow.kind == 1 ? '1' : '2';
                row.appended = s.lastRow.appended;
                out.push_back(std::move(row));
            }
            done_ = true;
            s.rows->Reset();
            s.snapshot->Reset();
            break;
        }
        const std::string_view name = at->name;
        if ((s.rule && !s.rule->Matches(name)) || (s.names && !s.names->Matches(name))) {
            s.Rows()->Advance();
            continue;
        }
        HistoryRow row;
        row.hash.assign(at->hash);
        row.name.assign(name);
        row.size.assign(at->size);
        row.trip.assign(at->trip);
        if (const Capture* c = capture(at->first)) {
            row.firstSeen = c->taken;
            row.firstCapture = c->name;
        }
        if (const Capture* c = capture(at->last)) {
            row.lastSeen = c->taken;
            row.lastCapture = c->name;
        }
        s.Rows()->Advance();
        // The rows of one hash come together: its row is read once.
        if (row.hash != s.lastHash) {
            s.lastHash = row.hash;
            s.lastFound = s.hashes->Hash(row.hash, s.lastRow);
        }
        if (s.lastFound) {
            row.kind = s.lastRow.kind == 1 ? '1' : '2';
            row.appended = s.lastRow.appended;
        }
        s.any = true;
        out.push_back(std::move(row));
    }
    return out;
}

void HashMemory::Clear()
{
    // Deleting millions of rows would copy them all through the log; the
    // reset empties the file at once, and what the user looked at is gone
    // from its pages, not only from the tables.
    int done = 0;
    sql::Check(db_, sqlite3_db_config(db_, SQLITE_DBCONFIG_RESET_DATABASE, 1, &done), path_);
    try {
        sql::Exec(db_, "VACUUM", path_);
    } catch (...) {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_RESET_DATABASE, 0, &done);
        throw;
    }
    sql::Check(db_, sqlite3_db_config(db_, SQLITE_DBCONFIG_RESET_DATABASE, 0, &done), path_);
    schema::Migrate(db_, path_, schema::Migrations());
    cache_->Clear();
    sql::Exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", path_);
}

MemoryStats HashMemory::Stats()
{
    MemoryStats stats;
    auto size = [](const std::string& p) {
        base::native::FileInfo info;
        return base::native::Stat(p, info) ? info.size : std::int64_t{0};
    };
    stats.bytes = size(path_) + size(path_ + "-wal");
    // Each key once: a recent row whose key main holds too is one row.
    sql::Statement counts(
        db_,
        "SELECT (SELECT count(*) FROM hashes) + (SELECT coalesce(sum(fresh_hashes), 0) FROM "
        "recent_blocks), (SELECT count(*) FROM sightings) + (SELECT coalesce(sum(fresh_sightings), "
        "0) FROM recent_blocks)",
        path_);
    counts.Step();
    stats.hashes = counts.Int(0);
    stats.sightings = counts.Int(1);
    return stats;
}

}  // namespace tavorin::memory
