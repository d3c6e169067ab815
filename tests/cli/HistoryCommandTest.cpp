// The history command: the hash memory searched from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/HistoryCommand.h"
#include "memory/HashMemory.h"
#include "platform/Cp932Codec.h"
#include "support/FormFixture.h"
#include "support/HashMemory.h"

using tavorin::cli::RunHistoryCommand;
using tavorin::memory::HashMemory;
using tavorin::platform::Cp932FromUtf8;
using tavorin::testing::TempHome;
using tavorin::testing::WriteBytes;

namespace {

// Builds a small hash memory in a temporary home, runs RunHistoryCommand on that directory and
// compares the exit code, standard output and standard error with expected text. The History
// helper catches both streams, so each check sees one run alone. Data goes in through RecordScan
// and RecordAppends before the command runs, and comes back as one line per hash and name. The
// second test runs without a memory, with wrong arguments and with a damaged file, and checks that
// the home directory gains nothing.
const std::string kH1 = "0123456789abcdef0123456789abcdef";
const std::string kH2 = "FEDCBA9876543210FEDCBA9876543210";

struct HistoryRun {
    int code;
    std::string out;
    std::string err;
};

HistoryRun History(const TempHome& home, const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunHistoryCommand(home.Dir(), args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace

TEST(HistoryCommand, PrintsOneLinePerHashAndNameWithItsExitCode)
{
    TempHome home;
    const std::string sakuhin = Cp932FromUtf8("作品");
    {
        // The inner block ends the life of this memory before the command opens the same
        // directory.
        auto memory = HashMemory::Open(home.Dir());
        memory->RecordScan(
            "20260101120000.TXT",
            {"001,," + sakuhin + " 01.avi,trip01,700," + kH1 + ",20260101120000.TXT,1",
             "002,,other.mp4,,5," + kH2 + ",20260101120000.TXT,1"});
        // The same hash and name in a later scan gives no second line. Only the last time moves,
        // from 2026/01/01 12:00:00 to 2026/01/05 08:30:00, both taken from the scan file names.
        memory->RecordScan("20260105083000.TXT", {"003,," + sakuhin + " 01.avi,trip01,700," + kH1 +
                                                  ",20260105083000.TXT,1"});
        // Only the hash links this appended line to a scanned one: its name is x, yet other.mp4 is
        // shown as added.
        memory->RecordAppends({"x,,0,0," + kH2 + ",1"},
                              tavorin::testing::LocalTime(2026, 1, 6, 9, 10));
    }
    const std::string line1 = kH1 + "," + sakuhin +
                              " 01.avi,700,trip01,2026/01/01 12:00:00,2026/01/05 08:30:00," +
                              Cp932FromUtf8("未追加");
    const std::string line2 = kH2 + ",other.mp4,5,,2026/01/01 12:00:00,2026/01/01 12:00:00," +
                              Cp932FromUtf8("追加済 2026/01/06 09:10:00");
    const std::string utf8Line1 = kH1 +
                                  ",作品 01.avi,700,trip01,2026/01/01 12:00:00,2026/01/05 "
                                  "08:30:00,未追加";

    // Exit code 0 goes with at least one line and 1 with none. Plain output is CP932 with CRLF,
    // --utf8 output ends in LF.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
    } cases[] = {
        {{"作品"}, 0, line1 + "\r\n"},
        {{"--utf8", "作品"}, 0, utf8Line1 + "\n"},
        {{"01", "avi"}, 0, line1 + "\r\n"},
        // an exclusion word, also after "--", and one that begins with "--"
        {{"-mp4"}, 0, line1 + "\r\n"},
        {{"--", "o", "-avi"}, 0, line2 + "\r\n"},
        {{"--", "--x"}, 0, line1 + "\r\n" + line2 + "\r\n"},  // excludes "-x"; by hash
        {{kH2}, 0, line2 + "\r\n"},
        {{"nothing"}, 1, ""},
        {{"avi", "-01"}, 1, ""},
    };
    for (const Case& c : cases) {
        const HistoryRun run = History(home, c.args);
        EXPECT_EQ(run.code, c.code) << c.args.back();
        EXPECT_EQ(run.out, c.out) << c.args.back();
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
}

// Exit code 1 means that nothing matched, 2 that the command could not do its work.
TEST(HistoryCommand, WrongArgumentsAndFilesAreSaidAndNothingIsMade)
{
    TempHome home;
    const std::string db = home.Path("Tavorin.db");
    // No memory yet: nothing matched, and no file is made.
    HistoryRun run = History(home, {"avi"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("Tavorin.db"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(db));

    run = History(home, {});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("history"), std::string::npos);
    // An option and the end mark leave no search word, so this counts as wrong arguments too.
    run = History(home, {"--utf8", "--"});
    EXPECT_EQ(run.code, 2);
    run = History(home, {"--colour", "avi"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("--colour"), std::string::npos);

    // A damaged file is reported and left where it is, as it is.
    const std::string garbage(3000, 'g');
    WriteBytes(db, garbage);
    run = History(home, {"avi"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(db), std::string::npos) << run.err;
    // Binary mode keeps line end translation from hiding a changed byte.
    std::ifstream in(db, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
    // The damaged file is the only entry, so no copy or side file was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.Dir()), {}), 1);
}
