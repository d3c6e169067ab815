#include "memory/HashMemory.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <utility>

#include "base/Error.h"
#include "memory/Encoding.h"
#include "memory/LabelCache.h"
#include "memory/NameBlocks.h"
#include "memory/Schema.h"
#include "memory/Sqlite.h"
#include "text/HashLine.h"
#include "text/ResultFields.h"
#include "text/TextFields.h"

namespace tavorin {

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::int64_t FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

// True when the header says the file holds more pages than it has: a copy or
// a disk that stopped half way. Only trusted while no log holds pages that
// belong after the end.
bool LooksTruncated(const std::string& path)
{
    if (FileSize(path + "-wal") > 0) return false;
    std::ifstream in(path, std::ios::binary);
    unsigned char h[100];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;  // SQLite judges it
    auto be32 = [&](int at) {
        return (std::uint32_t{h[at]} << 24) | (std::uint32_t{h[at + 1]} << 16) |
               (std::uint32_t{h[at + 2]} << 8) | std::uint32_t{h[at + 3]};
    };
    if (std::memcmp(h, "SQLite format 3", 16) != 0) return false;
    std::uint64_t pageSize = (std::uint32_t{h[16]} << 8) | h[17];
    if (pageSize == 1) pageSize = 65536;
    const std::uint32_t pages = be32(28);
    // The page count is valid only while it was written with the change counter.
    if (be32(92) != be32(24) || pages == 0) return false;
    return static_cast<std::uint64_t>(FileSize(path)) < pageSize * pages;
}

// The label texts are UI texts: written here in CP932 bytes, as the grid
// cells hold them.
const std::string kFetched = "\x8e\xe6\x93\xbe\x8d\xcf";  // 取得済
const std::string kAlias = "\x95\xca\x96\xbc";            // 別名
const std::string kSeen = "\x8a\xf9\x8f\x6f";             // 既出

struct Sighting {
    std::string_view hash, name, size, trip;
    char kind;
    bool operator<(const Sighting& o) const
    {
        return std::tie(hash, name, size, trip) < std::tie(o.hash, o.name, o.size, o.trip);
    }
    bool operator==(const Sighting& o) const
    {
        return hash == o.hash && name == o.name && size == o.size && trip == o.trip;
    }
};

std::int64_t KindOf(std::string_view kind) { return kind == "1" ? 1 : 2; }

}  // namespace

std::int64_t WallClock(std::time_t when)
{
    std::tm tm{};
    localtime_r(&when, &tm);
    return static_cast<std::int64_t>(timegm(&tm));
}

std::string FormatWallClock(std::int64_t wall)
{
    const std::time_t t = static_cast<std::time_t>(wall);
    std::tm tm{};
    gmtime_r(&t, &tm);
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
    return static_cast<std::int64_t>(timegm(&tm));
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
        throw Error("ハッシュ履歴がありません: " + path_ + " (まだ記録されていません)");
    try {
        PrepareSchema();
        return;
    } catch (const sql::CorruptError& e) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        // A reader that may not create (the history command) only says so.
        if (!options_.create) throw Error(e.what());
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
    if (std::rename(path_.c_str(), aside.c_str()) != 0)
        ThrowFileError("壊れたハッシュ履歴を移せません", path_, errno);
    if (Exists(path_ + "-wal")) std::rename((path_ + "-wal").c_str(), (aside + "-wal").c_str());
    ::unlink((path_ + "-shm").c_str());
    movedAside_ = aside;
    try {
        PrepareSchema();
    } catch (const sql::CorruptError& e) {
        throw Error(e.what());
    }
}

