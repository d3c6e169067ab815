#include "memory/HashMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/NativeFile.h"
#include "base/Utf8Path.h"
#include "memory/Encoding.h"
#include "memory/LabelCache.h"
#include "memory/NameBlocks.h"
#include "memory/Schema.h"
#include "memory/Sqlite.h"
#include "memory/Tiers.h"
#include "text/DownloadList.h"
#include "text/HashLine.h"
#include "text/ResultFields.h"
#include "text/TextFields.h"

namespace tavorin::memory {

namespace {

// The path is UTF-8 on every system: on Windows through the wide calls.
bool Exists(const std::string& path)
{
    base::native::FileInfo info;
    return base::native::Stat(path, info);
}

std::int64_t FileSize(const std::string& path)
{
    base::native::FileInfo info;
    return base::native::Stat(path, info) ? info.size : 0;
}

// As std::rename: 0, or -1 with errno set.
int Rename(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    return ::_wrename(base::PathFromUtf8(from).c_str(), base::PathFromUtf8(to).c_str());
#else
    return std::rename(from.c_str(), to.c_str());
#endif
}

// Puts the file in write-ahead-log mode. Switching a new file (or one in
// the rollback journal's mode) needs it to itself, and SQLite answers busy
// at once, without waiting, while another copy opening it at the same
// moment reads or switches it: so the wait is here, up to the busy timeout.
void SwitchToLog(sqlite3* db, const std::string& path, int busyMilliseconds)
{
    constexpr int kPause = 5;
    for (int waited = 0;; waited += kPause) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        bool wal = false;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const auto* mode = sqlite3_column_text(st, 0);
                wal = mode && std::strcmp(reinterpret_cast<const char*>(mode), "wal") == 0;
            }
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_ROW) {
            if (!wal) sql::Throw(db, SQLITE_CANTOPEN, path);
            return;
        }
        if ((rc & 0xff) != SQLITE_BUSY || waited >= busyMilliseconds) sql::Throw(db, rc, path);
        sqlite3_sleep(kPause);
    }
}

// The label texts are UI texts: written here in CP932 bytes, as the grid
// cells hold them.
const std::string kFetched = "\x8e\xe6\x93\xbe\x8d\xcf";  // 取得済
const std::string kAlias = "\x95\xca\x96\xbc";            // 別名
const std::string kSeen = "\x8a\xf9\x8f\x6f";             // 既出

// The first 8 bytes of a hash as a number in their byte order.
std::uint64_t Prefix(std::string_view hash)
{
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < 8; ++i)
        p = (p << 8) | (i < hash.size() ? static_cast<unsigned char>(hash[i]) : 0u);
    return p;
}

struct Sighting {
    std::uint64_t prefix;  // of the hash (see Prefix): most comparisons end there
    std::string_view hash, name, size, trip;
    char kind;
    bool operator<(const Sighting& o) const
    {
        if (prefix != o.prefix) return prefix < o.prefix;
        return std::tie(hash, name, size, trip) < std::tie(o.hash, o.name, o.size, o.trip);
    }
    // The bytes lie all over the heap: the prefix spares most of their reads.
    bool operator==(const Sighting& o) const
    {
        return prefix == o.prefix && hash == o.hash && name == o.name && size == o.size &&
               trip == o.trip;
    }
    bool SameHash(const Sighting& o) const { return prefix == o.prefix && hash == o.hash; }
};

std::int64_t KindOf(std::string_view kind) { return kind == "1" ? 1 : 2; }

struct SightingDates {
    std::string name, size, trip;
    std::int64_t first, last;
    bool recent;  // the recent tier holds it
    bool inMain;  // main's sightings hold its key
};

// What the memory holds of one hash, from both tiers.
struct Held {
    bool found = false;
    bool inMain = false;  // main's hashes hold it
    memory::HashRow row;
    std::vector<SightingDates> sightings;  // read only when the row counts names
};

