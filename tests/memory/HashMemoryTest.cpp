// The hash memory: what a scan and an append leave behind, the labels of the
// grid rows, the history search, clearing, and the schema's versions.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Version1.h"
#include "base/Error.h"
#include "memory/Schema.h"
#include "memory/Sqlite.h"
#include "support/HashMemory.h"

namespace tavorin::testing {
namespace {

TEST(HashMemory, KeepsTheBytesOfEveryFieldExactly)
{
    TempDir home;
    // A lone lead byte, bytes that are no Shift_JIS at all, a NUL, and 作品.
    const std::string odd =
        std::string("a\x81", 2) + std::string("\xff\xfe\x00z", 4) + "\x8d\xec\x95\x69";
    const std::string trip = std::string("\xa0\x80", 2);
    {
        auto memory = memory::HashMemory::Open(home.Dir());
        memory->RecordScan(kDay1, {ResultLine(odd, kH1, kDay1, trip, "1.5")});
    }
    auto memory = memory::HashMemory::Open(home.Dir());
    const std::vector<memory::HistoryRow> rows = SearchAll(*memory, kH1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, odd);
    EXPECT_EQ(rows[0].trip, trip);
    EXPECT_EQ(rows[0].size, "1.5");
    EXPECT_EQ(rows[0].hash, kH1);
    EXPECT_EQ(rows[0].firstCapture, kDay1);
    EXPECT_EQ(memory::FormatWallClock(rows[0].firstSeen), "2026/01/01 12:00:00");
    EXPECT_EQ(rows[0].kind, '1');
    EXPECT_EQ(rows[0].appended, 0);
}

TEST(HashMemory, FileIsInWriteAheadLogMode)
{
    TempDir home;
    {
        memory::HashMemory::Open(home.Dir());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home / "Tavorin.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(HashMemory, WithoutCreateAMissingFileIsAnErrorAndNoneIsMade)
{
    TempDir home;
    memory::HashMemory::Options options;
    options.create = false;
    try {
        memory::HashMemory::Open(home.Dir(), options);
        FAIL() << "opened a missing file";
    } catch (const base::Error& e) {
        EXPECT_NE(std::string(e.what()).find(home / "Tavorin.db"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(home / "Tavorin.db"));
}

// "Earlier" is measured against each row's own capture: the remembered
// captures holding the row's hash whose date and time are strictly before
// the row's capture's.
TEST(HashMemory, SeenCountsTheCapturesBeforeTheRowsOwn)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    memory->RecordScan(kDay1, {ResultLine("a.avi", kH1, kDay1)});
    memory->RecordScan(kDay2, {ResultLine("a.avi", kH1, kDay2), ResultLine("b.avi", kH2, kDay2)});
    // The same capture recorded twice (a reloaded set) counts once.
    memory->RecordScan(kDay2, {ResultLine("a.avi", kH1, kDay2)});

    struct Case {
        std::string line;
        std::string label;
    } cases[] = {
        {ResultLine("a.avi", kH1, kDay1), ""},  // its first capture: nothing earlier
        {ResultLine("a.avi", kH1, kDay2), Seen(1)},
        {ResultLine("a.avi", kH1, kDay3), Seen(2)},  // a capture not recorded yet
        {ResultLine("b.avi", kH2, kDay2), ""},
        {ResultLine("b.avi", kH2, kDay3), Seen(1)},
        // a capture between the two by its name's date
        {ResultLine("a.avi", kH1, "20260101180000.TXT"), Seen(1)},
        // a name without a date (a batch scan's file) comes after all
        {ResultLine("a.avi", kH1, "thread.txt"), Seen(2)},
        {ResultLine("c.avi", kH3, kDay3), ""},  // never seen
        // the same hash in another case is the same hash
        {ResultLine("a.avi", "0123456789ABCDEF0123456789abcdef", kDay3), Seen(2)},
        {"not a result line", ""},
    };
    std::vector<std::string> lines;
    std::vector<std::string> want;
    for (const Case& c : cases) {
        lines.push_back(c.line);
        want.push_back(c.label);
    }
    EXPECT_EQ(Texts(memory->Labels(lines)), want);
}

TEST(HashMemory, LabelsByPriorityFetchedThenAliasThenSeen)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    memory->RecordScan(kDay1, {ResultLine("a.avi", kH1, kDay1), ResultLine("x.avi", kH2, kDay1),
                               ResultLine("y.avi", kH3, kDay1)});
    // kH2 again under a second name, and with another size under the same.
    memory->RecordScan(kDay2, {ResultLine("a.avi", kH1, kDay2), ResultLine("z.avi", kH2, kDay2),
                               ResultLine("x.avi", kH2, kDay2, "", "800"),
                               ResultLine("y.avi", kH3, kDay2), ResultLine("w.avi", kH3, kDay2)});
    memory->RecordAppends({"y.avi,,0,0," + kH3 + ",1"}, LocalTime(2026, 3, 4, 10, 0));
    memory->RecordAppends({"y.avi,,0,0," + kH3 + ",1"}, LocalTime(2026, 2, 1, 10, 0));

    const std::vector<memory::MemoryLabel> labels = memory->Labels(
        std::vector<std::string>{ResultLine("a.avi", kH1, kDay2), ResultLine("x.avi", kH2, kDay2),
                                 ResultLine("z.avi", kH2, kDay2), ResultLine("new.avi", kH2, kDay3),
                                 ResultLine("y.avi", kH3, kDay2)});
    EXPECT_EQ(Texts(labels),
              (std::vector<std::string>{Seen(1), Alias(1), Alias(1), Alias(2), Fetched("03/04")}));
    EXPECT_EQ(labels[1].hover, "z.avi  2026/01/02 12:00:00 - 2026/01/02 12:00:00");
    EXPECT_EQ(labels[2].hover, "x.avi  2026/01/01 12:00:00 - 2026/01/02 12:00:00");
    EXPECT_EQ(labels[4].kind, memory::MemoryLabel::Kind::Fetched);
    EXPECT_TRUE(labels[0].hover.empty());
}

TEST(HashMemory, AnAppendIsRememberedAfterTheLineLeftTheList)
{
    TempDir home;
    {
        auto memory = memory::HashMemory::Open(home.Dir());
        memory->RecordScan(kDay1, {ResultLine("a.avi", kH1, kDay1)});
        // Casting-net lines have no hash and are passed over.
        memory->RecordAppends({"a.avi,,0,0," + kH1 + ",1", "title,,0,0,,1", ""},
                              LocalTime(2026, 12, 31, 23, 59));
    }
    auto memory = memory::HashMemory::Open(home.Dir());
    EXPECT_EQ(Texts(memory->Labels(std::vector<std::string>{ResultLine("a.avi", kH1, kDay3)})),
              (std::vector<std::string>{Fetched("12/31")}));
    EXPECT_EQ(memory->Stats().hashes, 1);
    // A hash appended that no scan had shown is found by the search too.
    memory->RecordAppends({"b.avi,,0,0," + kH2 + ",1"}, LocalTime(2026, 5, 6, 7, 8));
    const std::vector<memory::HistoryRow> rows = SearchAll(*memory, kH2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].hash, kH2);
    EXPECT_EQ(memory::FormatWallClock(rows[0].appended), "2026/05/06 07:08:00");
    EXPECT_EQ(rows[0].firstSeen, 0);
}

TEST(HashMemory, FirstAndLastSeenFollowTheCapturesDates)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    memory->RecordScan(kDay2, {ResultLine("a.avi", kH1, kDay2)});
    memory->RecordScan(kDay3, {ResultLine("a.avi", kH1, kDay3)});
    memory->RecordScan(kDay1, {ResultLine("a.avi", kH1, kDay1)});  // an old set loaded late
    const std::vector<memory::HistoryRow> rows = SearchAll(*memory, "a.avi");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].firstCapture, kDay1);
    EXPECT_EQ(rows[0].lastCapture, kDay3);
}

