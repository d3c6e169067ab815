#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <map>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "support/TempDir.h"

namespace tavorin {
namespace {

TEST(FileSystem, ExistsTellsFilesFromDirectories)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "f", "x");
    EXPECT_TRUE(FileExists(dir / "f"));
    EXPECT_FALSE(FileExists(dir.Dir()));
    EXPECT_FALSE(FileExists(dir / "none"));
    EXPECT_TRUE(DirectoryExists(dir.Dir()));
    EXPECT_FALSE(DirectoryExists(dir / "f"));
}

TEST(FileSystem, CreateDirectoriesMakesParents)
{
    testing::TempDir dir;
    EXPECT_TRUE(CreateDirectories(dir / "a/b/c"));
    EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
    EXPECT_TRUE(CreateDirectories(dir / "a/b/c"));
    testing::WriteBytes(dir / "file", "x");
    EXPECT_FALSE(CreateDirectories(dir / "file/sub"));
}

TEST(FileSystem, ListDirectoryMarksOnlyRealDirectories)
{
    testing::TempDir dir;
    testing::MakeDir(dir / "sub");
    testing::WriteBytes(dir / "f.txt", "x");
    std::map<std::string, bool> expected{{"f.txt", false}, {"sub", true}};
#ifndef _WIN32
    // Windows links need a privilege, and Wine makes none at all.
    ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "link").c_str()), 0);
    expected["link"] = false;
#endif
    std::map<std::string, bool> seen;
    for (const auto& e : ListDirectory(dir.Dir())) seen[e.name] = e.isDirectory;
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(ListDirectory(dir / "none").empty());
    EXPECT_TRUE(ListDirectory("").empty());
}

TEST(FileSystem, CopyReplacesTarget)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "src", std::string("a\0\r\n", 4));
    testing::WriteBytes(dir / "dst", "older and longer");
    CopyFileReplacing(dir / "src", dir / "dst");
    EXPECT_EQ(testing::ReadBytes(dir / "dst"), std::string("a\0\r\n", 4));
    EXPECT_THROW(CopyFileReplacing(dir / "none", dir / "dst2"), Error);
    EXPECT_FALSE(FileExists(dir / "dst2"));
}

TEST(FileSystem, DeleteAndRemoveNeverThrow)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "f", "x");
    testing::MakeDir(dir / "d");
    EXPECT_TRUE(DeleteFileNoThrow(dir / "f"));
    EXPECT_FALSE(DeleteFileNoThrow(dir / "f"));
    EXPECT_FALSE(DeleteFileNoThrow(dir / "d"));
    EXPECT_TRUE(RemoveDirectoryNoThrow(dir / "d"));
    EXPECT_FALSE(RemoveDirectoryNoThrow(dir / "d"));
}

TEST(FileSystem, TrailingSlash)
{
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
    EXPECT_EQ(WithTrailingSlash("/a/"), "/a/");
    EXPECT_EQ(WithTrailingSlash(""), "");  // never the root
}

}  // namespace
}  // namespace tavorin
