// The packed names behind the history search: a search through them gives
// exactly the rows of the search that reads every sighting, whatever the
// names, words and hashes; they are filled from a version 1 file, grow with
// each recording and are passed over when damaged.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <tuple>

#include "memory/NameBlocks.h"
#include "memory/Schema.h"
#include "memory/Sqlite.h"
#include "support/HashMemory.h"

namespace tavorin::testing {
namespace {

using Row = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string,
                       char, std::int64_t>;

std::vector<Row> Rows(memory::HashMemory& memory, const std::string& text)
{
    std::vector<Row> rows;
    for (const memory::HistoryRow& r : SearchAll(memory, text))
        rows.emplace_back(r.hash, r.name, r.size, r.trip, r.firstCapture, r.lastCapture, r.kind,
                          r.appended);
    return rows;
}

// A memory on the same file that always reads every sighting.
std::unique_ptr<memory::HashMemory> Streaming(const std::string& dir)
{
    memory::HashMemory::Options options;
    options.fewNames = 0;
    return memory::HashMemory::Open(dir, options);
}

std::int64_t Count(memory::HashMemory& memory, const char* sql)
{
    memory::sql::Statement st(memory.Handle(), sql, memory.Path());
    st.Step();
    return st.Int(0);
}

// Pieces of names and words: ASCII, double-byte characters whose second
// byte looks like ASCII (ソ ends in "\", Ａ in "a", 品 in "i", ＠ is 0x81
// 0x97), the full-width space, a lone lead byte and a NUL.
const std::string kPieces[] = {"a",
                               "i",
                               "\\",
                               "A",
                               "@",
                               ".avi",
                               "-",
                               " ",
                               "\x83\x5c",
                               "\x82\x60",
                               "\x82\x61",
                               "\x95\x69",
                               "\x8d\xec",
                               "\x81\x97",
                               "\x81\x40",
                               "\x81",
                               std::string(1, '\0')};

std::string Pieces(std::mt19937& rng, int most, bool spaces)
{
    std::string out;
    const int n = static_cast<int>(rng() % static_cast<unsigned>(most + 1));
    for (int i = 0; i < n; ++i) {
        const std::string& p = kPieces[rng() % std::size(kPieces)];
        if (!spaces && (p == " " || p == "\x81\x40")) continue;
        out += p;
    }
    return out;
}

std::string RandomRule(std::mt19937& rng)
{
    std::string rule;
    const int words = static_cast<int>(rng() % 4);
    for (int w = 0; w < words; ++w) {
        if (w > 0) rule += rng() % 3 == 0 ? "\x81\x40" : " ";
        if (rng() % 3 == 0) rule += "-";
        rule += Pieces(rng, 3, false);
    }
    return rule;
}

// Hashes that share their first bytes, shorter than the packed prefix,
// and ones of 0xff bytes, beside ordinary ones.
const std::string kHashes[] = {kH1,
                               kH2,
                               kH3,
                               "0123456789abcdef",
                               "01234567",
                               "0123456",
                               "01234567zzzz",
                               "\xff\xff\xff\xff\xff\xff\xff\xff\x01",
                               "\xff\xff\xff",
                               "\xff\xff\xff\xfe",
                               "a",
                               kShare};

TEST(NameBlocks, SearchGivesTheRowsOfTheFullScan)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    std::mt19937 rng(20261231);
    const std::string days[] = {kDay2, kDay1, kDay3};
    for (const std::string& day : days) {
        std::vector<std::string> lines;
        for (int i = 0; i < 120; ++i) {
            // No comma in a field: the line would not cut back into them.
            std::string name = Pieces(rng, 6, true);
            lines.push_back(ResultLine(name, kHashes[rng() % std::size(kHashes)], day,
                                       rng() % 4 ? "" : "trip", std::to_string(rng() % 3),
                                       rng() % 2 ? "1" : "2"));
        }
        memory->RecordScan(day, lines);
    }
    memory->RecordAppends({"x,,0,0," + kH2 + ",1"}, LocalTime(2026, 1, 5, 0, 0));
    auto full = Streaming(home.Dir());
    memory::HashMemory::Options few;
    few.fewNames = 3;  // most words fall back to the full scan
    auto fallback = memory::HashMemory::Open(home.Dir(), few);

    int found = 0, none = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string rule = RandomRule(rng);
        const std::vector<Row> want = Rows(*full, rule);
        ASSERT_EQ(Rows(*memory, rule), want) << "rule [" << rule << "]";
        ASSERT_EQ(Rows(*fallback, rule), want) << "rule [" << rule << "]";
        (want.empty() ? none : found)++;
    }
    // The cases are not all of one kind.
    EXPECT_GT(found, 40);
    EXPECT_GT(none, 40);
}