void ReadHeld(memory::TierReader& read, std::string_view hash, Held& held)
{
    held.sightings.clear();
    if (const memory::RecentEntry* e = read.Recent(hash)) {
        held.found = true;
        held.inMain = e->inMain;
        read.Hash(hash, held.row, memory::TierReader::kRecent);
    } else {
        held.found = held.inMain = read.Hash(hash, held.row, memory::TierReader::kMain);
    }
    if (!held.found || held.row.names == 0) return;
    read.SightingsWithTier(
        hash, [&](std::string_view name, std::string_view size, std::string_view trip,
                  std::int64_t first, std::int64_t last, bool recent, bool inMain) {
            held.sightings.push_back({std::string(name), std::string(size), std::string(trip),
                                      first, last, recent, inMain});
        });
}

// Runs work(read, part, begin, end) over [0, n) in the given number of
// parts, many on several connections at once, each with a reader of both
// tiers. The caller's transaction holds the write lock and has written
// neither tier yet, so what they read is what it would.
template <class Work>
void InChunks(sqlite3* db, const std::string& path, std::size_t n, std::size_t parts,
              const Work& work)
{
    if (parts == 1) {
        memory::TierReader read(db, path);
        work(read, std::size_t{0}, std::size_t{0}, n);
        return;
    }
    memory::InParts(n, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        const sql::Reader reader(path);
        memory::TierReader read(reader.db, path);
        work(read, part, begin, end);
    });
}

// Inserts rows a few to a statement: most of what an insert costs is the
// call, not the row. Row is the values of one row; bind(statement, base,
// row) binds them as parameters base + 1 on. A row's views stay valid until
// Finish.
template <class Row, class BindRow>
class Batched {
public:
    static constexpr int kRows = 16;
    Batched(sqlite3* db, const std::string& head, int columns, const std::string& path,
            BindRow bind)
        : many_(db, Sql(head, columns, kRows), path),
          one_(db, Sql(head, columns, 1), path),
          columns_(columns),
          bind_(bind)
    {
        rows_.reserve(kRows);
    }
    void Add(Row row)
    {
        rows_.push_back(std::move(row));
        if (rows_.size() < kRows) return;
        for (int i = 0; i < kRows; ++i) bind_(many_, i * columns_, rows_[i]);
        many_.Step();
        many_.Reset();
        rows_.clear();
    }
    void Finish()
    {
        for (const Row& row : rows_) {
            bind_(one_, 0, row);
            one_.Step();
            one_.Reset();
        }
        rows_.clear();
    }

private:
    static std::string Sql(const std::string& head, int columns, int rows)
    {
        std::string sql = head + " VALUES";
        for (int r = 0; r < rows; ++r) {
            sql += r ? ",(" : "(";
            for (int c = 1; c <= columns; ++c)
                sql += (c > 1 ? ",?" : "?") + std::to_string(r * columns + c);
            sql += ")";
        }
        return sql;
    }
    sql::Statement many_, one_;
    int columns_;
    BindRow bind_;
    std::vector<Row> rows_;
};

struct HashPut {
    std::string_view hash;
    std::int64_t kind, names;
    bool hasSig;
    std::int64_t sig;
    std::string captures;
    std::int64_t appended;  // 0: never
};

struct SightingPut {
    std::string_view hash, name, size, trip;
    std::int64_t first, last;
};

void BindHash(sql::Statement& st, int base, const HashPut& h)
{
    st.Bind(base + 1, h.hash);
    st.Bind(base + 2, h.kind);
    st.Bind(base + 3, h.names);
    if (h.hasSig) {
        st.Bind(base + 4, h.sig);
    } else {
        st.BindNull(base + 4);
    }
    st.Bind(base + 5, std::string_view(h.captures));
    if (h.appended > 0) {
        st.Bind(base + 6, h.appended);
    } else {
        st.BindNull(base + 6);
    }
}

void BindSighting(sql::Statement& st, int base, const SightingPut& s)
{
    st.Bind(base + 1, s.hash);
    st.Bind(base + 2, s.name);
    st.Bind(base + 3, s.size);
    st.Bind(base + 4, s.trip);
    st.Bind(base + 5, s.first);
    st.Bind(base + 6, s.last);
}

// The C library's thread-safe clock calls, which Windows has under other
// names with the arguments swapped.
void LocalTime(std::time_t t, std::tm& tm)
{
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
}

