// The reading side of the hash memory: labels for grid rows and the history
// search.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <unordered_map>

#include "memory/Encoding.h"
#include "memory/HashMemory.h"
#include "memory/LabelCache.h"
#include "memory/NameBlocks.h"
#include "memory/Schema.h"
#include "memory/Sqlite.h"
#include "text/PostHeader.h"
#include "text/ResultFields.h"
#include "text/TextFields.h"

namespace tavorin {

namespace {

struct Capture {
    std::string name;
    std::int64_t taken = 0;
};

// Every capture by id: a few thousand rows, read whole.
std::vector<Capture> LoadCaptures(sqlite3* db, const std::string& path)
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

// Looks up sorted hashes [begin, end) on a connection of its own, so that
// several threads read the file at once (the log lets readers run side by side).
void LookUp(const std::string& path, const std::vector<std::string_view>& hashes, std::size_t begin,
            std::size_t end, std::vector<memory::HashInfo>& infos,
            const std::vector<std::uint32_t>& order, std::string& error)
{
    try {
        const sql::Reader reader(path);
        sqlite3* db = reader.db;
        sql::Statement get(
            db, "SELECT names, name_sig, captures, appended FROM hashes WHERE hash = ?1", path);
        for (std::size_t i = begin; i < end; ++i) {
            const std::uint32_t k = order[i];
            get.Bind(1, hashes[k]);
            if (get.Step()) {
                memory::HashInfo& info = infos[k];
                info.found = true;
                info.names = get.Int(0);
                info.hasSig = !get.IsNull(1);
                info.sig = static_cast<std::uint64_t>(get.Int(1));
                info.captures.assign(get.Bytes(2));
                info.appended = get.IsNull(3) ? 0 : get.Int(3);
            }
            get.Reset();
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
}

// Reads the names of hashes [begin, end) with their first and last dates,
// on a connection of its own like LookUp.
void ReadNames(const std::string& path,
               std::vector<std::pair<std::string_view, memory::HashInfo*>>& items,
               std::size_t begin, std::size_t end, const std::vector<Capture>& captures,
               std::string& error)
{
    auto takenOf = [&](std::int64_t id) {
        return id >= 0 && static_cast<std::size_t>(id) < captures.size()
                   ? captures[static_cast<std::size_t>(id)].taken
                   : INT64_MAX;
    };
    try {
        const sql::Reader reader(path);
        sqlite3* db = reader.db;
        sql::Statement get(
            db, "SELECT name, first_capture, last_capture FROM sightings WHERE hash = ?1", path);
        for (std::size_t i = begin; i < end; ++i) {
            memory::HashInfo& info = *items[i].second;
            info.nameDates.clear();
            get.Bind(1, items[i].first);
            while (get.Step()) {
                const std::string_view name = get.Bytes(0);
                auto nd = std::find_if(info.nameDates.begin(), info.nameDates.end(),
                                       [&](const memory::NameDates& d) { return d.name == name; });
                if (nd == info.nameDates.end())
                    nd = info.nameDates.insert(info.nameDates.end(), {std::string(name)});
                nd->first = std::min(nd->first, takenOf(get.Int(1)));
                nd->last = std::max(nd->last, takenOf(get.Int(2)));
            }
            get.Reset();
            info.namesRead = true;
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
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
    const std::size_t workers = std::clamp<std::size_t>(
        std::min<std::size_t>(std::thread::hardware_concurrency(), 8), 1, lines.size() / 50000 + 1);
    auto inChunks = [&](auto&& work) {
        const std::size_t chunk = (lines.size() + workers - 1) / workers;
        std::vector<std::thread> pool;
        for (std::size_t t = 1; t < workers; ++t) {
            const std::size_t begin = std::min(lines.size(), t * chunk);
            pool.emplace_back(work, t, begin, std::min(lines.size(), begin + chunk));
        }
        work(std::size_t{0}, std::size_t{0}, std::min(lines.size(), chunk));
        for (std::thread& t : pool) t.join();
    };
    inChunks([&](std::size_t, std::size_t begin, std::size_t end) {
        ResultFields f;
        for (std::size_t r = begin; r < end; ++r) {
            f.Split(lines[r]);
            const std::string_view hash = f.Nth(6);
            if (f.count < 6 || hash.empty()) continue;
            rows[r] = {hash, f.Nth(3), f.Nth(7), cache_->Find(hash)};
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
        const std::size_t threads =
            std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), 8),
                                    1, missing.size() / 20000 + 1);
        std::vector<std::string> errors(threads);
        {
            std::vector<std::thread> pool;
            const std::size_t chunk = (order.size() + threads - 1) / threads;
            for (std::size_t t = 0; t < threads; ++t) {
                const std::size_t begin = std::min(order.size(), t * chunk);
                const std::size_t end = std::min(order.size(), begin + chunk);
                pool.emplace_back(LookUp, std::cref(path_), std::cref(missing), begin, end,
                                  std::ref(infos), std::cref(order), std::ref(errors[t]));
            }
            for (std::thread& t : pool) t.join();
        }
        for (const std::string& e : errors)
            if (!e.empty()) throw Error(e);
        for (std::size_t i = 0; i < missing.size(); ++i)
            cache_->Put(missing[i], std::move(infos[i]));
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

    sql::Statement getNames(
        db_, "SELECT name, first_capture, last_capture FROM sightings WHERE hash = ?1", path_);
    auto names = [&](std::string_view hash, HashInfo& info) -> const std::vector<NameDates>& {
        if (!info.namesRead) {
            info.nameDates.clear();
            getNames.Bind(1, hash);
            while (getNames.Step()) {
                const std::string_view name = getNames.Bytes(0);
                auto nd = std::find_if(info.nameDates.begin(), info.nameDates.end(),
                                       [&](const NameDates& d) { return d.name == name; });
                if (nd == info.nameDates.end())
                    nd = info.nameDates.insert(info.nameDates.end(), {std::string(name)});
                nd->first =
                    std::min(nd->first, takenOf(static_cast<std::uint32_t>(getNames.Int(1))));
                nd->last = std::max(nd->last, takenOf(static_cast<std::uint32_t>(getNames.Int(2))));
            }
            getNames.Reset();
            info.namesRead = true;
        }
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
        const std::size_t threads =
            std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), 8),
                                    1, unread.size() / 5000 + 1);
        std::vector<std::string> errors(threads);
        std::vector<std::thread> pool;
        const std::size_t chunk = (unread.size() + threads - 1) / threads;
        for (std::size_t t = 0; t < threads; ++t) {
            const std::size_t begin = std::min(unread.size(), t * chunk);
            pool.emplace_back(ReadNames, std::cref(path_), std::ref(unread), begin,
                              std::min(unread.size(), begin + chunk), std::cref(captures),
                              std::ref(errors[t]));
        }
        for (std::thread& t : pool) t.join();
        for (const std::string& e : errors)
            if (!e.empty()) throw Error(e);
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

struct HistoryQuery::State {
    sqlite3* db;
    std::string path;
    std::vector<Capture> captures;
    std::unique_ptr<sql::Statement> rows;
    std::unique_ptr<sql::Statement> hash;
    std::unique_ptr<WordRule> rule;  // null: by hash
    std::string bound;
    // By words that few names hold: only the rows in these key ranges are
    // read, one range after the other, through `within` or `from`.
    bool ranged = false;
    std::vector<memory::HashRange> ranges;
    std::size_t nextRange = 0;
    std::unique_ptr<sql::Statement> within, from;
    sql::Statement* current = nullptr;

    // The statement holding the next row, or null when there is none.
    sql::Statement* Step()
    {
        if (!ranged) return rows->Step() ? rows.get() : nullptr;
        while (true) {
            if (current && current->Step()) return current;
            if (current) current->Reset();
            current = nullptr;
            if (nextRange == ranges.size()) return nullptr;
            const memory::HashRange& r = ranges[nextRange++];
            current = r.bounded ? within.get() : from.get();
            current->Bind(1, std::string_view(r.low));
            if (r.bounded) current->Bind(2, std::string_view(r.high));
        }
    }
};

HistoryQuery::HistoryQuery(std::unique_ptr<State> state) : state_(std::move(state)) {}
HistoryQuery::HistoryQuery(HistoryQuery&&) noexcept = default;
HistoryQuery& HistoryQuery::operator=(HistoryQuery&&) noexcept = default;
HistoryQuery::~HistoryQuery() = default;

HistoryQuery HashMemory::Search(std::string_view text)
{
    // Typed as in the keyword box: a full-width space parts words too.
    const std::string rule = ReplaceAll(text, "\x81\x40", " ");
    auto state = std::make_unique<HistoryQuery::State>();
    state->db = db_;
    state->path = path_;
    state->captures = LoadCaptures(db_, path_);
    state->hash = std::make_unique<sql::Statement>(
        db_, "SELECT kind, appended FROM hashes WHERE hash = ?1", path_);

    bool byHash = false;
    if (!rule.empty() && rule.find(' ') == std::string::npos && rule[0] != '-') {
        state->hash->Bind(1, std::string_view(rule));
        byHash = state->hash->Step();
        state->hash->Reset();
    }
    if (byHash) {
        state->rows = std::make_unique<sql::Statement>(
            db_,
            "SELECT h.hash, s.name, s.size, s.trip, s.first_capture, s.last_capture "
            "FROM hashes h LEFT JOIN sightings s ON s.hash = h.hash WHERE h.hash = ?1",
            path_);
        // The statement keeps a view of the bound bytes.
        state->bound = rule;
        state->rows->Bind(1, std::string_view(state->bound));
    } else {
        state->rule = std::make_unique<WordRule>(rule);
        state->rows = std::make_unique<sql::Statement>(
            db_, "SELECT hash, name, size, trip, first_capture, last_capture FROM sightings",
            path_);
        if (!rule.empty() && options_.fewNames > 0) {
            auto ranges = memory::MatchingRanges(db_, path_, rule, *state->rule, options_.fewNames);
            if (ranges) {
                state->ranged = true;
                state->ranges = std::move(*ranges);
                const char* select =
                    "SELECT hash, name, size, trip, first_capture, last_capture FROM sightings "
                    "WHERE hash >= ?1";
                const char* order = " ORDER BY hash, name, size, trip";
                state->within = std::make_unique<sql::Statement>(
                    db_, std::string(select) + " AND hash < ?2" + order, path_);
                state->from =
                    std::make_unique<sql::Statement>(db_, std::string(select) + order, path_);
            }
        }
    }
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
        sql::Statement* at = s.Step();
        if (!at) {
            done_ = true;
            s.rows->Reset();
            break;
        }
        sql::Statement& rows = *at;
        const std::string_view name = rows.Bytes(1);
        if (s.rule && !s.rule->Matches(name)) continue;
        HistoryRow row;
        row.hash.assign(rows.Bytes(0));
        row.name.assign(name);
        row.size.assign(rows.Bytes(2));
        row.trip.assign(rows.Bytes(3));
        if (!rows.IsNull(4)) {
            if (const Capture* c = capture(rows.Int(4))) {
                row.firstSeen = c->taken;
                row.firstCapture = c->name;
            }
            if (const Capture* c = capture(rows.Int(5))) {
                row.lastSeen = c->taken;
                row.lastCapture = c->name;
            }
        }
        s.hash->Bind(1, std::string_view(row.hash));
        if (s.hash->Step()) {
            row.kind = s.hash->Int(0) == 1 ? '1' : '2';
            row.appended = s.hash->IsNull(1) ? 0 : s.hash->Int(1);
        }
        s.hash->Reset();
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
    schema::CreateVersion1(db_, path_);
    schema::Migrate(db_, path_, 1, schema::Migrations());
    cache_->hashes.clear();
    sql::Exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", path_);
}

MemoryStats HashMemory::Stats()
{
    MemoryStats stats;
    auto size = [](const std::string& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
    };
    stats.bytes = size(path_) + size(path_ + "-wal");
    sql::Statement hashes(db_, "SELECT count(*) FROM hashes", path_);
    hashes.Step();
    stats.hashes = hashes.Int(0);
    sql::Statement sightings(db_, "SELECT count(*) FROM sightings", path_);
    sightings.Step();
    stats.sightings = sightings.Int(0);
    return stats;
}

}  // namespace tavorin
