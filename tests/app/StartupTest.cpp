// Start-up and close of the main window in a temporary home.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>

#include "base/FileSystem.h"
#include "base/ProfileFile.h"
#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "support/WindowDriver.h"

using tavorin::testing::FormFixture;
using tavorin::testing::ReadBytes;
using tavorin::testing::WriteBytes;

using tavorin::testing::WindowDriver;
using Startup = tavorin::testing::WindowTest;

namespace {

// Starts the main window on a temporary home, closes it and compares what lies on disk with what
// the widgets and the scripted message boxes showed. Files a test wants loaded must be in place
// before the start, and saved values are read after the close. Ini and ReadBytes fetch the stored
// state, Items the contents of a combo box. The keys listed here are those the first start must
// have written by the time it has closed.
const char* const kAllKeys[][2] = {
    {"Main", "DFileName"},     {"Main", "ResName"},      {"Window", "GridWidth0"},
    {"Window", "GridWidth1"},  {"Window", "GridWidth2"}, {"Window", "GridWidth3"},
    {"Window", "GridWidth4"},  {"Window", "GridWidth5"}, {"Window", "ResHeight"},
    {"Window", "WindowState"}, {"Color", "Irowake"},     {"Color", "NetuZoWord"},
    {"Click", "DClick"},       {"Click", "RClick"},      {"Trip", "FTrip0"},
    {"Trip", "FTrip1"},        {"Trip", "FTrip2"},       {"Trip", "FTrip3"},
    {"Trip", "FTrip4"},        {"Trip", "FTrip5"},       {"Trip", "FTrip6"},
    {"Trip", "FTrip7"},        {"Trip", "FTrip8"},       {"Trip", "FTrip9"}};

// Opens the settings file anew on each call, so the answer is what is on disk at that moment. The
// default "<absent>" tells a missing key from one stored with an empty value.
std::string Ini(const FormFixture& f, const char* section, const char* key)
{
    return tavorin::base::ProfileFile(f.home.Path("Tavorin.INI"))
        .ReadString(section, key, "<absent>");
}

// Keeps the order and the empty entries, since the history tests compare both.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

}  // namespace

TEST_F(Startup, FirstStartInAnEmptyHome)
{
    StartAsIs();

    EXPECT_TRUE(tavorin::base::DirectoryExists(f.home.Path("TEMP")));
    // Checked before the close, while the file is still a skeleton: five section headers and not
    // one key. The keys arrive when the window closes.
    EXPECT_EQ(ReadBytes(f.home.Path("Tavorin.INI")),
              "[Main]\r\n\r\n[Click]\r\n\r\n[Color]\r\n\r\n[Trip]\r\n\r\n[Window]\r\n");
    ASSERT_FALSE(f.dialogs.script.Messages().isEmpty());
    EXPECT_EQ(f.dialogs.script.Messages().front(),
              QString::fromUtf8("WinnyのDownload.txtの指定をして下さい\r\n\r\n"
                                "-以前からのバージョンをお使い方へ-\r\n"
                                "このTavorinVer4はVer3以前と互換性がないので注意して下さい。\r\n"
                                "詳しくはメニューの[ヘルプ]→[使い方]を見て下さい。"));
    // The first index is the column and the second the row, with row 0 as the header. Cells hold
    // CP932 bytes, so the expected UTF-8 text is converted before comparing.
    EXPECT_EQ(form.winnyGrid()->Cell(0, 0), tavorin::platform::Cp932FromUtf8("ﾚｽ№"));
    EXPECT_EQ(form.winnyGrid()->Cell(5, 0), tavorin::platform::Cp932FromUtf8("ハッシュ"));
    EXPECT_EQ(form.shareGrid()->Cell(1, 0), "");
    EXPECT_EQ(form.shareGrid()->Cell(2, 0), tavorin::platform::Cp932FromUtf8("ファイル名"));
    EXPECT_EQ(form.winnyGrid()->RowCount(), 2);

    f.Close();
    // The histories are written even when there is nothing to remember, which leaves empty files.
    // Existence is checked apart from the content, as both matter.
    for (const char* file : {"Search.TXT", "Toami1.TXT", "Toami2.TXT"}) {
        EXPECT_TRUE(tavorin::base::FileExists(f.home.Path(file))) << file;
        EXPECT_EQ(ReadBytes(f.home.Path(file)), "") << file;
    }
    for (const auto& [section, key] : kAllKeys)
        EXPECT_NE(Ini(f, section, key), "<absent>") << section << "/" << key;
    EXPECT_EQ(Ini(f, "Main", "ResName"), tavorin::settings::Settings::kDefaultResName);
    // The loop above has shown the key to be present, so this means stored as empty, not missing.
    EXPECT_EQ(Ini(f, "Main", "DFileName"), "");
}

TEST_F(Startup, NoMessageWhenTheDownloadListExists)
{
    f.home.PrepareDownloadList();
    f.Start();
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
}