void UtcTime(std::time_t t, std::tm& tm)
{
#ifdef _WIN32
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
}

std::time_t UtcSeconds(std::tm& tm)
{
#ifdef _WIN32
    return _mkgmtime(&tm);
#else
    return timegm(&tm);
#endif
}

}  // namespace

std::int64_t WallClock(std::time_t when)
{
    std::tm tm{};
    LocalTime(when, tm);
    return static_cast<std::int64_t>(UtcSeconds(tm));
}

std::string FormatWallClock(std::int64_t wall)
{
    const std::time_t t = static_cast<std::time_t>(wall);
    std::tm tm{};
    UtcTime(t, tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::int64_t CaptureTime(std::string_view name)
{
    if (name.size() < 14) return -1;
    int v[14];
    for (int i = 0; i < 14; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        v[i] = name[i] - '0';
    }
    auto num = [&](int at, int len) {
        int n = 0;
        for (int i = 0; i < len; ++i) n = n * 10 + v[at + i];
        return n;
    };
    std::tm tm{};
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(4, 2) - 1;
    tm.tm_mday = num(6, 2);
    tm.tm_hour = num(8, 2);
    tm.tm_min = num(10, 2);
    tm.tm_sec = num(12, 2);
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return -1;
    return static_cast<std::int64_t>(UtcSeconds(tm));
}

std::string HashMemory::LabelText(const MemoryLabel& label)
{
    switch (label.kind) {
        case MemoryLabel::Kind::Fetched: {
            const std::string when = FormatWallClock(label.time);  // YYYY/MM/DD ...
            return kFetched + " " + when.substr(5, 5);
        }
        case MemoryLabel::Kind::Alias:
            return kAlias + std::to_string(label.count);
        case MemoryLabel::Kind::Seen:
            return kSeen + std::to_string(label.count);
        case MemoryLabel::Kind::None:
            break;
    }
    return std::string();
}

std::unique_ptr<HashMemory> HashMemory::Open(const std::string& dir)
{
    return Open(dir, Options());
}

std::unique_ptr<HashMemory> HashMemory::Open(const std::string& dir, Options options)
{
    std::unique_ptr<HashMemory> memory(new HashMemory(dir + kFileName, std::move(options)));
    memory->OpenOrRecover();
    return memory;
}

HashMemory::HashMemory(std::string path, Options options)
    : path_(std::move(path)), options_(std::move(options)), cache_(new memory::LabelCache)
{
}

HashMemory::~HashMemory() { sqlite3_close_v2(db_); }

std::string HashMemory::MovedAsideMessage() const
{
    if (movedAside_.empty()) return std::string();
    return "ハッシュ履歴が壊れていたので " + movedAside_ + " に移し、新しく作りました: " + path_;
}

void HashMemory::OpenOrRecover()
{
    if (!options_.create && !Exists(path_))
        throw base::Error("ハッシュ履歴がありません: " + path_ + " (まだ記録されていません)");
    try {
        PrepareSchema();
        return;
    } catch (const sql::CorruptError& e) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        // A reader that may not create (the history command) only says so.
        if (!options_.create) throw base::Error(e.what());
    }
    // Kept, not deleted: the user may want it back. The log goes with it;
    // the shared-memory index is only a cache of the log and is dropped.
    const std::string stamp = FormatWallClock(WallClock(std::time(nullptr)));
    std::string compact;
    for (char c : stamp)
        if (c >= '0' && c <= '9') compact += c;
    std::string aside = path_ + "." + compact + ".broken";
    for (int n = 2; Exists(aside); ++n)
        aside = path_ + "." + compact + "-" + std::to_string(n) + ".broken";
    if (Rename(path_, aside) != 0)
        base::ThrowFileError("壊れたハッシュ履歴を移せません", path_, errno);
    if (Exists(path_ + "-wal")) Rename(path_ + "-wal", aside + "-wal");
    base::DeleteFileNoThrow(path_ + "-shm");
    movedAside_ = aside;
    try {
        PrepareSchema();
    } catch (const sql::CorruptError& e) {
        throw base::Error(e.what());
    }
}

void HashMemory::PrepareSchema()
{
    // By default SQLite counts every allocation under one lock, and the
    // threads that read the memory at once then take turns. Only possible
    // before SQLite's first use in the process; later it is refused, and
    // nothing changes but the speed.
    static const int quiet = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)quiet;
    // A device or a FIFO in the file's place (or at the end of its link) is
    // no database: SQLite would hang on a FIFO, or fail on a device as if the
    // disk were full and leave its journal beside it. A directory is refused
    // by the open below.
    base::native::FileInfo info;
    if (base::native::Stat(path_, info) && !info.isRegular && !info.isDirectory)
        throw base::Error("ハッシュ履歴を使えません: " + path_ + " (通常のファイルではありません)");
    const int flags =
        SQLITE_OPEN_READWRITE | (options_.create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) sql::Throw(db_, rc, path_);
    sqlite3_extended_result_codes(db_, 1);
    // SQLite opens a write-protected file for reading only without a word.
    if (sqlite3_db_readonly(db_, "main") == 1) sql::Throw(db_, SQLITE_READONLY, path_);
    sqlite3_busy_timeout(db_, options_.busyMilliseconds);
    // A file shorter than its header says is found by SQLite itself, as it
    // reads the first page under its lock; a look at the header from here
    // could catch another copy's checkpoint half way and take a sound file
    // for a damaged one.

    // Looked at before anything is written, so that a file that is not ours
    // or is newer stays as it was; Migrate looks again under the lock.
    const int version = schema::VersionOf(db_, path_);
    if (version < 0) throw sql::CorruptError(sql::Message(db_, SQLITE_NOTADB, path_));
    if (version > kSchemaVersion) schema::ThrowNewer(path_, version);
    SwitchToLog(db_, path_, options_.busyMilliseconds);
    // A crash of the program loses nothing committed; a power cut at most
    // the last transaction, never the file.
    sql::Exec(db_, "PRAGMA synchronous=NORMAL", path_);
    // A scan's transaction grows the log; after the checkpoint it shrinks
    // back, so the file's size is what the memory holds.
    sql::Exec(db_, "PRAGMA journal_size_limit=16777216", path_);
    // Recording walks B-trees at random hash positions: a larger page cache
    // saves most of the reads.
    sql::Exec(db_, "PRAGMA cache_size=-65536", path_);
    // A commit copies nothing from the log into the file: Checkpoint and the
    // merge steps do, beside the window, and the last connection to close.
    sql::Exec(db_, "PRAGMA wal_autocheckpoint=0", path_);
    if (version < kSchemaVersion) schema::Migrate(db_, path_, schema::Migrations());
    // A deep fault shows only when the page is read; the file's structure is
    // checked cheaply here.
    sql::Statement check(db_, "SELECT count(*) FROM captures", path_);
    check.Step();
}

