// Taking the clipboard text into a capture file.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPushButton>
#include <QRegularExpression>

#include "base/FileSystem.h"
#include "platform/Clipboard.h"
#include "support/WindowDriver.h"

using tavorin::testing::FormFixture;
using tavorin::testing::ReadBytes;
using tavorin::testing::WriteBytes;

using tavorin::testing::WindowDriver;
using Capture = tavorin::testing::WindowTest;

namespace {

// Lower case in the first half and upper case in the second, so a change of letter case on the way
// would show in the comparisons.
const std::string kHash = "0123456789abcdef0123456789ABCDEF";

// Names of the plain files in TEMP; directories are skipped.
std::vector<std::string> TempFiles(const FormFixture& f)
{
    std::vector<std::string> names;
    for (const tavorin::base::DirEntry& e : tavorin::base::ListDirectory(f.home.Path("TEMP")))
        if (!e.isDirectory) names.push_back(e.name);
    return names;
}

}  // namespace

TEST_F(Capture, LinesAreWrittenWithCrLf)
{
    struct Case {
        std::string text;
        std::string file;
        int lines;
    };
    // CR LF, a lone CR and a lone LF each end one line, and a last line without an end gets one.
    // So "a\rb\r\n\nc" gives a, b, an empty line and c, 4 in all, while "a\r\n" stays 1. The text
    // stops at a NUL; the explicit length 7 is what carries the bytes behind it into the string.
    const Case cases[] = {
        {"a\nb", "a\r\nb\r\n", 2},
        {"a\r\n", "a\r\n", 1},
        {"\r\n\r\n", "\r\n\r\n", 2},
        {"a\rb\r\n\nc", "a\r\nb\r\n\r\nc\r\n", 4},
        {std::string("a\nb\0c\nd", 7), "a\r\nb\r\n", 2},
        {" x \t", " x \t\r\n", 1},
    };
    Start();
    for (const Case& c : cases) {
        // No capture has -1 lines, so a count that was never set would be noticed.
        int count = -1;
        const std::string name = form.window().writeCapture(c.text, count);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(ReadBytes(form.tempDir() + name), c.file) << c.file;
        EXPECT_EQ(count, c.lines) << c.file;
    }
}

TEST_F(Capture, NameIsTheLocalTimeInFourteenDigits)
{
    Start();
    // The name holds whole seconds only. A capture taken at 05.900 is named 05 and would seem
    // older than the call; one second less, 04.900, lies before it.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    int count = 0;
    const QString name = QString::fromStdString(form.window().writeCapture("x", count));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\.TXT$")).match(name).hasMatch())
        << name.toStdString();
    // Read back as local time, the same as the two bounds.
    const QDateTime stamp = QDateTime::fromString(name.left(14), QStringLiteral("yyyyMMddHHmmss"));
    EXPECT_TRUE(stamp >= before && stamp <= after) << name.toStdString();
}

TEST_F(Capture, SecondCaptureInOneSecondTakesTheNextFreeName)
{
    Start();
    // The next few seconds are taken already, as by a quick series of captures.
    const QDateTime now = QDateTime::currentDateTime();
    // Four seconds from now on are occupied, so the capture collides even if the clock moves on a
    // little while the files are written.
    std::vector<std::string> taken;
    for (int s = 0; s < 4; ++s) {
        // addSecs on the full time carries over a minute or a day, where adding to the digits
        // would not.
        taken.push_back(now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() +
                        ".TXT");
        WriteBytes(form.tempDir() + taken.back(), "first");
    }
    int count = 0;
    const std::string name = form.window().writeCapture("second", count);
    EXPECT_EQ(std::find(taken.begin(), taken.end(), name), taken.end()) << name;
    // 14 digits and ".TXT" make 18: an evading name keeps the usual form instead of gaining a
    // suffix.
    EXPECT_EQ(name.size(), 18u);
    EXPECT_EQ(ReadBytes(form.tempDir() + name), "second\r\n");
    // The files already there must keep their bytes; a capture never overwrites another.
    for (const std::string& t : taken) EXPECT_EQ(ReadBytes(form.tempDir() + t), "first") << t;
}