TEST_F(Startup, PurgesFilesInTempAndKeepsItsDirectories)
{
    f.home.PrepareDownloadList();
    ASSERT_TRUE(tavorin::base::CreateDirectories(f.home.Path("TEMP/set/deeper")));
    for (const char* file : {"TEMP/20060305070809.TXT", "TEMP/set/List.TXT", "TEMP/set/deeper/x"})
        WriteBytes(f.home.Path(file), "old");
    f.Start();
    // One file at each depth must go, while the innermost directory stays, and with it its
    // parents.
    for (const char* file : {"TEMP/20060305070809.TXT", "TEMP/set/List.TXT", "TEMP/set/deeper/x"})
        EXPECT_FALSE(tavorin::base::FileExists(f.home.Path(file))) << file;
    EXPECT_TRUE(tavorin::base::DirectoryExists(f.home.Path("TEMP/set/deeper")));
}

TEST_F(Startup, HistoriesComeBackInOrderWithEmptyLines)
{
    f.home.PrepareDownloadList();
    // CP932 for 作品 on the first line; a lone LF and a lone CR end lines too.
    WriteBytes(f.home.Path("Search.TXT"), "\x8d\xec\x95\x69\r\n\r\nabc\nlast\r");
    WriteBytes(f.home.Path("Toami1.TXT"), "one\r\n");
    StartAsIs();
    // Text that is only typed must not become an entry: it appears neither in the list checked
    // next nor in the file written at close.
    form.setKeyword(QStringLiteral("typed"));

    const QStringList expected = {QString::fromUtf8("作品"), QString(), QStringLiteral("abc"),
                                  QStringLiteral("last")};
    EXPECT_EQ(Items(form.keywordBox()), expected);
    EXPECT_EQ(Items(form.find<QComboBox>("netTitleBox")), QStringList{QStringLiteral("one")});
    EXPECT_EQ(form.find<QComboBox>("netTitleBox")->currentText(), QString())
        << "loading leaves the edit text";
    EXPECT_EQ(form.find<QComboBox>("netTripBox")->count(), 0);

    f.Close();
    // Saving ends each entry with CR LF, so the lone LF after abc and the lone CR after last are
    // both normalised. The second, empty line survives, and the final line end adds no fifth
    // entry.
    EXPECT_EQ(ReadBytes(f.home.Path("Search.TXT")), "\x8d\xec\x95\x69\r\n\r\nabc\r\nlast\r\n");
    EXPECT_EQ(ReadBytes(f.home.Path("Toami1.TXT")), "one\r\n");
}

TEST_F(Startup, WindowStateAndPaneHeightRoundTrip)
{
    struct Case {
        const char* stored;
        bool maximize;
        bool opensMaximized;
        const char* storedAfter;
    };
    const Case cases[] = {
        {"1", false, true, "0"},   // opened maximized, restored by the user, closed normal
        {"0", true, false, "1"},   // maximized by the user
        {"2", false, false, "0"},  // any other value opens normal
        {"abc", false, false, "0"},
    };
    for (const Case& c : cases) {
        FormFixture f;  // a home of its own each time
        // The path returned here goes into the settings file as DFileName, so that the start finds
        // a download list.
        const std::string list = f.home.PrepareDownloadList();
        WriteBytes(f.home.Path("Tavorin.INI"),
                   "[Main]\r\nDFileName=" + list +
                       "\r\n[Window]\r\nResHeight=123\r\nWindowState=" + c.stored + "\r\n");
        f.Start();
        // This f and this form hide the fixture's members of the same names. Calling the fixture's
        // own Start() here would act on the other home.
        WindowDriver form(f);
        EXPECT_EQ(form.window().isMaximized(), c.opensMaximized) << c.stored;
        EXPECT_EQ(form.find<QFrame>("postPanel")->height(), 123) << c.stored;
        // The state is changed before the close because that is when it is stored. A file with "1"
        // opens maximized, is restored and ends as "0"; "abc" opens normal and is also replaced by
        // "0".
        if (c.maximize) form.window().showMaximized();
        if (c.opensMaximized) form.window().showNormal();
        f.Close();
        EXPECT_EQ(Ini(f, "Window", "WindowState"), c.storedAfter) << c.stored;
        EXPECT_EQ(Ini(f, "Window", "ResHeight"), "123") << c.stored;
    }
}