std::int64_t HashMemory::CaptureId(std::string_view name, std::int64_t taken)
{
    sql::Statement insert(db_, "INSERT OR IGNORE INTO captures(name, taken) VALUES(?1, ?2)", path_);
    insert.Bind(1, name);
    insert.Bind(2, taken);
    insert.Step();
    sql::Statement find(db_, "SELECT id FROM captures WHERE name = ?1", path_);
    find.Bind(1, name);
    find.Step();
    return find.Int(0);
}

void HashMemory::RecordScan(std::string_view captureName,
                            const std::vector<std::string>& resultLines)
{
    // Cut, sorted and rid of repeats on several threads, a part of the lines
    // each, then merged in order. Sorted, the writes walk the blocks in order.
    const std::size_t cutParts = memory::PartsFor(resultLines.size(), 20000);
    std::vector<std::vector<Sighting>> cut(cutParts);
    memory::InParts(
        resultLines.size(), cutParts, [&](std::size_t part, std::size_t begin, std::size_t end) {
            std::vector<Sighting>& mine = cut[part];
            mine.reserve(end - begin);
            text::ResultFields f;
            for (std::size_t i = begin; i < end; ++i) {
                f.Split(resultLines[i]);
                const std::string_view hash = f.hash();
                if (!f.reaches(text::kWinnyFieldIndex) || hash.empty()) continue;
                mine.push_back(
                    {Prefix(hash), hash, f.file(), f.size(), f.trip(), f.isWinny() ? '1' : '2'});
            }
            std::sort(mine.begin(), mine.end());
            mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
        });
    std::vector<Sighting> sightings;
    {
        std::size_t total = 0;
        for (const std::vector<Sighting>& part : cut) total += part.size();
        sightings.reserve(total);
        std::vector<std::size_t> next(cutParts, 0);
        while (true) {
            std::size_t best = cutParts;
            for (std::size_t p = 0; p < cutParts; ++p)
                if (next[p] < cut[p].size() &&
                    (best == cutParts || cut[p][next[p]] < cut[best][next[best]]))
                    best = p;
            if (best == cutParts) break;
            const Sighting& s = cut[best][next[best]++];
            if (sightings.empty() || !(sightings.back() == s)) sightings.push_back(s);
        }
    }
    std::int64_t taken = CaptureTime(captureName);
    if (taken < 0) taken = WallClock(std::time(nullptr));

    sql::Transaction t(db_, path_);
    const std::int64_t capture = CaptureId(captureName, taken);
    const std::vector<memory::Capture> captures = memory::LoadCaptures(db_, path_);
    // An id the memory does not know compares as neither earlier nor later.
    auto takenOf = [&](std::int64_t id) -> const std::int64_t* {
        return id >= 0 && static_cast<std::size_t>(id) < captures.size()
                   ? &captures[static_cast<std::size_t>(id)].taken
                   : nullptr;
    };
    // A hash the memory holds only in another case than this scan writes it
    // is the same hash: its sightings go to the spelling remembered, so the
    // memory keeps one entry for it, in the case it first came in. Only a
    // hash the memory does not hold as written is looked for so; when one is
    // found, the entries are worked out once more with the spellings held.
    std::deque<std::string> remembered;
    // The scan's spelling and the one remembered, of each such hash.
    std::vector<std::pair<std::string, std::string>> aliases;
    std::vector<std::string> spelled;
    std::vector<std::string_view> distinct;
    std::vector<std::size_t> starts;
    std::vector<std::string> encoded;
    // The labels of the coming rebuild are these hashes': they go to the
    // cache once the transaction holds.
    std::vector<memory::HashInfo> infos;
    // Which sightings bring a name new to their hash, for the history
    // search's packed names (bytes, not bits: the chunks write side by side).
    std::vector<unsigned char> newName;
    for (bool again = true; again;) {
        // The hashes each once, with where their sightings start.
        distinct.clear();
        starts.clear();
        for (std::size_t k = 0; k < sightings.size(); ++k)
            if (distinct.empty() || !sightings[k].SameHash(sightings[starts.back()])) {
                distinct.push_back(sightings[k].hash);
                starts.push_back(k);
            }
        starts.push_back(sightings.size());

        // The entries to write, worked out beside what the memory holds of each
        // hash: a known hash's entry takes in its names, captures and dates.
        // Each part encodes its own into a buffer of its own.
        const std::size_t parts = memory::PartsFor(distinct.size(), 20000);
        encoded.assign(parts, std::string());
        infos.assign(distinct.size(), memory::HashInfo());
        newName.assign(sightings.size(), 0);
        spelled.assign(distinct.size(), std::string());
        InChunks(
            db_, path_, distinct.size(), parts,
            [&](memory::TierReader& read, std::size_t part, std::size_t begin, std::size_t end) {
                Held known;
                std::vector<std::string_view> names;
                std::vector<unsigned char> carried;
                memory::RecentEntry entry;
                for (std::size_t h = begin; h < end; ++h) {
                    const std::string_view hash = distinct[h];
                    ReadHeld(read, hash, known);
                    memory::HashRow& row = known.row;
                    if (!known.found) {
                        const std::vector<std::string> spellings =
                            memory::HashSpellings(std::string(hash));
                        memory::HashRow other;
                        for (std::size_t sp = 1; sp < spellings.size(); ++sp)
                            if (read.Hash(spellings[sp], other)) {
                                spelled[h] = spellings[sp];
                                break;
                            }
                    }
                    if (!known.found) {
                        row = memory::HashRow();
                        row.kind = KindOf(std::string_view(&sightings[starts[h]].kind, 1));
                    }
                    names.clear();
                    for (const SightingDates& d : known.sightings)
                        if (std::find(names.begin(), names.end(), d.name) == names.end())
                            names.push_back(d.name);
                    for (std::size_t k = starts[h]; k < starts[h + 1]; ++k)
                        if (std::find(names.begin(), names.end(), sightings[k].name) ==
                            names.end()) {
                            names.push_back(sightings[k].name);
                            newName[k] = 1;
                        }
                    memory::AddCapture(row.captures, static_cast<std::uint32_t>(capture));
                    memory::HashInfo& info = infos[h];
                    info.found = true;
                    info.names = static_cast<std::int64_t>(names.size());
                    info.hasSig = names.size() == 1;
                    info.sig = info.hasSig ? memory::NameSignature(names.front()) : 0;
                    info.captures = row.captures;
                    info.appended = row.appended;

                    entry.hash = hash;
                    memory::FromRow(row, entry);
                    entry.names = info.names;
                    entry.hasSig = info.hasSig;
                    entry.sig = info.sig;
                    entry.inMain = known.inMain;
                    entry.sightings.clear();
                    // The recent sightings this scan does not show stay in the
                    // entry as they were; main's stay in main.
                    carried.assign(known.sightings.size(), 1);
                    for (std::size_t k = starts[h]; k < starts[h + 1]; ++k) {
                        const Sighting& s = sightings[k];
                        memory::RecentSighting put{s.name, s.size, s.trip, capture, capture, false};
                        // First and last seen follow the captures' dates, so
                        // recording an old capture late does not make it the
                        // last one.
                        for (std::size_t d = 0; d < known.sightings.size(); ++d) {
                            const SightingDates& was = known.sightings[d];
                            if (was.name != s.name || was.size != s.size || was.trip != s.trip)
                                continue;
                            const std::int64_t* firstTaken = takenOf(was.first);
                            const std::int64_t* lastTaken = takenOf(was.last);
                            put.first = firstTaken && taken < *firstTaken ? capture : was.first;
                            put.last = lastTaken && taken >= *lastTaken ? capture : was.last;
                            put.inMain = was.inMain;
                            carried[d] = 0;
                            break;
                        }
                        entry.sightings.push_back(put);
                    }
                    for (std::size_t d = 0; d < known.sightings.size(); ++d) {
                        const SightingDates& was = known.sightings[d];
                        if (carried[d] && was.recent)
                            entry.sightings.push_back(
                                {was.name, was.size, was.trip, was.first, was.last, was.inMain});
                    }
                    if (entry.sightings.size() >
                        static_cast<std::size_t>(starts[h + 1] - starts[h]))
                        std::sort(
                            entry.sightings.begin(), entry.sightings.end(),
                            [](const memory::RecentSighting& x, const memory::RecentSighting& y) {
                                return std::tie(x.name, x.size, x.trip) <
                                       std::tie(y.name, y.size, y.trip);
                            });
                    memory::AppendEntry(encoded[part], entry);
                }
            });
        again = false;
        for (std::size_t h = 0; h < distinct.size(); ++h) {
            if (spelled[h].empty()) continue;
            aliases.emplace_back(distinct[h], spelled[h]);
            remembered.push_back(std::move(spelled[h]));
            for (std::size_t k = starts[h]; k < starts[h + 1]; ++k) {
                sightings[k].hash = remembered.back();
                sightings[k].prefix = Prefix(remembered.back());
            }
            again = true;
        }
        if (again) {
            std::sort(sightings.begin(), sightings.end());
            sightings.erase(std::unique(sightings.begin(), sightings.end()), sightings.end());
        }
    }

    {
        memory::NameBlockWriter blocks(db_, path_);
        for (std::size_t k = 0; k < sightings.size(); ++k)
            if (newName[k]) blocks.Add(sightings[k].hash, sightings[k].name);
        blocks.Flush();
    }
    // Only the recent tier is written, a block for every few hashes.
    {
        std::vector<memory::PackedEntry> entries;
        entries.reserve(distinct.size());
        std::vector<memory::PackedEntry> piece;
        for (const std::string& bytes : encoded) {
            if (!memory::SplitBlock(bytes, piece)) memory::ThrowDamaged(db_, path_);
            entries.insert(entries.end(), piece.begin(), piece.end());
        }
        memory::RecentWriter(db_, path_, options_.recentBlockBytes)
            .Write(entries, options_.midRecord);
    }
    // No other connection commits while this transaction holds the lock, so
    // the cache can take the hashes while the commit writes the log; should
    // the commit fail, the cache is dropped.
    SyncCache();
    std::thread fill([&] {
        cache_->Trim();
        cache_->PutAll(distinct, infos);
        // The grid's rows look such a hash up by the scan's spelling.
        for (const auto& [written, held] : aliases)
            if (const memory::HashInfo* info = cache_->Find(held)) {
                memory::HashInfo alias = *info;
                alias.spelling = held;
                cache_->Put(written, std::move(alias));
            }
    });
    try {
        t.Commit();
    } catch (...) {
        fill.join();
        cache_->Clear();
        throw;
    }
    fill.join();
    // The log is copied into the file later, by a merge step or Checkpoint
    // beside the window: the copy's writes to disk would double the time.
}

