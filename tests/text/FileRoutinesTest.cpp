/*
 * Runs the file helpers against real temporary folders: creating a file only when it is absent,
 * and listing files or folders at any depth. The listing tests build a small tree, call the helper
 * and compare whole lists, so an extra entry fails as surely as a lost one. Lists are appended to,
 * never cleared, and a folder that does not exist adds nothing. One longer test takes a single
 * file through writing, listing, reading, scanning and deleting under Japanese names.
 */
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

// A failed ASSERT_TRUE returns from this helper only; the calling test is marked as failed but
// runs on.
void MakeDir(const std::string& path) { ASSERT_TRUE(testing::MakeDir(path)) << path; }

TEST(CreateFileIfMissing, WritesContentAndCrLf)
{
    testing::TempDir dir;
    const std::string content = "[Main]\r\n\r\n[Window]";
    text::CreateFileIfMissing(dir / "Tavorin.INI", content);
    EXPECT_EQ(testing::ReadBytes(dir / "Tavorin.INI"), content + "\r\n");
}

TEST(CreateFileIfMissing, ExistingFileUntouched)
{
    testing::TempDir dir;
    // The length is given because the literal holds a NUL: 3 + 1 + 5 + 1 = 10 bytes. Without it
    // the string would end after "any". The closing CR without LF would also reveal a line break
    // added to an existing file.
    const std::string old("any\0bytes\r", 10);
    testing::WriteBytes(dir / "f", old);
    text::CreateFileIfMissing(dir / "f", "new");
    EXPECT_EQ(testing::ReadBytes(dir / "f"), old);
}

TEST(CreateFileIfMissing, DirectoryOfThatNameIsAnError)
{
    testing::TempDir dir;
    MakeDir(dir / "Tavorin.INI");
    // A directory under that name does not count as the file being there already, so the call must
    // throw and leave the directory in place.
    EXPECT_THROW(text::CreateFileIfMissing(dir / "Tavorin.INI", "x"), base::Error);
    EXPECT_TRUE(base::DirectoryExists(dir / "Tavorin.INI"));
}

TEST(CreateFileIfMissing, MissingFolderIsAnError)
{
    testing::TempDir dir;
    // The parent folder is not created on the way.
    EXPECT_THROW(text::CreateFileIfMissing(dir / "none/f", "x"), base::Error);
}

TEST(ListFilesRecursive, MissingDirectoryAddsNothing)
{
    testing::TempDir dir;
    base::StringList list{"kept"};
    text::ListFilesRecursive(dir / "none", list);
    // An empty path is treated like a missing folder, without an error.
    text::ListFilesRecursive("", list);
    EXPECT_EQ(list, base::StringList{"kept"});
}

TEST(ListFilesRecursive, FilesAtAnyDepthInDirectoryOrder)
{
    testing::TempDir dir;
    const std::string d = dir / "D";
    MakeDir(d);
    testing::WriteBytes(d + "/a.txt", "");
    MakeDir(d + "/sub");
    testing::WriteBytes(d + "/sub/b.txt", "");
    // Names beginning with a dot are left out, and a dot folder hides what is below it, so neither
    // .hidden nor c.txt is expected.
    testing::WriteBytes(d + "/.hidden", "");
    MakeDir(d + "/.dot");
    testing::WriteBytes(d + "/.dot/c.txt", "");

    // The expected order follows the order the file system returns.
    base::StringList expected;
    for (const auto& e : base::ListDirectory(d)) {
        if (e.name == "a.txt") expected.push_back(d + "/a.txt");
        if (e.name == "sub") expected.push_back(d + "/sub/b.txt");
    }
    base::StringList list{"kept"};
    text::ListFilesRecursive(d, list);
    expected.insert(expected.begin(), "kept");
    EXPECT_EQ(list, expected);

    base::StringList withSlash;
    text::ListFilesRecursive(d + "/", withSlash);
    // Skips the "kept" entry put in front above. A trailing slash on the argument must not show up
    // as a double slash in the paths.
    EXPECT_EQ(withSlash, base::StringList(expected.begin() + 1, expected.end()));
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
    base::StringList list;
    text::ListFilesRecursive(dir / "TEMP", list);
    // The link itself is listed as an entry, but precious.txt behind it is not.
    EXPECT_EQ(list, base::StringList{dir / "TEMP/link"});
#endif
}

// A home under a Japanese user name or folder: every call on the way from
// the capture to the grid must keep the UTF-8 name, whatever the system's
// code page is.
TEST(JapaneseNames, CaptureIsWrittenListedScannedAndDeleted)
{
    // Keeps the result lines and ignores the trip.
    struct Sink : text::ScanSink {
        std::vector<std::string> results;
        void OnResult(const std::string& line, std::string_view) override
        {
            results.push_back(line);
        }
    };
    testing::TempDir dir;
    const std::string home = dir / "ハッシュ検索";  // "hash search"
    const std::string temp = home + "/TEMP";
    ASSERT_TRUE(base::CreateDirectories(temp));
    const std::string capture = temp + "/取得20050101123456.TXT";
    const std::string hash = "0123456789abcdef0123456789abcdef";
    base::WriteFileAtomic(capture, "1 \x96\xbc\x91\x4f\r\na.avi " + hash + "\r\n");
    // The second write must replace the first completely: the scan below finds one result, and it
    // names b.avi.
    base::WriteFileAtomic(capture, "1 \x96\xbc\x91\x4f\r\nb.avi " + hash + "\r\n");  // over itself

    base::StringList list;
    text::ListFilesRecursive(temp, list);
    EXPECT_EQ(list, base::StringList{capture});
    EXPECT_TRUE(base::FileExists(capture));
    std::string line;
    {
        // The block ends the reader's life before the file is deleted; Windows can refuse to
        // delete a file that is still open.
        base::TextFileReader reader(capture);
        ASSERT_TRUE(reader.ReadLine(line));
    }
    EXPECT_EQ(line, "1 \x96\xbc\x91\x4f");  // CP932 inside, as ever
    Sink sink;
    // The name handed to the scan is separate from the path it opens, and here lacks the Japanese
    // prefix of the real file.
    EXPECT_TRUE(text::ScanThreadFile(capture, "20050101123456.TXT", "", sink));
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_NE(sink.results[0].find("b.avi"), std::string::npos) << sink.results[0];
    EXPECT_TRUE(base::DeleteFileNoThrow(capture));
    EXPECT_FALSE(base::FileExists(capture));
}

TEST(ListDirsRecursive, WithAndWithoutParent)
{
    testing::TempDir dir;
    const std::string d = dir / "D";
    MakeDir(d);
    MakeDir(d + "/abc");
    // One visible folder on each level keeps the expected order independent of the file system.
    MakeDir(d + "/abc/x");
    testing::WriteBytes(d + "/abc/file.txt", "");
    MakeDir(d + "/.dot");
    MakeDir(d + "/.dot/y");

    base::StringList with;
    text::ListDirsRecursive(d, with, true);
    // With the parent, an entry is the folder's name, a comma and the parent path ending in a
    // slash; without it, the entry is the plain full path. A folder comes before those inside it,
    // and file.txt and the .dot branch are left out.
    EXPECT_EQ(with, (base::StringList{"abc," + d + "/", "x," + d + "/abc/"}));

    base::StringList without;
    text::ListDirsRecursive(d + "/", without, false);
    EXPECT_EQ(without, (base::StringList{d + "/abc", d + "/abc/x"}));

    base::StringList none;
    text::ListDirsRecursive(dir / "none", none, true);
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace tavorin