TEST_F(Startup, HiddenPaneKeepsItsHeightAtClose)
{
    const std::string list = f.home.PrepareDownloadList();
    WriteBytes(f.home.Path("Tavorin.INI"),
               "[Main]\r\nDFileName=" + list + "\r\n[Window]\r\nResHeight=0\r\n");
    StartAsIs();
    // Zero is a valid stored height: it is neither replaced by a default on opening nor lost on
    // closing.
    EXPECT_EQ(form.find<QFrame>("postPanel")->height(), 0);
    f.Close();
    EXPECT_EQ(Ini(f, "Window", "ResHeight"), "0");

    FormFixture g;
    g.home.PrepareDownloadList();
    g.Start();
    WindowDriver second(g);
    // Taken before the pane is hidden, because the close has to store this height and not zero.
    const int height = second.find<QFrame>("postPanel")->height();
    second.find<QFrame>("postPanel")->hide();
    g.Close();
    EXPECT_EQ(Ini(g, "Window", "ResHeight"), std::to_string(height));
}

TEST_F(Startup, EveryWayOfClosingSavesTheSame)
{
    // Two buttons, the menu action and the window's own close must all reach the same saving code.
    // The index in way names the failing one in the messages.
    const std::function<void(WindowDriver&)> ways[] = {
        [](WindowDriver& form) { form.press("closeButton"); },
        [](WindowDriver& form) { form.press("netCloseButton"); },
        [](WindowDriver& form) { form.trigger("actQuit"); },
        [](WindowDriver& form) { form.window().close(); },
    };
    int way = 0;
    for (const auto& closeIt : ways) {
        FormFixture f;  // a home of its own each time
        f.home.PrepareDownloadList();
        f.Start();
        WindowDriver form(f);
        // Added after the start, so finding it in Search.TXT proves that this close did the
        // saving.
        form.keywordBox()->addItem(QStringLiteral("word"));
        closeIt(form);
        EXPECT_FALSE(form.window().isVisible()) << way;
        EXPECT_EQ(ReadBytes(f.home.Path("Search.TXT")), "word\r\n") << way;
        EXPECT_NE(Ini(f, "Window", "WindowState"), "<absent>") << way;
        ++way;
    }
}

// Permissions cannot make a file unreadable for root, who runs CI; a link to
// /proc/self/mem can: it is a regular file whose first bytes fail with EIO.
TEST_F(Startup, UnreadableHistoryIsReportedAndNotOverwritten)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has neither /proc/self/mem nor links Wine can make";
#else
    f.home.PrepareDownloadList();
    const std::string history = f.home.Path("Toami1.TXT");
    // The link must exist before the start, since that is when the histories are read.
    ASSERT_EQ(::symlink("/proc/self/mem", history.c_str()), 0);

    StartAsIs();
    ASSERT_EQ(f.dialogs.script.Messages().size(), 1);
    EXPECT_TRUE(f.dialogs.script.Messages().front().contains(QStringLiteral("Toami1.TXT")));
    // Gives the close something new to write, so that an untouched file means it was deliberately
    // left alone.
    form.find<QComboBox>("netTitleBox")->addItem(QStringLiteral("new"));
    f.Close();
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and could not show whether a plain file
    // had taken its place.
    ASSERT_EQ(::lstat(history.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the unreadable history was replaced";
    EXPECT_EQ(f.dialogs.script.Messages().size(), 1) << "nothing more to say at close";
    EXPECT_TRUE(tavorin::base::FileExists(f.home.Path("Search.TXT")));
#endif
}

TEST_F(Startup, HistoryThatCannotBeWrittenStillSavesTheSettings)
{
    f.home.PrepareDownloadList();
    f.Start();
    // A directory where the history goes cannot be replaced by a file.
    ASSERT_TRUE(tavorin::base::CreateDirectories(f.home.Path("Search.TXT")));
    // With something inside, the directory cannot be taken away by a simple rmdir either.
    ASSERT_TRUE(tavorin::base::CreateDirectories(f.home.Path("Search.TXT/inside")));
    f.Close();
    EXPECT_FALSE(f.dialogs.script.Messages().isEmpty());
    // One failed history must not stop the other one or the settings from being saved.
    EXPECT_TRUE(tavorin::base::FileExists(f.home.Path("Toami2.TXT")));
    EXPECT_NE(Ini(f, "Window", "WindowState"), "<absent>");
}

TEST_F(Startup, SettingsThatCannotBeCreatedGiveDefaultsAndAMessage)
{
    // A directory in the place of the settings file: no skeleton can be written.
    ASSERT_TRUE(tavorin::base::CreateDirectories(f.home.Path("Tavorin.INI")));
    StartAsIs();
    // An assertion, because the next lines dereference the pointer.
    ASSERT_NE(form.settings.get(), nullptr);
    EXPECT_EQ(form.settings->postHeaderRule, tavorin::settings::Settings::kDefaultResName);
    EXPECT_EQ(form.settings->gridWidth(5), 220);
    const QStringList messages = f.dialogs.script.Messages();
    // Both messages are indexed below, so their number is asserted first. Their order counts: the
    // settings file is reported before the missing download list.
    ASSERT_GE(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Tavorin.INI")));
    EXPECT_TRUE(messages[1].startsWith(QString::fromUtf8("WinnyのDownload.txt")));
    EXPECT_TRUE(form.resultLines().empty());
}