TEST(HashMemory, SearchByWordsOfTheKeywordRuleOrByHash)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    const std::string sakuhin = "\x8d\xec\x95\x69";  // 作品
    memory->RecordScan(
        kDay1, {ResultLine(sakuhin + " 01.avi", kH1, kDay1),
                ResultLine(sakuhin + " 02.avi", kH2, kDay1), ResultLine("other 01.mp4", kH3, kDay1),
                ResultLine("share.avi", kShare, kDay1, "", "9", "2"),
                ResultLine(sakuhin + ".txt", kH4, kDay1)});
    memory->RecordAppends({"x,,0,0," + kH2 + ",1"}, LocalTime(2026, 1, 5, 0, 0));

    auto names = [&](const std::string& text) {
        std::vector<std::string> found;
        for (const memory::HistoryRow& r : SearchAll(*memory, text)) found.push_back(r.name);
        std::sort(found.begin(), found.end());
        return found;
    };
    auto V = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(names(sakuhin), V({sakuhin + " 01.avi", sakuhin + " 02.avi", sakuhin + ".txt"}));
    EXPECT_EQ(names("avi -02"), V({sakuhin + " 01.avi", "share.avi"}));
    EXPECT_EQ(names("01 avi"), V({sakuhin + " 01.avi"}));
    // A full-width space parts words as in the keyword box.
    EXPECT_EQ(names("01\x81\x40"
                    "avi"),
              V({sakuhin + " 01.avi"}));
    // Words never match from the second byte of a double-byte character:
    // 0x95 0x69 ends 作品, but "i" alone (0x69) must not be found inside it.
    EXPECT_EQ(names("\x69 -avi"), V({}));
    EXPECT_EQ(names("-avi"), V({"other 01.mp4", sakuhin + ".txt"}));
    EXPECT_EQ(names("nothing"), V({}));
    EXPECT_EQ(names("").size(), 5u);
    // The hash: its row, also when no name holds its text.
    const std::vector<memory::HistoryRow> byHash = SearchAll(*memory, kH2);
    ASSERT_EQ(byHash.size(), 1u);
    EXPECT_EQ(byHash[0].name, sakuhin + " 02.avi");
    EXPECT_GT(byHash[0].appended, 0);
    const std::vector<memory::HistoryRow> share = SearchAll(*memory, kShare);
    ASSERT_EQ(share.size(), 1u);
    EXPECT_EQ(share[0].kind, '2');
}

