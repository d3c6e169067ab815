/*
 * Exercises the choice of the application directory from the command line, the executable's
 * directory and the XDG data directory. HomeArgument extracts the --home value, ChooseAppDir ranks
 * the candidates purely from its inputs, and ResolveAppDir is run against real directories, which
 * it creates where needed. RefuseUnreadableHome takes the raw argument bytes, because a QString
 * decoded from them would no longer show which bytes were invalid. A chosen directory ends in
 * exactly one slash.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <fstream>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "platform/AppDir.h"
#include "support/TempDir.h"

namespace tavorin::platform {
namespace {

// Decodes and copies the strings, so a caller may pass c_str() of a local string.
QStringList Args(std::initializer_list<const char*> args)
{
    QStringList list;
    for (const char* a : args) list.append(QString::fromUtf8(a));
    return list;
}

TEST(AppDir, HomeArgument)
{
    EXPECT_EQ(HomeArgument(Args({"tavorin", "--home", "/h"})), QStringLiteral("/h"));
    EXPECT_EQ(HomeArgument(Args({"tavorin", "--home=/h"})), QStringLiteral("/h"));
    // A later --home overrides an earlier one, even across the two spellings: /b wins over /a.
    EXPECT_EQ(HomeArgument(Args({"tavorin", "--home=/a", "--home", "/b"})), QStringLiteral("/b"));
    // A longer option that merely shares the prefix is no match, so its value is not taken either.
    EXPECT_EQ(HomeArgument(Args({"tavorin", "--homely", "/h"})), std::nullopt);
    EXPECT_EQ(HomeArgument(Args({"tavorin"})), std::nullopt);
    // A missing or empty value is an error and not nullopt, so it cannot silently fall through to
    // another directory.
    EXPECT_THROW(HomeArgument(Args({"tavorin", "--home"})), base::Error);
    EXPECT_THROW(HomeArgument(Args({"tavorin", "--home="})), base::Error);
}

TEST(AppDir, ChoosesHomeThenWritableExeDirThenXdgData)
{
    // A given home wins even over a writable executable directory, which in turn wins over XDG. A
    // relative XDG value such as rel/data counts as unset and leads to /home/u/.local/share, and
    // an empty exeDir is passed over even when writable is true.
    const struct {
        std::optional<std::string> homeArg;
        std::string exeDir;
        bool writable;
        std::string xdg;
        std::string chosen;
    } cases[] = {
        {"/h", "/opt/t", true, "/x", "/h/"},
        {"/h/", "/opt/t", false, "", "/h/"},
        {std::nullopt, "/opt/t", true, "/x", "/opt/t/"},
        {std::nullopt, "/", true, "/x", "/"},
        {std::nullopt, "/usr/bin", false, "/x/data", "/x/data/Tavorin/"},
        {std::nullopt, "/usr/bin", false, "/x/data/", "/x/data/Tavorin/"},
        {std::nullopt, "/usr/bin", false, "", "/home/u/.local/share/Tavorin/"},
        {std::nullopt, "/usr/bin", false, "rel/data", "/home/u/.local/share/Tavorin/"},
        {std::nullopt, "", true, "", "/home/u/.local/share/Tavorin/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::ChooseAppDir(c.homeArg, c.exeDir, c.writable, c.xdg, "/home/u"), c.chosen)
            << c.exeDir << " " << c.xdg;
    }
}

TEST(AppDir, HomeIsCreatedWithParentsAndMadeAbsolute)
{
    testing::TempDir tmp;
    const std::string wanted = tmp / "a/b/ホーム";  // made by its UTF-8 name on every system
    EXPECT_EQ(ResolveAppDir(Args({"tavorin", "--home", wanted.c_str()})),
              testing::Slashed(wanted + "/"));
    EXPECT_TRUE(base::DirectoryExists(wanted));

    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromUtf8(tmp.Dir().c_str())));
    const std::string relative = ResolveAppDir(Args({"tavorin", "--home=rel"}));
    // The current directory belongs to the whole process, so it is put back before the results are
    // checked.
    QDir::setCurrent(before);
    EXPECT_EQ(relative, testing::Slashed(tmp / "rel/"));
    EXPECT_TRUE(base::DirectoryExists(tmp / "rel"));
}

TEST(AppDir, HomeThatIsAFileIsReported)
{
    testing::TempDir tmp;
    const std::string file = tmp / "plain";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ResolveAppDir meets it.
    std::ofstream(file) << "x";
    EXPECT_THROW(ResolveAppDir(Args({"tavorin", "--home", file.c_str()})), base::Error);
}

TEST(AppDir, HomeWhoseBytesAreNotUtf8IsRefused)
{
    // Invalid bytes appear in the message as \xNN while valid characters stay readable: in 8D EC
    // 95 69 the last byte is a plain i, and after FF the complete sequence E4 BD 9C is kept. A
    // real U+FFFD passes, so the check must look at the bytes and not for replacement characters.
    const struct {
        std::vector<std::string> args;
        const char* refused;  // the message's tail, or nullptr when accepted
    } cases[] = {
        {{"tavorin", "--home", "/tmp/\xe4\xbd\x9c\xe5\x93\x81"}, nullptr},          // 作品
        {{"tavorin", "--home", "/tmp/\xef\xbf\xbd"}, nullptr},                      // a real U+FFFD
        {{"tavorin", "scan", "bad\xff.txt"}, nullptr},                              // not a home
        {{"tavorin", "--home", "/tmp/\x8d\xec\x95\x69"}, "/tmp/\\x8D\\xEC\\x95i"},  // Shift_JIS
        {{"tavorin", "--home=/tmp/a\xff\xe4\xbd\x9c"}, "/tmp/a\\xFF\xe4\xbd\x9c"},
        {{"tavorin", "--home", "/ok", "--home", "/\xed\xa0\x80"}, "/\\xED\\xA0\\x80"},
    };
    for (const auto& c : cases) {
        if (!c.refused) {
            EXPECT_NO_THROW(RefuseUnreadableHome(c.args)) << c.args.back();
            continue;
        }
        try {
            RefuseUnreadableHome(c.args);
            // Reached only when nothing was thrown; it records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << "accepted " << c.args.back();
        } catch (const base::Error& e) {
            const std::string what = e.what();
            EXPECT_TRUE(what.starts_with("--home のフォルダ名を読めません")) << what;
            EXPECT_TRUE(what.ends_with(std::string(": ") + c.refused)) << what;
        }
    }
}

// Here ResolveAppDir has to find out by itself whether the directory is writable, which the
// ChooseAppDir table passes in as a flag.
TEST(AppDir, WithoutHomeAWritableExecutableDirectoryIsUsed)
{
    // The test executable sits in the build tree, which is writable.
    const std::string exeDir = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_EQ(ResolveAppDir(Args({"tavorin"})), exeDir + "/");
}

}  // namespace
}  // namespace tavorin::platform
