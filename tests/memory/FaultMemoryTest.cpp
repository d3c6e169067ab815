// Faults of the hash memory's file, one row of the table each: the message
// the user gets (Japanese, naming the file), that the caller can go on
// without the memory, and that nothing remembered is lost: a damaged file is
// moved aside with its bytes, a refused one is left as it was, and a scan
// whose recording fails or dies half way leaves the memory as before it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "../support/FileSizeLimit.h"
#include "AtOnce.h"
#include "Version1.h"
#include "base/Error.h"
#include "memory/Sqlite.h"
#include "support/HashMemory.h"

namespace tavorin::testing {
namespace {

namespace fs = std::filesystem;

enum class Outcome {
    Works,         // opens and records
    MovedAside,    // the file is renamed with its bytes and a new one made
    Refused,       // Open throws; the file stays as it was
    WriteRefused,  // the recording throws; the memory is as before the scan
    AsBefore,      // the recording died with the process; the memory is as before
};

struct Fault {
    const char* name;
    // Makes the home; returns a reason to skip, or empty.
    std::function<std::string(const std::string& dir)> prepare;
    Outcome outcome;
    const char* says = "";  // part of the message, UTF-8
    // Runs the recording of the new scan; the default just calls it.
    std::function<void(const std::string& dir, const std::function<void()>& record)> during =
        nullptr;
    // The rows of kH1, what the home held before, found afterwards; 0: not asked.
    std::size_t keeps = 0;
};

std::string DbPath(const std::string& dir) { return dir + "Tavorin.db"; }

// A memory holding kH1 from the first day: what must survive.
void Remember(const std::string& dir, int lines = 1)
{
    auto memory = memory::HashMemory::Open(dir);
    std::vector<std::string> scan = {ResultLine("kept.avi", kH1, kDay1)};
    for (int i = 1; i < lines; ++i) {
        char hash[33];
        std::snprintf(hash, sizeof hash, "%032x", i);
        scan.push_back(ResultLine("filler" + std::to_string(i) + ".avi", hash, kDay1));
    }
    memory->RecordScan(kDay1, scan);
}

std::string RememberedOk(const std::string& dir)
{
    Remember(dir);
    return "";
}

// Wine run by Unix root writes a read-only file as root does.
bool Root() { return WritesReadOnlyFiles(); }

using Prepare = std::function<std::string(const std::string& dir)>;

// A row needing what only POSIX has: on Windows its preparation skips it.
Prepare PosixOnly([[maybe_unused]] const char* reason, [[maybe_unused]] Prepare prepare)
{
#ifdef _WIN32
    return [reason](const std::string&) { return std::string(reason); };
#else
    return prepare;
#endif
}

constexpr const char* kNoDevices = "Windows has no device files nor FIFOs";
constexpr const char* kNoModes = "Windows ignores the read-only attribute of a directory";

// The new scan: kH2 on the second day, and enough lines to need new pages.
std::vector<std::string> NewScan()
{
    std::vector<std::string> lines = {ResultLine("new.avi", kH2, kDay2)};
    for (int i = 0; i < 3000; ++i) {
        char hash[40];
        std::snprintf(hash, sizeof hash, "%030xab", i);
        lines.push_back(ResultLine(std::string(60, 'n') + std::to_string(i), hash, kDay2));
    }
    return lines;
}

std::size_t Found(memory::HashMemory& memory, const std::string& hash)
{
    return SearchAll(memory, hash).size();
}

// Every hash and sighting of the memory, each once, as the search and the
// counts give them.
[[maybe_unused]] void ExpectEachOnce(const std::string& dir, std::int64_t hashes,
                                     std::int64_t sightings)
{
    auto memory = memory::HashMemory::Open(dir);
    EXPECT_EQ(memory->Stats().hashes, hashes);
    EXPECT_EQ(memory->Stats().sightings, sightings);
    EXPECT_EQ(SearchAll(*memory, "").size(), static_cast<std::size_t>(sightings));
}

// The packed names the history search looks through first.
std::string NameBlocks(memory::HashMemory& memory)
{
    std::string all;
    memory::sql::Statement st(memory.Handle(), "SELECT names FROM name_blocks ORDER BY id",
                              memory.Path());
    while (st.Step()) all += st.Bytes(0);
    return all;
}

const Fault kFaults[] = {
    {"a fresh home", [](const std::string&) { return std::string(); }, Outcome::Works},
    {"an empty file (a new database)",
     [](const std::string& dir) {
         WriteBytes(DbPath(dir), "");
         return std::string();
     },
     Outcome::Works},
    {"not a database",
     [](const std::string& dir) {
         WriteBytes(DbPath(dir), std::string(5000, 'x') + "\r\nnot sqlite\r\n");
         return std::string();
     },
     Outcome::MovedAside},
    {"the first bytes of a database only",
     [](const std::string& dir) {
         Remember(dir);
         fs::resize_file(FsPath(DbPath(dir)), 40);
         return std::string();
     },
     Outcome::MovedAside},
    {"a database cut off half way",
     [](const std::string& dir) {
         Remember(dir, 3000);
         fs::resize_file(FsPath(DbPath(dir)), fs::file_size(FsPath(DbPath(dir))) / 2);
         return std::string();
     },
     Outcome::MovedAside},
    {"another program's database",
     [](const std::string& dir) {
         sqlite3* db = nullptr;
         sqlite3_open(DbPath(dir).c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
         sqlite3_close(db);
         return std::string();
     },
     Outcome::MovedAside},
    {"a newer schema",
     [](const std::string& dir) {
         Remember(dir);
         sqlite3* db = nullptr;
         sqlite3_open(DbPath(dir).c_str(), &db);
         const std::string newer = "UPDATE schema_version SET version = " +
                                   std::to_string(memory::HashMemory::kSchemaVersion + 1) +
                                   "; PRAGMA wal_checkpoint(TRUNCATE);";
         sqlite3_exec(db, newer.c_str(), nullptr, nullptr, nullptr);
         sqlite3_close(db);
         return std::string();
     },
     Outcome::Refused, "新しい版"},
    {"a directory in its place",
     [](const std::string& dir) {
         fs::create_directory(FsPath(DbPath(dir)));
         return std::string();
     },
     Outcome::Refused, "開けません"},
    {"a link to a character device",
     PosixOnly(kNoDevices,
               [](const std::string& dir) {
                   fs::create_symlink("/dev/null", DbPath(dir));
                   return std::string();
               }),
     Outcome::Refused, "通常のファイルではありません"},
    {"a FIFO in its place",
     PosixOnly(kNoDevices,
               []([[maybe_unused]] const std::string& dir) {
#ifndef _WIN32
                   ::mkfifo(DbPath(dir).c_str(), 0600);
#endif
                   return std::string();
               }),
     Outcome::Refused, "通常のファイルではありません"},
    {"a read-only file",
     [](const std::string& dir) {
         Remember(dir);
         SetReadOnly(DbPath(dir), true);
         return Root() ? std::string("root (and Wine run by root) may write a read-only file")
                       : std::string();
     },
     Outcome::Refused, "読み取り専用"},
    {"a read-only directory without the file",
     PosixOnly(kNoModes,
               [](const std::string& dir) {
                   ::chmod(dir.c_str(), 0555);
                   return Root() ? std::string("root may write a read-only directory")
                                 : std::string();
               }),
     Outcome::Refused, "開けません"},
    {"locked by another connection", RememberedOk, Outcome::WriteRefused, "使用中",
     [](const std::string& dir, const std::function<void()>& record) {
         sqlite3* other = nullptr;
         sqlite3_open(DbPath(dir).c_str(), &other);
         sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM captures WHERE id < 0;", nullptr,
                      nullptr, nullptr);
         try {
             record();
         } catch (...) {
             sqlite3_close(other);  // rolls its transaction back
             throw;
         }
         sqlite3_close(other);
     }},
    {"locked by another process", PosixOnly(kNoFork, RememberedOk), Outcome::WriteRefused, "使用中",
     [](const std::string& dir, const std::function<void()>& record) {
#ifndef _WIN32
         int ready[2];
         int done[2];
         ASSERT_EQ(::pipe(ready), 0);
         ASSERT_EQ(::pipe(done), 0);
         const pid_t child = ::fork();
         if (child == 0) {
             sqlite3* other = nullptr;
             sqlite3_open(DbPath(dir).c_str(), &other);
             sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
             char c = 'r';
             (void)!::write(ready[1], &c, 1);
             (void)!::read(done[0], &c, 1);
             ::_exit(0);
         }
         char c;
         ASSERT_EQ(::read(ready[0], &c, 1), 1);
         auto release = [&] {
             (void)!::write(done[1], &c, 1);
             int status = 0;
             ::waitpid(child, &status, 0);
             for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
         };
         try {
             record();
         } catch (...) {
             release();
             throw;
         }
         release();
#else
         (void)dir;
         (void)record;
#endif
     }},
    {"a full disk", PosixOnly(kNoFileSizeLimit, RememberedOk), Outcome::WriteRefused,
     "ハッシュ履歴",
     [](const std::string& dir, const std::function<void()>& record) {
         const auto size = fs::file_size(FsPath(DbPath(dir)));
         testing::FileSizeLimit full(size + 8192);
         record();
     }},
    {"the process dies in the middle of the recording", PosixOnly(kNoFork, RememberedOk),
     Outcome::AsBefore, "",
     [](const std::string& dir, const std::function<void()>&) {
#ifdef _WIN32
         (void)dir;
#else
         const pid_t child = ::fork();
         if (child == 0) {
             memory::HashMemory::Options options;
             options.midRecord = [] { ::_exit(7); };
             auto memory = memory::HashMemory::Open(dir, options);
             // Names enough that some are packed and written before the middle.
             std::vector<std::string> lines = NewScan();
             for (int i = 0; i < 40000; ++i) {
                 char hash[40];
                 std::snprintf(hash, sizeof hash, "%030xcd", i);
                 lines.push_back(ResultLine(std::string(60, 'm') + std::to_string(i), hash, kDay2));
             }
             memory->RecordScan(kDay2, lines);
             ::_exit(0);  // not reached when the hook runs
         }
         int status = 0;
         ::waitpid(child, &status, 0);
         ASSERT_TRUE(WIFEXITED(status));
         ASSERT_EQ(WEXITSTATUS(status), 7) << "the recording did not reach its middle";
#endif
     }},
    {"a file of the first version of the schema",
     [](const std::string& dir) {
         return WriteVersion1File(DbPath(dir)) ? std::string() : std::string("no version 1 file");
     },
     Outcome::Works, "", nullptr, 2},
    {"several copies making it at the same moment",
     PosixOnly(kNoFork,
               [](const std::string& dir) {
#ifndef _WIN32
                   // As `tavorin scan --remember` started four times at once and a
                   // window: each makes the file and runs every migration step.
                   const std::string failures = InProcessesAtOnce(5, [&](int copy) {
                       memory::HashMemory::Open(dir)->RecordScan(
                           kDay1, {ResultLine("kept" + std::to_string(copy) + ".avi", kH1, kDay1)});
                   });
                   EXPECT_EQ(failures, "") << "every copy records";
#else
         (void)dir;
#endif
                   return std::string();
               }),
     Outcome::Works, "", nullptr, 5},
    {"a hash asked for in the other case than remembered",
     [](const std::string& dir) {
         auto memory = memory::HashMemory::Open(dir);
         memory->RecordScan(kDay1, {ResultLine("kept.avi", kH1, kDay1)});  // lower case
         return std::string();
     },
     Outcome::Works, "",
     [](const std::string& dir, const std::function<void()>& record) {
         record();  // kH2 in upper case
         std::string upper = kH1, lower = kH2;
         for (char& c : upper) c = static_cast<char>(std::toupper(c));
         for (char& c : lower) c = static_cast<char>(std::tolower(c));
         auto memory = memory::HashMemory::Open(dir);
         EXPECT_EQ(Found(*memory, upper), 1u);
         EXPECT_EQ(Found(*memory, lower), 1u);
         EXPECT_EQ(
             memory->Labels(std::vector<std::string>{ResultLine("kept.avi", upper, kDay3)})[0].text,
             Seen(1));
         // Met in upper case on the next day: the same hash, seen twice.
         memory->RecordScan(kDay2, {ResultLine("kept.avi", upper, kDay2)});
         EXPECT_EQ(memory->Stats().hashes, 1 + 3001);  // kH1 and the new scan
         EXPECT_EQ(
             memory->Labels(std::vector<std::string>{ResultLine("kept.avi", upper, kDay3)})[0].text,
             Seen(2));
     },
     1},
    {"the process dies in the middle of a merge step",
     PosixOnly(kNoFork,
               [](const std::string& dir) {
                   Remember(dir, 3000);
                   memory::HashMemory::Open(dir)->MergeAll();
                   return std::string();
               }),
     Outcome::Works, "",
     [](const std::string& dir, const std::function<void()>& record) {
         record();
#ifndef _WIN32
         const pid_t child = ::fork();
         if (child == 0) {
             memory::HashMemory::Options options;
             options.mergeStepHashes = 1000;
             options.midMerge = [] { ::_exit(7); };
             memory::HashMemory::Open(dir, options)->MergeStep();
             ::_exit(0);  // not reached when the hook runs
         }
         int status = 0;
         ::waitpid(child, &status, 0);
         ASSERT_TRUE(WIFEXITED(status));
         ASSERT_EQ(WEXITSTATUS(status), 7) << "the merge step did not reach its middle";
         // The 3000 sightings remembered and the 3001 of the new scan, whose
         // hashes 0ab, 1ab ... bab were fillers' too.
         ExpectEachOnce(dir, 6001 - 12, 6001);
         memory::HashMemory::Open(dir)->MergeAll();
         ExpectEachOnce(dir, 6001 - 12, 6001);
#else
         (void)dir;
#endif
     },
     1},
};

class MemoryFault : public ::testing::TestWithParam<Fault> {};

TEST_P(MemoryFault, TheUserIsToldAndNothingRememberedIsLost)
{
    const Fault& fault = GetParam();
    // A home named in Japanese: the memory's own calls on its files must
    // take their names as UTF-8 on every system.
    TempDir top;
    const std::string dir = top / "ハッシュ/";
    ASSERT_TRUE(MakeDir(dir));
    const std::string skip = fault.prepare(dir);
    if (!skip.empty()) GTEST_SKIP() << skip;
    const std::string path = DbPath(dir);
    const bool hadFile = fs::is_regular_file(FsPath(path));
    const std::string before = hadFile ? ReadBytes(path) : std::string();
    std::vector<fs::path> entriesBefore;
    for (const auto& e : fs::directory_iterator(FsPath(dir))) entriesBefore.push_back(e.path());
    std::sort(entriesBefore.begin(), entriesBefore.end());
    // Where SQLite would put its journal: beside the file a link leads to.
    std::error_code noTarget;
    const fs::path target =
        fs::is_symlink(FsPath(path)) ? fs::read_symlink(FsPath(path), noTarget) : fs::path();
    const bool targetJournal = !target.empty() && fs::exists(target.string() + "-journal");

    memory::HashMemory::Options options;
    options.busyMilliseconds = 100;
    std::unique_ptr<memory::HashMemory> memory;
    std::string message;
    try {
        memory = memory::HashMemory::Open(dir, options);
    } catch (const base::Error& e) {
        message = e.what();
    }
    if (fault.outcome == Outcome::Refused) {
        ASSERT_FALSE(memory) << fault.name;
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(fault.says), std::string::npos) << message;
        if (hadFile) {
            EXPECT_EQ(ReadBytes(path), before);
        }
        // Nothing is made beside it, a journal or a log, nor moved aside.
        std::vector<fs::path> entries;
        for (const auto& e : fs::directory_iterator(FsPath(dir))) entries.push_back(e.path());
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, entriesBefore);
        if (!target.empty()) {
            EXPECT_EQ(fs::read_symlink(FsPath(path)), target) << "the link stays";
            EXPECT_EQ(fs::exists(target.string() + "-journal"), targetJournal)
                << "no journal beside " << target;
        }
        ::chmod(dir.c_str(), 0700);
        // Only a file of the home's own: never what a link leads to.
        if (fs::is_regular_file(fs::symlink_status(FsPath(path)))) SetReadOnly(path, false);
        return;
    }
    ASSERT_TRUE(memory) << fault.name << ": " << message;

