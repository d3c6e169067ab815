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
        StringList hashes;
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
        StringList hashes;
        ReadDownloadListHashes(dir / "download.txt", hashes);
        EXPECT_EQ(hashes, c.hashes) << c.file;
        // The bytes read once give the same hashes as the file read line by line.
        StringList ofBytes;
        DownloadListHashesOf(c.file, ofBytes);
        EXPECT_EQ(ofBytes, c.hashes) << c.file;
    }
}

TEST(ReadDownloadListHashes, AppendsToWhatTheListHolds)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "download.txt", "a,,0,0," + kH1 + ",1\r\n");
    StringList hashes{"old"};
    ReadDownloadListHashes(dir / "download.txt", hashes);
    EXPECT_EQ(hashes, (StringList{"old", kH1}));
}

TEST(ReadDownloadListHashes, MissingFileIsReportedByPathAndLeavesTheListAlone)
{
    testing::TempDir dir;
    StringList hashes{"kept"};
    try {
        ReadDownloadListHashes(dir / "download.txt", hashes);
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("ダウンロードリスト"), std::string::npos) << message;
        EXPECT_NE(message.find(dir / "download.txt"), std::string::npos) << message;
    }
    EXPECT_EQ(hashes, StringList{"kept"});
    EXPECT_THROW(ReadDownloadListHashes("", hashes), Error);
}

TEST(LeaveOutKnownHashes, FileAndBatchHashesGiveNoSecondLine)
{
    StringList lines{DownloadLineForRow("a.avi", kH1), DownloadLineForRow("b.avi", kH2),
                     DownloadLineForRow("c.avi", kH1),
                     DownloadLineForRow("d.avi", "0123456789ABCDEF0123456789ABCDEF")};
    StringList set{"", kH2};
    LeaveOutKnownHashes(lines, set);
    EXPECT_EQ(lines, (StringList{"a.avi,,0,0," + kH1 + ",1", "", "",
                                 "d.avi,,0,0,0123456789ABCDEF0123456789ABCDEF,1"}));
    EXPECT_EQ(set, (StringList{"", kH2, kH1, "0123456789ABCDEF0123456789ABCDEF"}));
}

// Winny's file: whatever was in it stays a byte-exact prefix, and the file
// is the same file afterwards (appended in place, not replaced).
TEST(AppendDownloadLines, OldFileStaysAPrefixAndLinesEndWithCrLf)
{
    const std::string line = "a.avi,,0,0," + kH1 + ",1";
    struct Case {
        std::string old;
        StringList lines;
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
        AppendDownloadLines(path, c.lines);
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
    for (const StringList& lines : {StringList{"a,,0,0,H,1"}, StringList{}}) {
        try {
            AppendDownloadLines(path, lines);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(testing::FsPath(path)));
    }
}

}  // namespace
}  // namespace tavorin