TEST_F(Capture, NoTextWritesNothing)
{
    Start();
    int count = -1;
    EXPECT_EQ(form.window().writeCapture("", count), "");
    EXPECT_EQ(count, 0);
    // The length 4 keeps the letters behind the NUL in the string; as the text ends at the NUL, it
    // counts as empty.
    EXPECT_EQ(form.window().writeCapture(std::string("\0abc", 4), count), "");

    tavorin::platform::ClearClipboard();
    form.pressSearch();
    // Covers the two direct calls above as well as the button: none of them left a file.
    EXPECT_TRUE(TempFiles(f).empty());
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
    EXPECT_TRUE(form.resultLines().empty());
}

// 検索 that finds nothing says why, with the captions at 0件 for a text
// without hashes, and one that finds lines counts them; none is a message box.
TEST_F(Capture, SearchSaysInTheStatusBarWhatItFound)
{
    Start();
    // The last text has the same hash on both lines and still counts as 2, so lines are counted,
    // not distinct hashes.
    const struct {
        QString clipboard;
        const char* status;
    } cases[] = {
        {QString(), "クリップボードにテキストがありません"},
        {QStringLiteral("just words, no hash"), "ハッシュ行がありません"},
        {QString::fromStdString("a.avi 1 " + kHash + "\nb.avi 2 " + kHash + "\n"),
         "2件を読み込みました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Removes the hits of the case before.
        form.press("clearButton");
        form.search(c.clipboard);
        EXPECT_EQ(form.statusLine(), c.status);
        EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
    }
    // The loop ended with two hits on screen, so the captions are checked after a fresh search
    // that finds nothing.
    form.press("clearButton");
    form.search(QStringLiteral("just words, no hash"));
    EXPECT_EQ(form.tabCaption(form.winnyPage()), "検索結果  0件");
    EXPECT_EQ(form.tabCaption(form.sharePage()), "Share？ 0件");
}

TEST_F(Capture, CaptureThatCannotBeWrittenIsReported)
{
    Start();
    // Done after the start, with a plain file put in the directory's place so that it cannot
    // simply be made again.
    ASSERT_TRUE(tavorin::base::RemoveDirectoryNoThrow(f.home.Path("TEMP")));
    WriteBytes(f.home.Path("TEMP"), "a file where the directory was");
    f.Search(QString::fromStdString("x.avi 1 " + kHash));
    // ASSERT, because front() below needs a message to exist.
    ASSERT_EQ(f.dialogs.script.Messages().size(), 1);
    EXPECT_TRUE(f.dialogs.script.Messages().front().contains(QStringLiteral("TEMP")));
    EXPECT_TRUE(form.resultLines().empty());
}

// Through the button: the capture with a hash stays in TEMP, byte for byte,
// and its result line names it; text CP932 cannot hold became "?".
TEST_F(Capture, SearchButtonKeepsTheCaptureOfAHit)
{
    Start();
    f.Search(QString::fromUtf8("한국.avi 123 ") + QString::fromStdString(kHash) +
             QStringLiteral("\nafter"));
    const std::vector<std::string> files = TempFiles(f);
    ASSERT_EQ(files.size(), 1u);
    // The two Korean syllables have no CP932 code and become one "?" each. The line without a hash
    // is kept too, and gets the CR LF it lacked.
    EXPECT_EQ(ReadBytes(form.tempDir() + files[0]), "??.avi 123 " + kHash + "\r\nafter\r\n");
    ASSERT_EQ(form.resultLines().size(), 1u);
    // The post number is 000 as no post header comes before the line, and the empty field before
    // the size is the missing trip.
    EXPECT_EQ(form.resultLines()[0], "000,,??.avi,,123," + kHash + "," + files[0] + ",1");
}
