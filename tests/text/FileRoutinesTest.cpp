#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/FileWrite.h"
#include "base/TextFile.h"
#include "support/TempDir.h"
#include "text/FileRoutines.h"
#include "text/ThreadScan.h"

namespace tavorin {
namespace {

void MakeDir(const std::string& path) { ASSERT_TRUE(testing::MakeDir(path)) << path; }

TEST(CreateFileIfMissing, WritesContentAndCrLf)
{
    testing::TempDir dir;
    const std::string content = "[Main]\r\n\r\n[Window]";
    CreateFileIfMissing(dir / "Tavorin.INI", content);
    EXPECT_EQ(testing::ReadBytes(dir / "Tavorin.INI"), content + "\r\n");
}

TEST(CreateFileIfMissing, ExistingFileUntouched)
{
    testing::TempDir dir;
    const std::string old("any\0bytes\r", 10);
    testing::WriteBytes(dir / "f", old);
    CreateFileIfMissing(dir / "f", "new");
    EXPECT_EQ(testing::ReadBytes(dir / "f"), old);
}

TEST(CreateFileIfMissing, DirectoryOfThatNameIsAnError)
{
    testing::TempDir dir;
    MakeDir(dir / "Tavorin.INI");
    EXPECT_THROW(CreateFileIfMissing(dir / "Tavorin.INI", "x"), Error);
    EXPECT_TRUE(DirectoryExists(dir / "Tavorin.INI"));
}

TEST(CreateFileIfMissing, MissingFolderIsAnError)
{
    testing::TempDir dir;
    EXPECT_THROW(CreateFileIfMissing(dir / "none/f", "x"), Error);
}

TEST(ListFilesRecursive, MissingDirectoryAddsNothing)
{
    testing::TempDir dir;
    StringList list{"kept"};
    ListFilesRecursive(dir / "none", list);
    ListFilesRecursive("", list);
    EXPECT_EQ(list, StringList{"kept"});
}

TEST(ListFilesRecursive, FilesAtAnyDepthInDirectoryOrder)
{
    testing::TempDir dir;
    const std::string d = dir / "D";
    MakeDir(d);
    testing::WriteBytes(d + "/a.txt", "");
    MakeDir(d + "/sub");
    testing::WriteBytes(d + "/sub/b.txt", "");
    testing::WriteBytes(d + "/.hidden", "");
    MakeDir(d + "/.dot");
    testing::WriteBytes(d + "/.dot/c.txt", "");

    // The expected order follows the order the file system returns.
    StringList expected;
    for (const auto& e : ListDirectory(d)) {
        if (e.name == "a.txt") expected.push_back(d + "/a.txt");
        if (e.name == "sub") expected.push_back(d + "/sub/b.txt");
    }
    StringList list{"kept"};
    ListFilesRecursive(d, list);
    expected.insert(expected.begin(), "kept");
    EXPECT_EQ(list, expected);

    StringList withSlash;
    ListFilesRecursive(d + "/", withSlash);
    EXPECT_EQ(withSlash, StringList(expected.begin() + 1, expected.end()));
}

TEST(ListFilesRecursive, LinkedDirectoryIsNotEntered)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows links need a privilege, and Wine makes none at all";
#else
    // The start-up purge deletes what this lists: it must not leave the tree.
    testing::TempDir dir;
    MakeDir(dir / "outside");
    testing::WriteBytes(dir / "outside/precious.txt", "");
    MakeDir(dir / "TEMP");
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "TEMP/link").c_str()), 0);
    StringList list;
    ListFilesRecursive(dir / "TEMP", list);
    EXPECT_EQ(list, StringList{dir / "TEMP/link"});
#endif
}

// A home under a Japanese user name or folder: every call on the way from
// the capture to the grid must keep the UTF-8 name, whatever the system's
// code page is.
TEST(JapaneseNames, CaptureIsWrittenListedScannedAndDeleted)
{
    struct Sink : ScanSink {
        std::vector<std::string> results;
        void OnResult(const std::string& line, std::string_view) override
        {
            results.push_back(line);
        }
    };
    testing::TempDir dir;
    const std::string home = dir / "ハッシュ検索";  // "hash search"
    const std::string temp = home + "/TEMP";
    ASSERT_TRUE(CreateDirectories(temp));
    const std::string capture = temp + "/取得20050101123456.TXT";
    const std::string hash = "0123456789abcdef0123456789abcdef";
    WriteFileAtomic(capture, "1 \x96\xbc\x91\x4f\r\na.avi " + hash + "\r\n");
    WriteFileAtomic(capture, "1 \x96\xbc\x91\x4f\r\nb.avi " + hash + "\r\n");  // over itself

    StringList list;
    ListFilesRecursive(temp, list);
    EXPECT_EQ(list, StringList{capture});
    EXPECT_TRUE(FileExists(capture));
    std::string line;
    {
        TextFileReader reader(capture);
        ASSERT_TRUE(reader.ReadLine(line));
    }
    EXPECT_EQ(line, "1 \x96\xbc\x91\x4f");  // CP932 inside, as ever
    Sink sink;
    EXPECT_TRUE(ScanThreadFile(capture, "20050101123456.TXT", "", sink));
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_NE(sink.results[0].find("b.avi"), std::string::npos) << sink.results[0];
    EXPECT_TRUE(DeleteFileNoThrow(capture));
    EXPECT_FALSE(FileExists(capture));
}

TEST(ListDirsRecursive, WithAndWithoutParent)
{
    testing::TempDir dir;
    const std::string d = dir / "D";
    MakeDir(d);
    MakeDir(d + "/abc");
    MakeDir(d + "/abc/x");
    testing::WriteBytes(d + "/abc/file.txt", "");
    MakeDir(d + "/.dot");
    MakeDir(d + "/.dot/y");

    StringList with;
    ListDirsRecursive(d, with, true);
    EXPECT_EQ(with, (StringList{"abc," + d + "/", "x," + d + "/abc/"}));

    StringList without;
    ListDirsRecursive(d + "/", without, false);
    EXPECT_EQ(without, (StringList{d + "/abc", d + "/abc/x"}));

    StringList none;
    ListDirsRecursive(dir / "none", none, true);
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace tavorin