void HashMemory::SyncCache()
{
    // Our own commits change nothing here; another connection's do.
    sql::Statement version(db_, "PRAGMA data_version", path_);
    version.Step();
    if (version.Int(0) != cache_->dataVersion) {
        cache_->Clear();
        cache_->dataVersion = version.Int(0);
    }
}

void HashMemory::Checkpoint()
{
    // Readers of the labels then find every page in the file, not in the log.
    // Best effort, without waiting: a reader at the moment (a search under
    // way, another copy) only leaves the log longer until the next time.
    sqlite3_busy_timeout(db_, 0);
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, options_.busyMilliseconds);
}

void HashMemory::RecordAppends(const std::vector<std::string>& downloadLines, std::time_t when)
{
    const std::int64_t wall = WallClock(when);
    std::vector<std::string> hashes;
    for (const std::string& line : downloadLines) {
        std::string hash = text::DownloadLineHash(line);
        if (!hash.empty()) hashes.push_back(std::move(hash));
    }
    std::vector<std::string> written;  // the lines' spellings of hashes held in another case

    sql::Transaction t(db_, path_);
    {
        memory::TierReader read(db_, path_);
        // As a recording does: a hash held only in another case is that hash.
        std::vector<std::string> asWritten;
        {
            memory::HashRow row;
            for (std::string& hash : hashes) {
                const std::vector<std::string> spellings = memory::HashSpellings(hash);
                for (std::size_t s = 1; s < spellings.size(); ++s)
                    if (read.Hash(spellings[s], row)) {
                        if (!read.Hash(hash, row)) {
                            asWritten.push_back(hash);
                            hash = spellings[s];
                        }
                        break;
                    }
            }
        }
        std::sort(hashes.begin(), hashes.end());
        hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
        written = std::move(asWritten);
        // A recent entry keeps its sightings; a hash of main's or a new one
        // gets an entry of its own with none (main keeps its sightings).
        std::string encoded;
        memory::RecentEntry entry;
        memory::HashRow row;
        for (const std::string& hash : hashes) {
            if (const memory::RecentEntry* e = read.Recent(hash)) {
                entry = *e;
            } else {
                entry = memory::RecentEntry();
                entry.inMain = read.Hash(hash, row, memory::TierReader::kMain);
                if (!entry.inMain) {
                    const char kind = text::HashKind(hash);
                    row = memory::HashRow();
                    row.kind = kind == '1' ? 1 : kind == '2' ? 2 : 0;
                }
                memory::FromRow(row, entry);
            }
            entry.hash = hash;
            entry.appended = std::max(entry.appended, wall);
            memory::AppendEntry(encoded, entry);
        }
        std::vector<memory::PackedEntry> entries;
        if (!memory::SplitBlock(encoded, entries)) memory::ThrowDamaged(db_, path_);
        memory::RecentWriter(db_, path_, options_.recentBlockBytes).Write(entries);
    }
    t.Commit();
    SyncCache();
    // The rows' own spellings too: the labels looked them up by those.
    hashes.insert(hashes.end(), written.begin(), written.end());
    for (const std::string& hash : hashes) {
        if (memory::HashInfo* info = cache_->Find(hash)) {
            info->found = true;
            info->appended = std::max(info->appended, wall);
        }
    }
}

