#include "memory/Schema.h"

#include "memory/NameBlocks.h"
#include "memory/RecentBlocks.h"
#include "memory/Sqlite.h"

namespace tavorin::memory::schema {

namespace {

// Version 1. Text columns are BLOBs of CP932 bytes. Times are wall-clock
// seconds (see WallClock). hashes.captures is the list of capture ids the
// hash was seen in, 4 bytes each, little-endian, in recording order: one
// small row per hash is what keeps a lookup per grid row cheap. names is the
// number of distinct file names, name_sig the 64-bit FNV-1a of the only one
// while there is one.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE schema_version(version INTEGER NOT NULL);
CREATE TABLE captures(
    id INTEGER PRIMARY KEY,
    name BLOB NOT NULL UNIQUE,
    taken INTEGER NOT NULL);
CREATE TABLE hashes(
    hash BLOB PRIMARY KEY,
    kind INTEGER NOT NULL,
    names INTEGER NOT NULL,
    name_sig INTEGER,
    captures BLOB NOT NULL,
    appended INTEGER) WITHOUT ROWID;
CREATE TABLE sightings(
    hash BLOB NOT NULL,
    name BLOB NOT NULL,
    size BLOB NOT NULL,
    trip BLOB NOT NULL,
    first_capture INTEGER NOT NULL,
    last_capture INTEGER NOT NULL,
    PRIMARY KEY(hash, name, size, trip)) WITHOUT ROWID;
INSERT INTO schema_version(version) VALUES(1);
)sql";

// Version 2: the tier that recordings write. Its tables have the columns
// and keys of the main ones and stay small, so that a scan's thousands of
// random keys touch few pages; a merge moves their rows into the main tables
// a hash range at a time. A recent row is complete (its values already take
// the main row in), so it stands for the main row of the same key.
constexpr const char* kVersion2 = R"sql(
CREATE TABLE recent_hashes(
    hash BLOB PRIMARY KEY,
    kind INTEGER NOT NULL,
    names INTEGER NOT NULL,
    name_sig INTEGER,
    captures BLOB NOT NULL,
    appended INTEGER) WITHOUT ROWID;
CREATE TABLE recent_sightings(
    hash BLOB NOT NULL,
    name BLOB NOT NULL,
    size BLOB NOT NULL,
    trip BLOB NOT NULL,
    first_capture INTEGER NOT NULL,
    last_capture INTEGER NOT NULL,
    PRIMARY KEY(hash, name, size, trip)) WITHOUT ROWID;
)sql";

void ToVersion2(sqlite3* db, const std::string& path) { sql::Exec(db, kVersion2, path); }

// Version 4: the recent tier as packed blocks of whole entries (see
// RecentBlocks.h); a recording writes a block for every few hashes instead of
// two rows for each. fresh_hashes and fresh_sightings count what a block adds
// to main's rows.
constexpr const char* kVersion4 = R"sql(
CREATE TABLE recent_blocks(
    first_hash BLOB PRIMARY KEY,
    hashes INTEGER NOT NULL,
    fresh_hashes INTEGER NOT NULL,
    fresh_sightings INTEGER NOT NULL,
    data BLOB NOT NULL) WITHOUT ROWID;
)sql";