void HashMemory::PrepareSchema()
{
    const int flags =
        SQLITE_OPEN_READWRITE | (options_.create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) sql::Throw(db_, rc, path_);
    sqlite3_extended_result_codes(db_, 1);
    // SQLite opens a write-protected file for reading only without a word.
    if (sqlite3_db_readonly(db_, "main") == 1) sql::Throw(db_, SQLITE_READONLY, path_);
    sqlite3_busy_timeout(db_, options_.busyMilliseconds);
    if (LooksTruncated(path_)) throw sql::CorruptError(sql::Message(db_, SQLITE_CORRUPT, path_));

    const int version = schema::VersionOf(db_, path_);
    if (version < 0) throw sql::CorruptError(sql::Message(db_, SQLITE_NOTADB, path_));
    if (version > kSchemaVersion)
        throw Error("ハッシュ履歴は新しい版のTavorinのものです: " + path_ + " (版 " +
                    std::to_string(version) + "、変更せずに履歴なしで続けます)");
    {
        sql::Statement wal(db_, "PRAGMA journal_mode=WAL", path_);
        if (!wal.Step() || wal.Bytes(0) != "wal") sql::Throw(db_, SQLITE_CANTOPEN, path_);
    }
    // A crash of the program loses nothing committed; a power cut at most
    // the last transaction, never the file.
    sql::Exec(db_, "PRAGMA synchronous=NORMAL", path_);
    // A scan's transaction grows the log; after the checkpoint it shrinks
    // back, so the file's size is what the memory holds.
    sql::Exec(db_, "PRAGMA journal_size_limit=16777216", path_);
    // Recording walks B-trees at random hash positions: a larger page cache
    // saves most of the reads.
    sql::Exec(db_, "PRAGMA cache_size=-65536", path_);
    if (version == 0) schema::CreateVersion1(db_, path_);
    schema::Migrate(db_, path_, version == 0 ? 1 : version, schema::Migrations());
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
    std::vector<Sighting> sightings;
    sightings.reserve(resultLines.size());
    ResultFields f;
    for (const std::string& line : resultLines) {
        f.Split(line);
        if (f.count < 8 || f.Nth(6).empty()) continue;
        sightings.push_back({f.Nth(6), f.Nth(3), f.Nth(5), f.Nth(4), f.Nth(8) == "1" ? '1' : '2'});
    }
    // Sorted, the writes walk the B-trees in order and repeats fall away.
    std::sort(sightings.begin(), sightings.end());
    sightings.erase(std::unique(sightings.begin(), sightings.end()), sightings.end());

    std::int64_t taken = CaptureTime(captureName);
    if (taken < 0) taken = WallClock(std::time(nullptr));

    sql::Transaction t(db_, path_);
    const std::int64_t capture = CaptureId(captureName, taken);
    sql::Statement getHash(
        db_, "SELECT names, name_sig, captures, appended FROM hashes WHERE hash = ?1", path_);
    sql::Statement getNames(db_, "SELECT DISTINCT name FROM sightings WHERE hash = ?1", path_);
    sql::Statement newHash(db_,
                           "INSERT INTO hashes(hash, kind, names, name_sig, captures) "
                           "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING",
                           path_);
    sql::Statement oldHash(
        db_, "UPDATE hashes SET names = ?2, name_sig = ?3, captures = ?4 WHERE hash = ?1", path_);
    sql::Statement newSighting(db_,
                               "INSERT INTO sightings(hash, name, size, trip, first_capture, "
                               "last_capture) VALUES(?1, ?2, ?3, ?4, ?5, ?5)",
                               path_);
    // First and last seen follow the captures' dates, so recording an old
    // capture late does not make it the last one.
    sql::Statement oldSighting(
        db_,
        "INSERT INTO sightings(hash, name, size, trip, first_capture, last_capture) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?5) ON CONFLICT DO UPDATE SET "
        "first_capture = CASE WHEN ?6 < (SELECT taken FROM captures WHERE id = first_capture) "
        "THEN ?5 ELSE first_capture END, "
        "last_capture = CASE WHEN ?6 >= (SELECT taken FROM captures WHERE id = last_capture) "
        "THEN ?5 ELSE last_capture END",
        path_);

    // The labels of the coming rebuild are these hashes': they go to the
    // cache once the transaction holds.
    std::vector<std::pair<std::string_view, memory::HashInfo>> recorded;
    recorded.reserve(sightings.size());
    std::vector<std::string> names;
    std::string captures;
    // The names new to their hash, for the history search.
    memory::NameBlockWriter blocks(db_, path_);
    const std::size_t half = sightings.size() / 2;
    bool halfDone = false;
    for (std::size_t i = 0; i < sightings.size();) {
        const std::string_view hash = sightings[i].hash;
        std::size_t end = i;
        while (end < sightings.size() && sightings[end].hash == hash) ++end;

        names.clear();
        captures.clear();
        for (std::size_t k = i; k < end; ++k)
            if (std::find(names.begin(), names.end(), sightings[k].name) == names.end())
                names.emplace_back(sightings[k].name);
        memory::AddCapture(captures, static_cast<std::uint32_t>(capture));
        memory::HashInfo info;
        info.found = true;
        auto describe = [&] {
            info.names = static_cast<std::int64_t>(names.size());
            info.hasSig = names.size() == 1;
            info.sig = info.hasSig ? memory::NameSignature(names.front()) : 0;
            info.captures = captures;
        };
        describe();
        // Most hashes of a thread are new: one insert tells, and a known hash
        // is read and updated instead.
        newHash.Bind(1, hash);
        newHash.Bind(2, KindOf(std::string_view(&sightings[i].kind, 1)));
        newHash.Bind(3, info.names);
        if (info.hasSig) {
            newHash.Bind(4, static_cast<std::int64_t>(info.sig));
        } else {
            newHash.BindNull(4);
        }
        newHash.Bind(5, std::string_view(captures));
        newHash.Step();
        newHash.Reset();
        const bool known = sqlite3_changes(db_) == 0;
        std::size_t oldNames = 0;
        if (known) {
            names.clear();
            getHash.Bind(1, hash);
            getHash.Step();
            captures.assign(getHash.Bytes(2));
            info.appended = getHash.IsNull(3) ? 0 : getHash.Int(3);
            const bool hadNames = getHash.Int(0) > 0;
            getHash.Reset();
            if (hadNames) {
                getNames.Bind(1, hash);
                while (getNames.Step()) names.emplace_back(getNames.Bytes(0));
                getNames.Reset();
            }
            oldNames = names.size();
            for (std::size_t k = i; k < end; ++k)
                if (std::find(names.begin(), names.end(), sightings[k].name) == names.end())
                    names.emplace_back(sightings[k].name);
            memory::AddCapture(captures, static_cast<std::uint32_t>(capture));
            describe();
            oldHash.Bind(1, hash);
            oldHash.Bind(2, info.names);
            if (info.hasSig) {
                oldHash.Bind(3, static_cast<std::int64_t>(info.sig));
            } else {
                oldHash.BindNull(3);
            }
            oldHash.Bind(4, std::string_view(captures));
            oldHash.Step();
            oldHash.Reset();
        }
        for (std::size_t k = oldNames; k < names.size(); ++k) blocks.Add(hash, names[k]);
        sql::Statement& put = known ? oldSighting : newSighting;
        for (std::size_t k = i; k < end; ++k) {
            put.Bind(1, hash);
            put.Bind(2, sightings[k].name);
            put.Bind(3, sightings[k].size);
            put.Bind(4, sightings[k].trip);
            put.Bind(5, capture);
            if (known) put.Bind(6, taken);
            put.Step();
            put.Reset();
        }
        recorded.emplace_back(hash, std::move(info));
        i = end;
        if (!halfDone && i >= half && options_.midRecord) {
            halfDone = true;
            options_.midRecord();
        }
    }
    blocks.Flush();
    t.Commit();
    SyncCache();
    cache_->Trim();
    for (auto& [hash, info] : recorded) cache_->Put(hash, std::move(info));
    Checkpoint();
}

