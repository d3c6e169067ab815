#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/FileWrite.h"
#include "support/TempDir.h"

namespace tavorin {
namespace {

std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// Only the file itself may remain: no half-written sibling.
std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : ListDirectory(dir)) names.push_back(e.name);
    return names;
}

TEST(WriteFileAtomic, CreatesAndReplaces)
{
    testing::TempDir dir;
    const std::string path = dir / "Tavorin.INI";
    WriteFileAtomic(path, "one\r\n");
    EXPECT_EQ(testing::ReadBytes(path), "one\r\n");
    ::chmod(path.c_str(), 0640);
    WriteFileAtomic(path, "two");
    EXPECT_EQ(testing::ReadBytes(path), "two");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"Tavorin.INI"});
}

TEST(WriteFileAtomic, FailedWriteLeavesOldFile)
{
    // A file-size limit makes the write fail even for root.
    testing::TempDir dir;
    const std::string path = dir / "List.TXT";
    testing::WriteBytes(path, "old\r\n");
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string msg = ErrorOf([&] { WriteFileAtomic(path, std::string(5000, 'x')); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(msg.rfind("ファイルに書き込めません: " + path + " (", 0), 0u) << msg;
    EXPECT_EQ(testing::ReadBytes(path), "old\r\n");
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"List.TXT"});
}

TEST(WriteFileAtomic, ReadOnlyDirectoryLeavesOldFile)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    testing::TempDir dir;
    const std::string path = dir / "List.TXT";
    testing::WriteBytes(path, "old");
    ::chmod(dir.Dir().c_str(), 0500);
    EXPECT_THROW(WriteFileAtomic(path, "new"), Error);
    ::chmod(dir.Dir().c_str(), 0700);
    EXPECT_EQ(testing::ReadBytes(path), "old");
}

TEST(WriteFileAtomic, DirectoryOfThatNameIsAnError)
{
    testing::TempDir dir;
    ::mkdir((dir / "x").c_str(), 0700);
    EXPECT_THROW(WriteFileAtomic(dir / "x", "data"), Error);
    EXPECT_TRUE(DirectoryExists(dir / "x"));
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"x"});
}

TEST(WriteFileAtomic, LinkKeepsPointingAtItsFile)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "real.txt", "old");
    ASSERT_EQ(::symlink((dir / "real.txt").c_str(), (dir / "link.txt").c_str()), 0);
    WriteFileAtomic(dir / "link.txt", "new");
    EXPECT_EQ(testing::ReadBytes(dir / "real.txt"), "new");
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(WriteFileAtomic, FifoOrLinkToOneIsRefusedByNameAndLeftAlone)
{
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink((dir / "fifo").c_str(), (dir / "link").c_str()), 0);
    for (const char* name : {"fifo", "link"}) {
        const std::string message = ErrorOf([&] { WriteFileAtomic(dir / name, "data"); });
        EXPECT_NE(message.find(dir / name), std::string::npos) << message;
    }
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Names(dir.Dir()).size(), 2u) << "a sibling was left";
}

TEST(AtomicFileWriter, UncommittedWriterLeavesOldFile)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "a.txt", "old");
    {
        AtomicFileWriter w(dir / "a.txt");
        w.Write(std::string(3 << 20, 'n'));
    }
    EXPECT_EQ(testing::ReadBytes(dir / "a.txt"), "old");
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"a.txt"});
}

struct AppendCase {
    const char* name;
    std::string before;
    bool prepend;
    std::string after;
};

class AppendToExisting : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendToExisting, KeepsEarlierBytes)
{
    const AppendCase& c = GetParam();
    testing::TempDir dir;
    const std::string path = dir / "download.txt";
    testing::WriteBytes(path, c.before);
    struct stat before {};
    ::stat(path.c_str(), &before);
    AppendToExistingFile(path, "k,,0,0,0123456789abcdef0123456789abcdef,0\r\n", c.prepend);
    std::string bytes = testing::ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, c.before.size()), c.before);
    EXPECT_EQ(bytes, c.after);
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, never a replacement
}

const std::string kLine = "k,,0,0,0123456789abcdef0123456789abcdef,0\r\n";
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendToExisting,
    ::testing::Values(AppendCase{"Empty", "", true, kLine},
                      AppendCase{"EndsWithCrLf", "a\r\n", true, "a\r\n" + kLine},
                      AppendCase{"EndsWithLf", "a\n", true, "a\n" + kLine},
                      AppendCase{"NoFinalBreak", "a,b", true, "a,b\r\n" + kLine},
                      AppendCase{"EndsWithCr", "a\r", true, "a\r\r\n" + kLine},
                      AppendCase{"NoFinalBreakNotAsked", "a,b", false, "a,b" + kLine}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppendToExistingFile, MissingFileIsAnErrorAndNotCreated)
{
    testing::TempDir dir;
    const std::string path = dir / "download.txt";
    EXPECT_EQ(ErrorOf([&] { AppendToExistingFile(path, "x\r\n", true); }),
              "ファイルを開けません: " + path + " (No such file or directory)");
    EXPECT_FALSE(FileExists(path));
}

TEST(AppendToExistingFile, DirectoryIsAnError)
{
    testing::TempDir dir;
    std::string msg = ErrorOf([&] { AppendToExistingFile(dir.Dir(), "x\r\n", true); });
    EXPECT_EQ(msg.rfind("ファイルを開けません: " + dir.Dir() + " (", 0), 0u) << msg;
}

TEST(AppendToExistingFile, FullDeviceIsAnError)
{
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(ErrorOf([] { AppendToExistingFile("/dev/full", "x\r\n", true); }),
              "ファイルに書き込めません: /dev/full (No space left on device)");
}

}  // namespace
}  // namespace tavorin