std::string InCase(std::string text, bool upper)
{
    for (char& c : text) c = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    return text;
}

// A hash is the same hash whatever the case of its letters: the search finds
// it as typed in either case, a row gets the labels of the hash remembered in
// the other case, and a recording or an append adds to the entry remembered.
// What is kept stays as it was first written.
TEST(HashMemory, HashesAreFoundWhateverTheCaseOfTheirLetters)
{
    TempDir home;
    const std::string lowerH1 = kH1;  // lower case
    const std::string upperH2 = kH2;  // upper case
    const std::string upperH3 = InCase(kH3, true);
    {
        auto memory = memory::HashMemory::Open(home.Dir());
        memory->RecordScan(
            kDay1, {ResultLine("a.avi", lowerH1, kDay1), ResultLine("b.avi", upperH2, kDay1),
                    ResultLine("c.avi", kH3, kDay1)});
        // Met again in the other case: the same entry.
        memory->RecordScan(kDay2, {ResultLine("a.avi", InCase(lowerH1, true), kDay2)});
        memory->RecordAppends({"x,,0,0," + InCase(upperH2, false) + ",1"},
                              LocalTime(2026, 1, 5, 0, 0));
        memory->RecordAppends({"x,,0,0," + InCase(kH4, true) + ",1"}, LocalTime(2026, 1, 5, 0, 0));
        // An older program kept kH3 in upper case too, under another name.
        memory->MergeAll();
        for (const char* copy :
             {"INSERT INTO hashes SELECT ?2, kind, names, name_sig, captures, appended FROM "
              "hashes WHERE hash = ?1",
              "INSERT INTO sightings SELECT ?2, ?3, size, trip, first_capture, last_capture FROM "
              "sightings WHERE hash = ?1"}) {
            memory::sql::Statement st(memory->Handle(), copy, memory->Path());
            st.Bind(1, std::string_view(kH3));
            st.Bind(2, std::string_view(upperH3));
            if (std::string_view(copy).find("?3") != std::string_view::npos)
                st.Bind(3, std::string_view("C.avi"));
            st.Step();
        }
    }
    auto memory = memory::HashMemory::Open(home.Dir());
    EXPECT_EQ(memory->Stats().hashes, 5);
    auto found = [&](const std::string& text) {
        std::vector<std::string> rows;
        for (const memory::HistoryRow& r : SearchAll(*memory, text))
            rows.push_back(r.hash + " " + r.name + (r.appended > 0 ? " appended" : ""));
        return rows;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(found(InCase(lowerH1, true)), V{lowerH1 + " a.avi"});
    EXPECT_EQ(found("0123456789ABCDEF0123456789abcdef"), V{lowerH1 + " a.avi"});
    EXPECT_EQ(found(InCase(upperH2, false)), V{upperH2 + " b.avi appended"});
    EXPECT_EQ(found(upperH2), V{upperH2 + " b.avi appended"});
    // Each spelling's rows, in byte order, whichever was typed.
    const V both = {upperH3 + " C.avi", kH3 + " c.avi"};
    EXPECT_EQ(found(kH3), both);
    EXPECT_EQ(found(upperH3), both);
    // Only appended: its row as remembered.
    EXPECT_EQ(found(kH4), V{InCase(kH4, true) + "  appended"});
    // A word that is no hash still matches names as the keyword filter does.
    EXPECT_TRUE(found("A.AVI").empty());

    // The labels of a later capture's rows, the hash in the other case.
    EXPECT_EQ(
        Texts(memory->Labels(std::vector<std::string>{
            ResultLine("a.avi", InCase(lowerH1, true), kDay3), ResultLine("a.avi", lowerH1, kDay3),
            ResultLine("b.avi", InCase(upperH2, false), kDay3)})),
        (std::vector<std::string>{Seen(2), Seen(2), Fetched("01/05")}));
    EXPECT_EQ(Texts(memory->Labels(
                  std::vector<std::string>{ResultLine("z.avi", InCase(lowerH1, true), kDay3)})),
              (std::vector<std::string>{Alias(1)}));
}

TEST(HashMemory, SearchStreamsPageByPage)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    std::vector<std::string> lines;
    for (int i = 0; i < 25; ++i) {
        char hash[33];
        std::snprintf(hash, sizeof hash, "%032x", i);
        lines.push_back(ResultLine("file" + std::to_string(i) + ".avi", hash, kDay1));
    }
    memory->RecordScan(kDay1, lines);
    memory::HistoryQuery q = memory->Search("file");
    EXPECT_EQ(q.Next(10).size(), 10u);
    EXPECT_FALSE(q.Done());
    EXPECT_EQ(q.Next(10).size(), 10u);
    EXPECT_EQ(q.Next(10).size(), 5u);
    EXPECT_TRUE(q.Done());
    EXPECT_TRUE(q.Next(10).empty());
}