    if (fault.outcome == Outcome::MovedAside) {
        ASSERT_FALSE(memory->MovedAside().empty());
        EXPECT_EQ(ReadBytes(memory->MovedAside()), before) << "the damaged file keeps its bytes";
        EXPECT_NE(memory->MovedAsideMessage().find(memory->MovedAside()), std::string::npos);
        EXPECT_NE(memory->MovedAside().find("Tavorin.db."), std::string::npos);
    } else {
        EXPECT_TRUE(memory->MovedAside().empty()) << memory->MovedAside();
    }

    const std::string blocksBefore = NameBlocks(*memory);
    const std::vector<std::string> scan = NewScan();
    auto record = [&] { memory->RecordScan(kDay2, scan); };
    std::string recordMessage;
    try {
        if (fault.during) {
            fault.during(dir, record);
        } else {
            record();
        }
    } catch (const base::Error& e) {
        recordMessage = e.what();
    }
    if (fault.outcome == Outcome::WriteRefused) {
        EXPECT_NE(recordMessage.find(path), std::string::npos) << recordMessage;
        EXPECT_NE(recordMessage.find(fault.says), std::string::npos) << recordMessage;
    } else {
        EXPECT_TRUE(recordMessage.empty()) << recordMessage;
    }

    // Afresh, as the next start would see it.
    memory.reset();
    auto again = memory::HashMemory::Open(dir, options);
    EXPECT_TRUE(again->MovedAside().empty());
    const bool asBefore =
        fault.outcome == Outcome::WriteRefused || fault.outcome == Outcome::AsBefore;
    EXPECT_EQ(Found(*again, kH2), asBefore ? 0u : 1u) << fault.name;
    if (fault.keeps > 0) {
        EXPECT_EQ(Found(*again, kH1), fault.keeps) << fault.name;
    }
    if (asBefore) {
        EXPECT_EQ(Found(*again, kH1), 1u) << "what was remembered before the scan is kept";
        EXPECT_EQ(again->Stats().hashes, 1);
        EXPECT_EQ(NameBlocks(*again), blocksBefore);
        EXPECT_TRUE(SearchAll(*again, "nnnnnnnnnn").empty());
        EXPECT_TRUE(SearchAll(*again, "mmmmmmmmmm").empty());
        // And the memory still records.
        again->RecordScan(kDay3, {ResultLine("later.avi", kH3, kDay3)});
        EXPECT_EQ(Found(*again, kH3), 1u);
        EXPECT_EQ(SearchAll(*again, "later").size(), 1u);
    } else {
        EXPECT_EQ(SearchAll(*again, "nnnnnnnnnn").size(), scan.size() - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MemoryFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace tavorin::testing