void HashMemory::SyncCache()
{
    // Our own commits change nothing here; another connection's do.
    sql::Statement version(db_, "PRAGMA data_version", path_);
    version.Step();
    if (version.Int(0) != cache_->dataVersion) {
        cache_->hashes.clear();
        cache_->dataVersion = version.Int(0);
    }
}

void HashMemory::Checkpoint()
{
    // Readers of the labels then find every page in the file, not in the log.
    // Best effort: another copy reading at the moment only delays it.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void HashMemory::RecordAppends(const std::vector<std::string>& downloadLines, std::time_t when)
{
    const std::int64_t wall = WallClock(when);
    sql::Transaction t(db_, path_);
    sql::Statement put(db_,
                       "INSERT INTO hashes(hash, kind, names, name_sig, captures, appended) "
                       "VALUES(?1, ?2, 0, NULL, ?3, ?4) "
                       "ON CONFLICT DO UPDATE SET appended = max(coalesce(appended, 0), ?4)",
                       path_);
    for (const std::string& line : downloadLines) {
        const std::string hash = NthField(line, 5);
        if (hash.empty()) continue;
        const char kind = HashKind(hash);
        put.Reset();
        put.Bind(1, std::string_view(hash));
        put.Bind(2, std::int64_t{kind == '1' ? 1 : kind == '2' ? 2 : 0});
        put.Bind(3, std::string_view());
        put.Bind(4, wall);
        put.Step();
    }
    t.Commit();
    SyncCache();
    for (const std::string& line : downloadLines) {
        const std::string hash = NthField(line, 5);
        if (hash.empty()) continue;
        if (memory::HashInfo* info = cache_->Find(hash)) {
            info->found = true;
            info->appended = std::max(info->appended, wall);
        }
    }
    Checkpoint();
}

}  // namespace tavorin