TEST(HashMemory, ClearEmptiesAndStatsCount)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    memory->RecordScan(kDay1, {ResultLine("a.avi", kH1, kDay1), ResultLine("b.avi", kH1, kDay1),
                               ResultLine("c.avi", kH2, kDay1), ResultLine("c.avi", kH2, kDay1)});
    memory::MemoryStats stats = memory->Stats();
    EXPECT_EQ(stats.hashes, 2);
    EXPECT_EQ(stats.sightings, 3);
    EXPECT_GT(stats.bytes, 0);
    memory->Clear();
    stats = memory->Stats();
    EXPECT_EQ(stats.hashes, 0);
    EXPECT_EQ(stats.sightings, 0);
    EXPECT_TRUE(SearchAll(*memory, "").empty());
    EXPECT_EQ(Texts(memory->Labels(std::vector<std::string>{ResultLine("a.avi", kH1, kDay2)})),
              (std::vector<std::string>{""}));
    // The names are gone from the file itself, not only from the tables.
    memory.reset();
    EXPECT_EQ(ReadBytes(home / "Tavorin.db").find("b.avi"), std::string::npos);
}

// A file written by the first version of the schema opens, is taken to the
// current version, and keeps every row.
TEST(HashMemorySchema, AVersion1FileMigratesAndKeepsEveryRow)
{
    TempDir home;
    ASSERT_TRUE(WriteVersion1File(home / "Tavorin.db"));

    auto memory = memory::HashMemory::Open(home.Dir());
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(memory->Handle(), "SELECT version FROM schema_version", -1, &st,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), memory::HashMemory::kSchemaVersion);
    sqlite3_finalize(st);
    EXPECT_EQ(memory->Stats().hashes, 2);
    EXPECT_EQ(memory->Stats().sightings, 2);
    const std::vector<memory::HistoryRow> rows = SearchAll(*memory, "avi");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].hash, kH1);
    EXPECT_EQ(rows[0].name, "a.avi");
    EXPECT_EQ(memory::FormatWallClock(rows[0].firstSeen), "2026/01/01 12:00:00");
    EXPECT_EQ(rows[1].name, "b.avi");
    const std::vector<memory::HistoryRow> appended = SearchAll(*memory, kH2);
    ASSERT_EQ(appended.size(), 1u);
    EXPECT_EQ(memory::FormatWallClock(appended[0].appended), "2026/01/03 12:00:00");
    // No name signature written: the lookup reads the names instead.
    EXPECT_EQ(Texts(memory->Labels(std::vector<std::string>{ResultLine("a.avi", kH1, kDay2),
                                                            ResultLine("c.avi", kH1, kDay2),
                                                            ResultLine("x.avi", kH2, kDay2)})),
              (std::vector<std::string>{Alias(1), Alias(2), Fetched("01/03")}));
    memory->RecordScan(kDay2, {ResultLine("a.avi", kH1, kDay2)});
    EXPECT_EQ(memory->Stats().sightings, 2);
}