std::int64_t HashMemory::RecentHashes()
{
    sql::Statement count(db_, "SELECT coalesce(sum(hashes), 0) FROM recent_blocks", path_);
    count.Step();
    return count.Int(0);
}

bool HashMemory::MergeStep()
{
    sql::Transaction t(db_, path_);
    // The first blocks of the recent tier in byte order, up to the step's
    // hashes. Each entry moves with its sightings, and main's rows of the
    // same keys give way to them.
    Batched<HashPut, decltype(&BindHash)> putHash(
        db_, "INSERT OR REPLACE INTO hashes(hash, kind, names, name_sig, captures, appended)", 6,
        path_, &BindHash);
    Batched<SightingPut, decltype(&BindSighting)> putSighting(
        db_,
        "INSERT OR REPLACE INTO sightings(hash, name, size, trip, first_capture, last_capture)", 6,
        path_, &BindSighting);
    std::string upTo;
    // Views of the blocks read, kept to the end of the step.
    std::deque<std::string> data;
    std::vector<memory::PackedEntry> rest;
    {
        sql::Statement blocks(
            db_, "SELECT first_hash, hashes, data FROM recent_blocks ORDER BY first_hash", path_);
        const std::int64_t most = std::max<std::int64_t>(options_.mergeStepHashes, 1);
        std::vector<memory::PackedEntry> packed;
        memory::RecentEntry e;
        for (std::int64_t moved = 0; moved < most && blocks.Step();) {
            upTo.assign(blocks.Bytes(0));
            data.emplace_back(blocks.Bytes(2));
            if (!memory::SplitBlock(data.back(), packed)) memory::ThrowDamaged(db_, path_);
            // The last block may hold more than the step takes: the rest
            // becomes a block of its own.
            const auto take = static_cast<std::size_t>(
                std::min<std::int64_t>(most - moved, static_cast<std::int64_t>(packed.size())));
            moved += static_cast<std::int64_t>(take);
            rest.assign(packed.begin() + static_cast<std::ptrdiff_t>(take), packed.end());
            packed.resize(take);
            for (const memory::PackedEntry& p : packed) {
                if (!memory::DecodeEntry(p.bytes, e)) memory::ThrowDamaged(db_, path_);
                putHash.Add({e.hash, e.kind, e.names, e.hasSig, static_cast<std::int64_t>(e.sig),
                             std::string(e.captures), e.appended});
                for (const memory::RecentSighting& s : e.sightings)
                    putSighting.Add({e.hash, s.name, s.size, s.trip, s.first, s.last});
            }
        }
        putHash.Finish();
        putSighting.Finish();
    }
    if (options_.midMerge) options_.midMerge();
    if (!upTo.empty()) {
        sql::Statement drop(db_, "DELETE FROM recent_blocks WHERE first_hash <= ?1", path_);
        drop.Bind(1, std::string_view(upTo));
        drop.Step();
        if (!rest.empty())
            memory::RecentWriter(db_, path_, options_.recentBlockBytes).WriteBlocks(rest);
    }
    sql::Statement left(db_, "SELECT EXISTS (SELECT 1 FROM recent_blocks)", path_);
    left.Step();
    const bool more = left.Int(0) != 0;
    left.Reset();
    t.Commit();
    // The log is copied into the file whenever it has grown by a few steps:
    // a copy forces the pages to disk, which costs a step more than their
    // writing, and a log of the whole merge would grow as large as the file.
    if (!more) {
        Checkpoint();
    } else if (FileSize(path_ + "-wal") > 16 * 1024 * 1024) {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return more;
}

void HashMemory::MergeAll()
{
    while (MergeStep()) {
    }
}

}  // namespace tavorin::memory