// Enough names for the blocks to be shared among threads, and a name larger
// than a block.
TEST(NameBlocks, ManyBlocksAndAHugeName)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    std::vector<std::string> lines;
    for (int i = 0; i < 60000; ++i) {
        char hash[33];
        std::snprintf(hash, sizeof hash, "%032x", i * 7919);
        lines.push_back(ResultLine(std::string(90, 'n') + std::to_string(i) + "z", hash, kDay1));
    }
    const std::string huge = std::string(200000, 'h') + "tail";
    lines.push_back(ResultLine(huge, kH2, kDay1));
    memory->RecordScan(kDay1, lines);
    // More than the calling thread looks through alone.
    ASSERT_GT(Count(*memory, "SELECT count(*) FROM name_blocks"), 80);
    // Every block but the huge name's own is within the block size.
    EXPECT_EQ(Count(*memory, "SELECT count(*) FROM name_blocks WHERE length(names) > 65536"), 1);

    auto full = Streaming(home.Dir());
    for (const std::string rule : {"n4999z", "9z -n1", "tail", "nothing", "n 4999 z"}) {
        const std::vector<Row> want = Rows(*full, rule);
        EXPECT_EQ(Rows(*memory, rule), want) << rule;
    }
    EXPECT_EQ(Rows(*memory, "12345z").size(), 1u);
    EXPECT_EQ(Rows(*memory, "tail").size(), 1u);
    EXPECT_TRUE(Rows(*memory, "nothing").empty());
}

// Each recording appends only the names new to their hash; the last block
// is topped up rather than a new one begun.
TEST(NameBlocks, RecordingsAppendTheNewNamesOnly)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    auto blocks = [&] {
        std::string all;
        memory::sql::Statement st(memory->Handle(), "SELECT names FROM name_blocks ORDER BY id",
                                  memory->Path());
        while (st.Step()) all += st.Bytes(0);
        return all;
    };
    memory->RecordScan(
        kDay1, {ResultLine("a.avi", kH1, kDay1), ResultLine("a.avi", kH1, kDay1, "", "800")});
    const std::string one = blocks();
    EXPECT_EQ(one, std::string("\x58", 1) + kH1.substr(0, 8) + "a.avi");
    // Known names under known hashes add nothing; a new name does.
    memory->RecordScan(kDay2, {ResultLine("a.avi", kH1, kDay2, "t"),
                               ResultLine("b.avi", kH1, kDay2), ResultLine("", kH3, kDay2)});
    EXPECT_EQ(blocks(), one + "\x58" + kH1.substr(0, 8) + "b.avi");
    EXPECT_EQ(Count(*memory, "SELECT count(*) FROM name_blocks"), 1);
    // A name of 300 bytes takes a two-byte length.
    memory->RecordScan(kDay3, {ResultLine(std::string(300, 'x'), "ab", kDay3)});
    EXPECT_EQ(blocks().substr(2 * one.size()),
              "\xc2\x25"
              "ab" +
                  std::string(300, 'x'));
    memory->Clear();
    EXPECT_EQ(blocks(), "");
    memory->RecordScan(kDay1, {ResultLine("c.avi", kH1, kDay1)});
    EXPECT_EQ(Rows(*memory, "c.avi").size(), 1u);
}

// A version 1 file gets its blocks from the sightings it holds.
TEST(NameBlocks, AVersion1FileIsFilledFromItsSightings)
{
    TempDir home;
    const std::string path = home / "Tavorin.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        memory::schema::CreateVersion1(db, path);
        memory::sql::Exec(
            db, "INSERT INTO captures VALUES(1, CAST('20260101120000.TXT' AS BLOB), 1767268800)",
            path);
        {  // the statements end before the connection
            memory::sql::Statement put(
                db,
                "INSERT INTO sightings VALUES(?1, ?2, ?3, '', 1, 1) ON CONFLICT DO "
                "NOTHING",
                path);
            memory::sql::Statement hash(
                db, "INSERT OR IGNORE INTO hashes VALUES(?1, 1, 1, NULL, x'01000000', NULL)", path);
            memory::sql::Exec(db, "BEGIN", path);
            std::mt19937 rng(5);
            for (int i = 0; i < 3000; ++i) {
                const std::string h =
                    kHashes[rng() % std::size(kHashes)] + std::to_string(rng() % 50);
                const std::string name = Pieces(rng, 5, true);
                const std::string size = std::to_string(rng() % 2);
                hash.Bind(1, h);
                hash.Step();
                hash.Reset();
                put.Bind(1, h);
                put.Bind(2, name);
                put.Bind(3, size);
                put.Step();
                put.Reset();
            }
        }
        memory::sql::Exec(db, "COMMIT", path);
        sqlite3_close(db);
    }
    auto memory = memory::HashMemory::Open(home.Dir());
    EXPECT_EQ(memory::schema::VersionOf(memory->Handle(), path),
              memory::HashMemory::kSchemaVersion);
    EXPECT_GT(Count(*memory, "SELECT count(*) FROM name_blocks"), 0);
    auto full = Streaming(home.Dir());
    std::mt19937 rng(6);
    for (int i = 0; i < 100; ++i) {
        const std::string rule = RandomRule(rng);
        ASSERT_EQ(Rows(*memory, rule), Rows(*full, rule)) << "rule [" << rule << "]";
    }
}