// The recent rows of the version before become entries, each hash's row
// with its recent sightings; both cursors run in hash order. Packing them is
// quicker than merging them into the main tables, which an opening would
// wait for.
void ToVersion4(sqlite3* db, const std::string& path)
{
    sql::Exec(db, kVersion4, path);
    // A sighting without its hash's recent row (no version wrote one) goes
    // to main, where readers found it beside the row anyway.
    sql::Exec(db,
              "INSERT OR REPLACE INTO sightings(hash, name, size, trip, first_capture, "
              "last_capture) SELECT hash, name, size, trip, first_capture, last_capture FROM "
              "recent_sightings r WHERE NOT EXISTS (SELECT 1 FROM recent_hashes h WHERE h.hash = "
              "r.hash)",
              path);
    sql::Statement rows(db,
                        "SELECT hash, kind, names, name_sig, captures, appended, EXISTS (SELECT 1 "
                        "FROM hashes m WHERE m.hash = r.hash) FROM recent_hashes r ORDER BY hash",
                        path);
    sql::Statement sightings(
        db,
        "SELECT hash, name, size, trip, first_capture, last_capture, EXISTS (SELECT 1 FROM "
        "sightings m WHERE m.hash = r.hash AND m.name = r.name AND m.size = r.size AND m.trip = "
        "r.trip) FROM recent_sightings r WHERE EXISTS (SELECT 1 FROM recent_hashes h WHERE "
        "h.hash = r.hash) ORDER BY hash, name, size, trip",
        path);
    std::string encoded;
    struct Owned {
        std::string name, size, trip;
    };
    std::vector<Owned> owned;
    memory::RecentEntry e;
    bool more = sightings.Step();
    while (rows.Step()) {
        const std::string hash(rows.Bytes(0));
        const std::string captures(rows.Bytes(4));
        e = memory::RecentEntry();
        e.hash = hash;
        e.kind = rows.Int(1);
        e.names = rows.Int(2);
        e.hasSig = !rows.IsNull(3);
        e.sig = static_cast<std::uint64_t>(rows.Int(3));
        e.captures = captures;
        e.appended = rows.IsNull(5) ? 0 : rows.Int(5);
        e.inMain = rows.Int(6) != 0;
        owned.clear();
        std::vector<std::pair<std::int64_t, std::int64_t>> dates;
        std::vector<bool> inMain;
        for (; more && sightings.Bytes(0) == hash; more = sightings.Step()) {
            owned.push_back({std::string(sightings.Bytes(1)), std::string(sightings.Bytes(2)),
                             std::string(sightings.Bytes(3))});
            dates.emplace_back(sightings.Int(4), sightings.Int(5));
            inMain.push_back(sightings.Int(6) != 0);
        }
        for (std::size_t i = 0; i < owned.size(); ++i)
            e.sightings.push_back({owned[i].name, owned[i].size, owned[i].trip, dates[i].first,
                                   dates[i].second, inMain[i]});
        memory::AppendEntry(encoded, e);
    }
    std::vector<memory::PackedEntry> entries;
    if (!memory::SplitBlock(encoded, entries)) memory::ThrowDamaged(db, path);
    memory::RecentWriter(db, path).Write(entries);
    sql::Exec(db, "DROP TABLE recent_hashes; DROP TABLE recent_sightings;", path);
}

}  // namespace

void ThrowNewer(const std::string& path, int version)
{
    throw base::Error("ハッシュ履歴は新しい版のTavorinのものです: " + path + " (版 " +
                      std::to_string(version) + "、変更せずに履歴なしで続けます)");
}

const std::vector<Migration>& Migrations()
{
    static const std::vector<Migration> steps = {
        ToVersion2,              // 2: the recent tier
        &memory::AddNameBlocks,  // 3: the names packed for the history search
        ToVersion4,              // 4: the recent tier in packed blocks
    };
    return steps;
}

int VersionOf(sqlite3* db, const std::string& path)
{
    sql::Statement tables(db, "SELECT count(*) FROM sqlite_schema", path);
    tables.Step();
    if (tables.Int(0) == 0) return 0;
    sql::Statement ours(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1",
                        path);
    ours.BindText(1, "schema_version");
    ours.Step();
    if (ours.Int(0) == 0) return -1;
    sql::Statement version(db, "SELECT max(version) FROM schema_version", path);
    if (!version.Step() || version.IsNull(0)) return -1;
    return static_cast<int>(version.Int(0));
}

void CreateVersion1(sqlite3* db, const std::string& path)
{
    sql::Transaction t(db, path);
    sql::Exec(db, kVersion1, path);
    t.Commit();
}

void Migrate(sqlite3* db, const std::string& path, const std::vector<Migration>& steps)
{
    const int last = static_cast<int>(steps.size()) + 1;
    while (true) {
        sql::Transaction t(db, path);
        const int v = VersionOf(db, path);
        if (v < 0) throw sql::CorruptError(sql::Message(db, SQLITE_NOTADB, path));
        if (v > last) ThrowNewer(path, v);
        if (v == last) return;  // nothing written: the rollback ends the transaction
        if (v == 0) {
            sql::Exec(db, kVersion1, path);
        } else {
            steps[static_cast<std::size_t>(v - 1)](db, path);
            sql::Statement bump(db, "UPDATE schema_version SET version = ?1", path);
            bump.Bind(1, std::int64_t{v + 1});
            bump.Step();
        }
        t.Commit();
    }
}

}  // namespace tavorin::memory::schema