// The migration steps run in order, each with its version bump in one
// transaction: a failing step leaves the last complete version.
TEST(HashMemorySchema, MigrationStepsRunInOrderAndStopWhole)
{
    TempDir home;
    const std::string path = home / "m.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    memory::schema::CreateVersion1(db, path);
    EXPECT_EQ(memory::schema::VersionOf(db, path), 1);

    static std::vector<int> ran;
    ran.clear();
    const std::vector<memory::schema::Migration> steps = {
        [](sqlite3* d, const std::string& p) {
            ran.push_back(2);
            memory::sql::Exec(d, "ALTER TABLE captures ADD COLUMN note BLOB", p);
        },
        [](sqlite3* d, const std::string& p) {
            ran.push_back(3);
            memory::sql::Exec(d, "CREATE TABLE half(x)", p);
            memory::sql::Exec(d, "SELECT * FROM no_such_table", p);
        },
    };
    EXPECT_THROW(memory::schema::Migrate(db, path, steps), base::Error);
    EXPECT_EQ(ran, (std::vector<int>{2, 3}));
    EXPECT_EQ(memory::schema::VersionOf(db, path), 2);
    sqlite3_stmt* st = nullptr;
    EXPECT_NE(sqlite3_prepare_v2(db, "SELECT * FROM half", -1, &st, nullptr), SQLITE_OK);
    sqlite3_finalize(st);
    // From the version reached, only the missing steps run.
    ran.clear();
    EXPECT_THROW(memory::schema::Migrate(db, path, steps), base::Error);
    EXPECT_EQ(ran, (std::vector<int>{3}));
    sqlite3_close(db);
    EXPECT_TRUE(memory::schema::Migrations().size() + 1 ==
                static_cast<std::size_t>(memory::HashMemory::kSchemaVersion));
}

}  // namespace
}  // namespace tavorin::testing

namespace tavorin::testing {
namespace {

// The labels come from memory after the first lookup; what another copy of
// the program records meanwhile still shows at the next rebuild.
TEST(HashMemory, LabelsFollowWhatAnotherCopyRecords)
{
    TempDir home;
    auto window = memory::HashMemory::Open(home.Dir());
    window->RecordScan(kDay1, {ResultLine("a.avi", kH1, kDay1)});
    const std::vector<std::string> rows = {ResultLine("a.avi", kH1, kDay2),
                                           ResultLine("b.avi", kH2, kDay2)};
    EXPECT_EQ(Texts(window->Labels(rows)), (std::vector<std::string>{Seen(1), ""}));

    auto other = memory::HashMemory::Open(home.Dir());
    other->RecordAppends({"a.avi,,0,0," + kH1 + ",1"}, LocalTime(2026, 7, 8, 9, 0));
    other->RecordScan(kDay1, {ResultLine("b.avi", kH2, kDay1)});
    EXPECT_EQ(Texts(window->Labels(rows)), (std::vector<std::string>{Fetched("07/08"), Seen(1)}));
}

// Enough rows for the work to be shared among threads: each row gets the
// label it gets alone.
TEST(HashMemory, ManyRowsGetTheLabelsOfFew)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    memory->RecordScan(kDay1, {ResultLine("a.avi", kH1, kDay1), ResultLine("x.avi", kH2, kDay1),
                               ResultLine("y.avi", kH3, kDay1)});
    memory->RecordScan(kDay2, {ResultLine("z.avi", kH2, kDay2)});
    memory->RecordAppends({"y.avi,,0,0," + kH3 + ",1"}, LocalTime(2026, 3, 4, 10, 0));
    const std::vector<std::string> few = {
        ResultLine("a.avi", kH1, kDay2), ResultLine("x.avi", kH2, kDay2),
        ResultLine("y.avi", kH3, kDay2), ResultLine("c.avi", kH4, kDay2)};
    const std::vector<std::string> want = {Seen(1), Alias(1), Fetched("03/04"), ""};
    std::vector<std::string> many;
    for (int i = 0; i < 40000; ++i) many.insert(many.end(), few.begin(), few.end());
    const std::vector<memory::MemoryLabel> labels = memory->Labels(many);
    ASSERT_EQ(labels.size(), many.size());
    for (std::size_t r = 0; r < labels.size(); ++r) {
        ASSERT_EQ(labels[r].text, want[r % 4]) << "row " << r;
    }
    EXPECT_EQ(labels[1].hover, "z.avi  2026/01/02 12:00:00 - 2026/01/02 12:00:00");
    EXPECT_EQ(labels[labels.size() - 3].hover, labels[1].hover);
}

}  // namespace
}  // namespace tavorin::testing