// A file of the version before the packed names, with rows in both tiers
// (some merged, some still recent), gets its names from both, and keeps
// every row, counted once, when its recent rows are packed later.
TEST(NameBlocks, AFileWithBothTiersIsFilledFromBoth)
{
    TempDir home;
    const std::string path = home / "Tavorin.db";
    std::mt19937 rng(7);
    std::vector<Row> before;
    memory::MemoryStats counts;
    {
        auto memory = memory::HashMemory::Open(home.Dir());
        for (const std::string& day : {kDay1, kDay2}) {
            std::vector<std::string> lines;
            for (int i = 0; i < 200; ++i)
                lines.push_back(ResultLine(
                    Pieces(rng, 5, true),
                    kHashes[rng() % std::size(kHashes)] + std::to_string(rng() % 20), day));
            memory->RecordScan(day, lines);
        }
        memory->MergeAll();
        before = Rows(*Streaming(home.Dir()), "");
        counts = memory->Stats();
        // The file as the version before the packed names kept it: the
        // recent tier in tables of rows, here the upper half of the hashes,
        // of which main still holds the lower half too.
        memory::sql::Exec(memory->Handle(), "DROP TABLE name_blocks; DROP TABLE recent_blocks;",
                          path);
        memory::schema::Migrations()[0](memory->Handle(), path);  // that version's recent tables
        memory::sql::Exec(memory->Handle(), R"sql(
            CREATE TEMP TABLE cut AS
                SELECT hash FROM hashes ORDER BY hash LIMIT 1 OFFSET (SELECT count(*) / 2 FROM hashes);
            CREATE TEMP TABLE gone AS
                SELECT hash FROM hashes ORDER BY hash LIMIT 1
                OFFSET (SELECT count(*) * 3 / 4 FROM hashes);
            INSERT INTO recent_hashes SELECT * FROM hashes WHERE hash >= (SELECT hash FROM cut);
            INSERT INTO recent_sightings SELECT * FROM sightings WHERE hash >= (SELECT hash FROM cut);
            DELETE FROM hashes WHERE hash >= (SELECT hash FROM gone);
            DELETE FROM sightings WHERE hash >= (SELECT hash FROM gone);
            UPDATE schema_version SET version = 2;
        )sql",
                          path);
        ASSERT_GT(Count(*memory, "SELECT count(*) FROM recent_sightings"), 0);
        ASSERT_GT(Count(*memory, "SELECT count(*) FROM sightings"), 0);
    }
    ASSERT_FALSE(before.empty());
    auto memory = memory::HashMemory::Open(home.Dir());
    EXPECT_EQ(memory::schema::VersionOf(memory->Handle(), path),
              memory::HashMemory::kSchemaVersion);
    auto full = Streaming(home.Dir());
    // Every row of both tiers is still there, found alike with and without
    // the packed names.
    EXPECT_EQ(Rows(*full, ""), before);
    EXPECT_EQ(memory->Stats().hashes, counts.hashes);
    EXPECT_EQ(memory->Stats().sightings, counts.sightings);
    EXPECT_GT(memory->RecentHashes(), 0);
    for (int i = 0; i < 100; ++i) {
        const std::string rule = RandomRule(rng);
        ASSERT_EQ(Rows(*memory, rule), Rows(*full, rule)) << "rule [" << rule << "]";
    }
}

// A block that is no run of records (a hand-edited or damaged file) is
// passed over for the full scan: nothing is lost from the results.
TEST(NameBlocks, ADamagedBlockFallsBackToTheFullScan)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    memory->RecordScan(kDay1, {ResultLine("a.avi", kH1, kDay1), ResultLine("b.avi", kH2, kDay1)});
    for (const char* damage :
         {"UPDATE name_blocks SET names = x'ff'", "UPDATE name_blocks SET names = x'0f'",
          "UPDATE name_blocks SET names = substr(names, 1, 20)"}) {
        memory::sql::Exec(memory->Handle(), damage, memory->Path());
        EXPECT_EQ(Rows(*memory, "b.avi").size(), 1u) << damage;
    }
}

}  // namespace
}  // namespace tavorin::testing
