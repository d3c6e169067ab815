/*
 * Checks two ways of changing a file: atomic replacement, where new contents go to a sibling that
 * then takes the target's name, and appending in place, where the file keeps its identity. Failure
 * tests provoke a real error, catch its text through ErrorOf and mostly compare the old bytes and
 * the listing from Names too, so that a damaged target or a stray sibling shows up. Cases that one
 * system cannot produce are compiled out or skipped. Resource limits, signal handlers and the
 * current directory belong to the whole process, so tests that change them put them back before
 * comparing results.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif
#include <algorithm>
#include <functional>
#include <map>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/FileWrite.h"
#include "base/WriteLeftovers.h"
#include "support/TempDir.h"

namespace tavorin {
namespace {

// Turns a base::Error into its text so that a test can compare it. Success gives "(no error)",
// which matches no expected message, so a throw that fails to come is reported as a mismatch.
// Other exception types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const base::Error& e) {
        return e.what();
    }
    return "(no error)";
}

// Only the file itself may remain: no half-written sibling.
std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    // Names come in listing order, so callers expect a single name, look at the count alone or
    // sort first.
    for (const auto& e : base::ListDirectory(dir)) names.push_back(e.name);
    return names;
}

TEST(WriteFileAtomic, CreatesAndReplaces)
{
    testing::TempDir dir;
    const std::string path = dir / "Tavorin.INI";
    base::WriteFileAtomic(path, "one\r\n");
    EXPECT_EQ(testing::ReadBytes(path), "one\r\n");
#ifndef _WIN32
    ::chmod(path.c_str(), 0640);
#endif
    // This second write meets an existing file with mode 0640. The replacement is a new file with
    // a mode of its own, so the old permissions have to be carried over to it.
    base::WriteFileAtomic(path, "two");
    EXPECT_EQ(testing::ReadBytes(path), "two");
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also holds the file type; the mask leaves the permission bits alone.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"Tavorin.INI"});
}

TEST(WriteFileAtomic, FailedWriteLeavesOldFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "the full disk is a POSIX file-size limit; Windows has none to set";
#else
    // A file-size limit makes the write fail even for root.
    testing::TempDir dir;
    const std::string path = dir / "List.TXT";
    testing::WriteBytes(path, "old\r\n");
    // Passing the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again without privileges. The 5000 bytes written below pass the limit of 1000 partway
    // through.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // ErrorOf hands the failure back as a string, so control reaches both restoring calls before
    // any result is checked, and the test's own output is not held to the small limit.
    std::string msg = ErrorOf([&] { base::WriteFileAtomic(path, std::string(5000, 'x')); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // A result of 0 from rfind with start 0 means "begins with". The system's reason after the
    // bracket is left open.
    EXPECT_EQ(msg.rfind("ファイルに書き込めません: " + path + " (", 0), 0u) << msg;
    EXPECT_EQ(testing::ReadBytes(path), "old\r\n");
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"List.TXT"});
#endif
}

TEST(WriteFileAtomic, ReadOnlyDirectoryLeavesOldFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows ignores the read-only attribute of a directory";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    testing::TempDir dir;
    const std::string path = dir / "List.TXT";
    testing::WriteBytes(path, "old");
    ::chmod(dir.Dir().c_str(), 0500);
    // The file itself is writable; it is mode 0500 on the directory that forbids creating a
    // sibling. Write permission returns right afterwards, as nothing in the directory could be
    // deleted without it.
    EXPECT_THROW(base::WriteFileAtomic(path, "new"), base::Error);
    ::chmod(dir.Dir().c_str(), 0700);
    EXPECT_EQ(testing::ReadBytes(path), "old");
#endif
}

TEST(WriteFileAtomic, DirectoryOfThatNameIsAnError)
{
    testing::TempDir dir;
    testing::MakeDir(dir / "x");
    EXPECT_THROW(base::WriteFileAtomic(dir / "x", "data"), base::Error);
    EXPECT_TRUE(base::DirectoryExists(dir / "x"));
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"x"});
}

TEST(WriteFileAtomic, LinkKeepsPointingAtItsFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows links need a privilege, and Wine makes none at all";
#else
    testing::TempDir dir;
    testing::WriteBytes(dir / "real.txt", "old");
    ASSERT_EQ(::symlink((dir / "real.txt").c_str(), (dir / "link.txt").c_str()), 0);
    // A rename onto link.txt would put a regular file in place of the link and leave real.txt old,
    // so the writer has to resolve the link first and replace what it points at.
    base::WriteFileAtomic(dir / "link.txt", "new");
    EXPECT_EQ(testing::ReadBytes(dir / "real.txt"), "new");
    struct stat st {};
    // lstat describes the link itself, where stat would follow it and report the regular file.
    ASSERT_EQ(::lstat((dir / "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
#endif
}

TEST(WriteFileAtomic, FifoOrLinkToOneIsRefusedByNameAndLeftAlone)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are POSIX; WindowsPaths.DeviceIsNoFileToReplace is the Windows case";
#else
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink((dir / "fifo").c_str(), (dir / "link").c_str()), 0);
    // Through the link the message must still carry the name the caller passed, not the one it
    // resolves to.
    for (const char* name : {"fifo", "link"}) {
        const std::string message = ErrorOf([&] { base::WriteFileAtomic(dir / name, "data"); });
        EXPECT_NE(message.find(dir / name), std::string::npos) << message;
    }
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Names(dir.Dir()).size(), 2u) << "a sibling was left";
#endif
}

TEST(WriteFileAtomic, ReadOnlyTargetIsRefused)
{
    // Windows refuses to replace a read-only file, Wine allows it: the rule
    // is our own, the same on every system.
    if (testing::RunningAsRoot()) GTEST_SKIP() << "root may write any file";
    testing::TempDir dir;
    const std::string path = dir / "List.TXT";
    testing::WriteBytes(path, "old");
    testing::SetReadOnly(path, true);
    // The reason in brackets is compared in full here, since the same wording is expected on
    // Windows too.
    EXPECT_EQ(ErrorOf([&] { base::WriteFileAtomic(path, "new"); }),
              "ファイルに書き込めません: " + path + " (Permission denied)");
    // Windows does not delete a read-only file, so the attribute has to go before the directory is
    // cleaned up.
    testing::SetReadOnly(path, false);
    EXPECT_EQ(testing::ReadBytes(path), "old");
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"List.TXT"});
}

#ifdef _WIN32
// Windows names: "\" separators, a drive letter, a drive's current
// directory ("C:name"), and a device name in place of a file.
TEST(WindowsPaths, BackslashesAndDriveLetters)
{
    testing::TempDir dir;
    std::string native = dir.Dir();
    for (char& c : native) {
        if (c == '/') c = '\\';
    }
    // The first two characters are used further down as the drive, so the path must begin with a
    // drive letter, not with a server name.
    ASSERT_EQ(native.substr(1, 2), ":\\") << native;
    // Joined without a separator, which relies on Dir() ending in one.
    const std::string sub = native + "sub";
    ASSERT_TRUE(base::CreateDirectories(sub + "\\deeper"));
    EXPECT_TRUE(base::DirectoryExists(sub + "\\deeper\\"));
    base::WriteFileAtomic(sub + "\\Tavorin.INI", "one\r\n");
    base::WriteFileAtomic(sub + "\\Tavorin.INI", "two\r\n");
    EXPECT_TRUE(base::FileExists(sub + "\\Tavorin.INI"));
    testing::WriteBytes(sub + "\\download.txt", "a,b");
    // The file ends in "a,b" without a line break, so with true a CR LF goes in before "c".
    base::AppendToExistingFile(sub + "\\download.txt", "c\r\n", true);
    EXPECT_EQ(testing::ReadBytes(sub + "/download.txt"), "a,b\r\nc\r\n");

    // "C:" plus a name is the name in drive C's current directory; the
    // sibling of the replace must be made there too, not in the root.
    wchar_t old[MAX_PATH];
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, old), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(testing::FsPath(sub).c_str()));
    const std::string drive = native.substr(0, 2);
    base::WriteFileAtomic(drive + "List.TXT", "three\r\n");
    // The first write only creates the file; this one has something to replace.
    base::WriteFileAtomic(drive + "List.TXT", "four\r\n");
    ::SetCurrentDirectoryW(old);
    EXPECT_EQ(testing::ReadBytes(sub + "\\List.TXT"), "four\r\n");

    std::map<std::string, bool> seen;
    for (const auto& e : base::ListDirectory(sub)) seen[e.name] = e.isDirectory;
    EXPECT_EQ(seen, (std::map<std::string, bool>{{"List.TXT", false},
                                                 {"Tavorin.INI", false},
                                                 {"deeper", true},
                                                 {"download.txt", false}}));
    EXPECT_EQ(base::WithTrailingSlash(sub + "\\"), sub + "\\");
    // A bare "C:" means the current directory of that drive, while "C:/" would be its root, so
    // nothing may be added.
    EXPECT_EQ(base::WithTrailingSlash(drive), drive);
    // The added separator is a forward slash even after backslashes; Windows takes either.
    EXPECT_EQ(base::WithTrailingSlash("\\\\server\\share"), "\\\\server\\share/");
}

TEST(WindowsPaths, DeviceIsNoFileToReplace)
{
    EXPECT_EQ(ErrorOf([] { base::WriteFileAtomic("NUL", "x"); }),
              "ファイルに書き込めません: NUL (通常のファイルではありません)");
}
#endif

TEST(AtomicFileWriter, UncommittedWriterLeavesOldFile)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "a.txt", "old");
    {
        base::AtomicFileWriter w(dir / "a.txt");
        // 3 << 20 is 3,145,728 bytes, far more than a usual stream buffer, so data should be on
        // disk when the writer goes out of scope. With no Commit, its destructor has to remove the
        // sibling and leave the target as it was.
        w.Write(std::string(3 << 20, 'n'));
    }
    EXPECT_EQ(testing::ReadBytes(dir / "a.txt"), "old");
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"a.txt"});
}

// One row of the append table: the bytes in the file, the flag passed on and the bytes expected
// afterwards. The name becomes part of the test's name, so it must be unique and hold only
// characters googletest accepts there.
struct AppendCase {
    const char* name;
    std::string before;
    // True asks for a CR LF before the new text if the file does not end in a line feed.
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
    const std::uint64_t before = testing::FileId(path);
    // Zero is ruled out first, because two failed lookups would otherwise compare equal at the
    // end.
    ASSERT_NE(before, 0u);
    // This text must stay equal to kLine below, from which the table builds its expected bytes.
    base::AppendToExistingFile(path, "k,,0,0,0123456789abcdef0123456789abcdef,0\r\n", c.prepend);
    std::string bytes = testing::ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, c.before.size()), c.before);
    EXPECT_EQ(bytes, c.after);
    EXPECT_EQ(testing::FileId(path), before);  // the same file, never a replacement
}

const std::string kLine = "k,,0,0,0123456789abcdef0123456789abcdef,0\r\n";
// Only a final LF counts as a finished line: "a\n" gets nothing extra, while "a\r" gets a full CR
// LF and becomes "a\r\r\n". An empty file gets no break either, or it would start with a blank
// line. Without the flag, "a,b" and the new text run together on one line.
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
    // Opening for append commonly creates a missing file; here that has to be an error, and the
    // check after it makes sure that nothing was created.
    EXPECT_EQ(ErrorOf([&] { base::AppendToExistingFile(path, "x\r\n", true); }),
              "ファイルを開けません: " + path + " (No such file or directory)");
    EXPECT_FALSE(base::FileExists(path));
}

TEST(AppendToExistingFile, DirectoryIsAnError)
{
    testing::TempDir dir;
    std::string msg = ErrorOf([&] { base::AppendToExistingFile(dir.Dir(), "x\r\n", true); });
    EXPECT_EQ(msg.rfind("ファイルを開けません: " + dir.Dir() + " (", 0), 0u) << msg;
}

TEST(AppendToExistingFile, FullDeviceIsAnError)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full";
#else
    // /dev/full can be opened but fails writes with "no space", so the error shows up only when
    // the bytes are written out. The message therefore speaks of writing, not of opening as in the
    // two tests above.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(ErrorOf([] { base::AppendToExistingFile("/dev/full", "x\r\n", true); }),
              "ファイルに書き込めません: /dev/full (No space left on device)");
#endif
}

// What a writer killed before its rename leaves goes, on every system and
// with either separator; our files and look-alikes stay.
TEST(RemoveAtomicWriteLeftovers, RemovesOnlyTheSiblingsOfAKilledWriter)
{
    testing::TempDir dir;
    ASSERT_TRUE(testing::MakeDir(dir / "sub"));
    const std::string japanese = "\xe4\xbf\x9d\xe5\xad\x98";  // UTF-8 file name
    // A leftover is named with a dot, the target's name, ".tmp-" and three numbers joined by
    // hyphens: ".List.TXT.tmp-123-4-0" belongs to List.TXT.
    for (const std::string& name :
         std::vector<std::string>{".List.TXT.tmp-123-4-0", "sub/.Tavorin.INI.tmp-9-0-2",
                                  "." + japanese + ".tmp-7-7-7"}) {
        testing::WriteBytes(dir / name, "half");
    }
    // Each look-alike breaks the pattern in one place: no target name before ".tmp-", a letter
    // within a number, two numbers instead of three, and a hyphen after the third. The first entry
    // is an ordinary file.
    const std::vector<std::string> kept{"List.TXT", ".tmp-1-2-3", ".List.TXT.tmp-12x-4-0",
                                        ".List.TXT.tmp-1-2", "sub/.x.tmp-1-2-3-"};
    for (const std::string& name : kept) testing::WriteBytes(dir / name, "ours");
    // A writer destroyed before Commit takes its own sibling with it.
    {
        // Busy.TXT is not among the kept names, so the last comparison also fails if this writer
        // leaves its sibling or creates its target.
        base::AtomicFileWriter writer(dir / "Busy.TXT");
        writer.Write("x");
    }
    std::string native = dir.Dir();
#ifdef _WIN32
    for (char& c : native) {
        if (c == '/') c = '\\';
    }
#endif
    // With false only the named directory is swept, so the leftover in "sub" must outlive this
    // call and go with the next.
    base::RemoveAtomicWriteLeftovers(native, false);
    EXPECT_TRUE(testing::ReadBytes(dir / "sub/.Tavorin.INI.tmp-9-0-2") == "half")
        << "not recursive";
    base::RemoveAtomicWriteLeftovers(native, true);
    // Names looks at one level, so the entries of "sub" are added with their prefix to match the
    // spelling in kept.
    std::vector<std::string> left = Names(dir.Dir());
    for (const std::string& name : Names(dir / "sub")) left.push_back("sub/" + name);
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    // The top-level listing contains the subdirectory itself, which kept does not name.
    expected.push_back("sub");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace tavorin
