#include <gtest/gtest.h>

#include "base/Error.h"
#include "support/TempDir.h"
#include "text/DownloadList.h"

namespace tavorin {
namespace {

const std::string kH1 = "0123456789abcdef0123456789abcdef";
const std::string kH2 = "FEDCBA9876543210FEDCBA9876543210";

TEST(ReadDownloadListHashes, FifthFieldOfEveryLineByTheTextFileRule)
{
    struct Case {
        std::string file;
        base::StringList hashes;
    } cases[] = {
        {"a.avi,,0,0," + kH1 + ",1\r\n", {kH1}},
        {"", {}},
        // casting-net lines give their empty fifth field
        {"title 01,trip,0,0,,1\r\n", {""}},
        // fewer than five fields: the last one; no comma: the whole line
        {"a,b,c\r\n" + kH2 + "\r\n", {"c", kH2}},
        // a last line without its break still counts; order and repeats kept
        {"x,,0,0," + kH2 + ",1\r\ny,,0,0," + kH1 + ",1\r\nz,,0,0," + kH2 + ",0", {kH2, kH1, kH2}},
        // a lone CR is dropped from the line; 0x1A ends the file
        {"x,,0,0,AB\rCD,1\nq,,0,0,EF,1\r\n\x1Ar,,0,0,GH,1\r\n", {"ABCD", "EF"}},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        testing::WriteBytes(dir / "download.txt", c.file);
        base::StringList hashes;
        text::ReadDownloadListHashes(dir / "download.txt", hashes);
        EXPECT_EQ(hashes, c.hashes) << c.file;
        // The bytes read once give the same hashes as the file read line by line.
        base::StringList ofBytes;
        text::DownloadListHashesOf(c.file, ofBytes);
        EXPECT_EQ(ofBytes, c.hashes) << c.file;
    }
}

TEST(ReadDownloadListHashes, AppendsToWhatTheListHolds)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "download.txt", "a,,0,0," + kH1 + ",1\r\n");
    base::StringList hashes{"old"};
    text::ReadDownloadListHashes(dir / "download.txt", hashes);
    EXPECT_EQ(hashes, (base::StringList{"old", kH1}));
}

TEST(ReadDownloadListHashes, MissingFileIsReportedByPathAndLeavesTheListAlone)
{
    testing::TempDir dir;
    base::StringList hashes{"kept"};
    try {
        text::ReadDownloadListHashes(dir / "download.txt", hashes);
        FAIL() << "no error";
    } catch (const base::Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("ダウンロードリスト"), std::string::npos) << message;
        EXPECT_NE(message.find(dir / "download.txt"), std::string::npos) << message;
    }
    EXPECT_EQ(hashes, base::StringList{"kept"});
    EXPECT_THROW(text::ReadDownloadListHashes("", hashes), base::Error);
}

TEST(LeaveOutKnownHashes, FileAndBatchHashesGiveNoSecondLine)
{
    base::StringList lines{text::DownloadLineForRow("a.avi", kH1),
                           text::DownloadLineForRow("b.avi", kH2),
                           text::DownloadLineForRow("c.avi", kH1),
                           text::DownloadLineForRow("d.avi", "0123456789ABCDEF0123456789ABCDEF")};
    base::StringList set{"", kH2};
    text::LeaveOutKnownHashes(lines, set);
    EXPECT_EQ(lines, (base::StringList{"a.avi,,0,0," + kH1 + ",1", "", "",
                                       "d.avi,,0,0,0123456789ABCDEF0123456789ABCDEF,1"}));
    EXPECT_EQ(set, (base::StringList{"", kH2, kH1, "0123456789ABCDEF0123456789ABCDEF"}));
}

// Winny's file: whatever was in it stays a byte-exact prefix, and the file
// is the same file afterwards (appended in place, not replaced).
TEST(AppendDownloadLines, OldFileStaysAPrefixAndLinesEndWithCrLf)
{
    const std::string line = "a.avi,,0,0," + kH1 + ",1";
    struct Case {
        std::string old;
        base::StringList lines;
        std::string expected;
    } cases[] = {
        {"", {line}, line + "\r\n"},
        {"x,,0,0," + kH2 + ",1\r\n", {line}, "x,,0,0," + kH2 + ",1\r\n" + line + "\r\n"},
        // no line break at the end: a new line starts first
        {"x,,0,0," + kH2 + ",1", {line}, "x,,0,0," + kH2 + ",1\r\n" + line + "\r\n"},
        {"only LF\n", {line}, "only LF\n" + line + "\r\n"},
        // empty items are skipped; nothing to write changes nothing
        {"keep", {"", line, ""}, "keep\r\n" + line + "\r\n"},
        {"keep", {"", ""}, "keep"},
        {"keep", {}, "keep"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const std::string path = dir / "download.txt";
        testing::WriteBytes(path, c.old);
        const std::uint64_t before = testing::FileId(path);
        ASSERT_NE(before, 0u);
        text::AppendDownloadLines(path, c.lines);
        const std::string now = testing::ReadBytes(path);
        EXPECT_EQ(now, c.expected) << c.old;
        EXPECT_EQ(now.substr(0, c.old.size()), c.old);
        EXPECT_EQ(testing::FileId(path), before);
    }
}

TEST(AppendDownloadLines, MissingFileIsReportedAndNotCreated)
{
    testing::TempDir dir;
    const std::string path = dir / "download.txt";
    for (const base::StringList& lines : {base::StringList{"a,,0,0,H,1"}, base::StringList{}}) {
        try {
            text::AppendDownloadLines(path, lines);
            ADD_FAILURE() << "no error";
        } catch (const base::Error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(testing::FsPath(path)));
    }
}

}  // namespace
}  // namespace tavorin
