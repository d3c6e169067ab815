#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "support/TempDir.h"
#include "text/FileRoutines.h"

namespace tavorin {
namespace {

void MakeDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path; }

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
    // The start-up purge deletes what this lists: it must not leave the tree.
    testing::TempDir dir;
    MakeDir(dir / "outside");
    testing::WriteBytes(dir / "outside/precious.txt", "");
    MakeDir(dir / "TEMP");
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "TEMP/link").c_str()), 0);
    StringList list;
    ListFilesRecursive(dir / "TEMP", list);
    EXPECT_EQ(list, StringList{dir / "TEMP/link"});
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
