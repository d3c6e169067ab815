/*
 * Pins down what the base file system helpers answer for real entries on disk, including paths
 * that are missing or of the wrong kind. Tests that touch the disk make their own TempDir, so they
 * share no state and can run in any order. A failed copy is reported by throwing base::Error,
 * while the create, delete and remove helpers answer with a bool.
 */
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
    EXPECT_TRUE(base::FileExists(dir / "f"));
    EXPECT_FALSE(base::FileExists(dir.Dir()));
    EXPECT_FALSE(base::FileExists(dir / "none"));
    EXPECT_TRUE(base::DirectoryExists(dir.Dir()));
    EXPECT_FALSE(base::DirectoryExists(dir / "f"));
}

TEST(FileSystem, CreateDirectoriesMakesParents)
{
    testing::TempDir dir;
    EXPECT_TRUE(base::CreateDirectories(dir / "a/b/c"));
    EXPECT_TRUE(base::DirectoryExists(dir / "a/b/c"));
    // A repeated call must still succeed: true means the directory is there, not that it was made
    // just now.
    EXPECT_TRUE(base::CreateDirectories(dir / "a/b/c"));
    testing::WriteBytes(dir / "file", "x");
    EXPECT_FALSE(base::CreateDirectories(dir / "file/sub"));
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
    // The link leads to a directory yet is listed as none, so a walk that descends on isDirectory
    // stays out of linked trees.
    expected["link"] = false;
#endif
    std::map<std::string, bool> seen;
    for (const auto& e : base::ListDirectory(dir.Dir())) seen[e.name] = e.isDirectory;
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(base::ListDirectory(dir / "none").empty());
    EXPECT_TRUE(base::ListDirectory("").empty());
}

TEST(FileSystem, CopyReplacesTarget)
{
    testing::TempDir dir;
    // The explicit length keeps the embedded NUL; as a plain literal the string would end after
    // "a".
    testing::WriteBytes(dir / "src", std::string("a\0\r\n", 4));
    // These 16 bytes outnumber the 4 copied over them, so a target that was not truncated would
    // show a tail.
    testing::WriteBytes(dir / "dst", "older and longer");
    base::CopyFileReplacing(dir / "src", dir / "dst");
    EXPECT_EQ(testing::ReadBytes(dir / "dst"), std::string("a\0\r\n", 4));
    EXPECT_THROW(base::CopyFileReplacing(dir / "none", dir / "dst2"), base::Error);
    EXPECT_FALSE(base::FileExists(dir / "dst2"));
}

TEST(FileSystem, DeleteAndRemoveNeverThrow)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "f", "x");
    testing::MakeDir(dir / "d");
    EXPECT_TRUE(base::DeleteFileNoThrow(dir / "f"));
    EXPECT_FALSE(base::DeleteFileNoThrow(dir / "f"));
    EXPECT_FALSE(base::DeleteFileNoThrow(dir / "d"));
    EXPECT_TRUE(base::RemoveDirectoryNoThrow(dir / "d"));
    EXPECT_FALSE(base::RemoveDirectoryNoThrow(dir / "d"));
}

TEST(FileSystem, TrailingSlash)
{
    EXPECT_EQ(base::WithTrailingSlash("/a"), "/a/");
    EXPECT_EQ(base::WithTrailingSlash("/a/"), "/a/");
    EXPECT_EQ(base::WithTrailingSlash(""), "");  // never the root
}

}  // namespace
}  // namespace tavorin
