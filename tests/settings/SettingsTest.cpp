/*
 * Checks what the settings store reads from Tavorin.INI and what it writes back, each test in a
 * temporary home of its own. A test lets the constructor write a skeleton or puts its own bytes
 * there first, changes fields in memory, saves, and then looks at the raw bytes or at another
 * store built over the same directory. Stores share nothing here but the file, so a value seen in
 * the second one has been on disk. Text is held as CP932 bytes, which is why expected strings use
 * escapes and sizes count bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/Error.h"
#include "base/ProfileFile.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace {

using tavorin::testing::ReadBytes;
using tavorin::testing::TempDir;
using tavorin::testing::WriteBytes;

// A blank line stands between sections and none after the last. Save later fills the keys in under
// these headers, so this order decides the layout of a file that began as a skeleton.
const std::string kSkeletonBytes =
    "[Main]\r\n\r\n[Click]\r\n\r\n[Color]\r\n\r\n[Trip]\r\n\r\n[Window]\r\n";

TEST(Settings, FirstStartWritesSkeletonAndTakesDefaults)
{
    TempDir home;
    tavorin::settings::Settings ini(home.Dir());
    EXPECT_EQ(ReadBytes(home / "Tavorin.INI"), kSkeletonBytes);
    // Headers with their line ends and blank lines: 10 + 11 + 11 + 10 + 10 bytes.
    EXPECT_EQ(kSkeletonBytes.size(), 52u);

    EXPECT_EQ(ini.downloadListPath, "");
    EXPECT_EQ(ini.postHeaderRule,
              "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID");  // 名前 投稿日 ID
    // Two bytes for each Japanese character: 4 + 1 + 6 + 1 + 2.
    EXPECT_EQ(ini.postHeaderRule.size(), 14u);
    // Nine words of 40 bytes together, with eight single-byte spaces between them.
    EXPECT_EQ(ini.warningWords.size(), 48u);
    EXPECT_EQ(ini.warningWords.substr(0, 5), "\x9d\x73\x91\xa2 ");  // 捏造, half-width space
    // The two bytes are the full-width space in CP932; the default words are parted by half-width
    // ones only.
    EXPECT_EQ(ini.warningWords.find("\x81\x40"), std::string::npos);
    EXPECT_EQ((std::vector<int>{ini.gridWidth(0), ini.gridWidth(1), ini.gridWidth(2),
                                ini.gridWidth(3), ini.gridWidth(4), ini.gridWidth(5)}),
              (std::vector<int>{34, 100, 0, 89, 78, 220}));
    EXPECT_EQ(ini.postPaneHeight, 200);
    EXPECT_FALSE(ini.windowState);
    EXPECT_TRUE(ini.colouring);
    EXPECT_EQ(ini.doubleClickAction, 0);
    EXPECT_EQ(ini.rightClickAction, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ini.trip(i), "") << i;
}

// Keys go below their own header and before the blank line that ends the section. At default
// values no [Extension] section is written, so the text compared here is the complete file.
TEST(Settings, SaveOfFreshFileWritesAllKeysInOrder)
{
    TempDir home;
    tavorin::settings::Settings ini(home.Dir());
    ini.save();
    std::string trips;
    for (int i = 0; i < 10; ++i) trips += "FTrip" + std::to_string(i) + "=\r\n";
    EXPECT_EQ(ReadBytes(home / "Tavorin.INI"),
              "[Main]\r\nDFileName=\r\nResName=" + tavorin::settings::Settings::kDefaultResName +
                  "\r\n\r\n[Click]\r\nDClick=0\r\nRClick=0\r\n\r\n[Color]\r\nIrowake=1\r\n"
                  "NetuZoWord=" +
                  tavorin::settings::Settings::kDefaultNetuZoWord + "\r\n\r\n[Trip]\r\n" + trips +
                  "\r\n[Window]\r\nGridWidth0=34\r\nGridWidth1=100\r\nGridWidth2=0\r\n"
                  "GridWidth3=89\r\nGridWidth4=78\r\nGridWidth5=220\r\nResHeight=200\r\n"
                  "WindowState=0\r\n");
}

TEST(Settings, SaveThenLoadRoundTripsEveryKey)
{
    TempDir home;
    {
        tavorin::settings::Settings ini(home.Dir());
        ini.downloadListPath = "/home/u/Winny/Download.txt";
        // An empty value must be written as a key with nothing after it, or the next load would
        // take it for missing and bring the default back.
        ini.postHeaderRule = "";
        ini.warningWords = " \x8b\x55 ";  // blanks at the edges survive
        // Gives -10 to -15: a different number for each column, so that two swapped keys would
        // show, and negative ones, which must pass unchanged.
        for (int i = 0; i < 6; ++i) ini.gridWidth(i) = -10 - i;
        ini.postPaneHeight = 123;
        ini.windowState = true;
        ini.colouring = false;
        ini.doubleClickAction = 2;
        ini.rightClickAction = 3;
        for (int i = 0; i < 10; ++i)
            ini.trip(i) =
                "\x81\x9f"
                "trip" +
                std::to_string(i) + " c";
        ini.save();
    }
    tavorin::settings::Settings back(home.Dir());
    EXPECT_EQ(back.downloadListPath, "/home/u/Winny/Download.txt");
    EXPECT_EQ(back.postHeaderRule, "");  // present and empty: not the default
    EXPECT_EQ(back.warningWords, " \x8b\x55 ");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back.gridWidth(i), -10 - i);
    EXPECT_EQ(back.postPaneHeight, 123);
    EXPECT_TRUE(back.windowState);
    EXPECT_FALSE(back.colouring);
    EXPECT_EQ(back.doubleClickAction, 2);
    EXPECT_EQ(back.rightClickAction, 3);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(back.trip(i),
                  "\x81\x9f"
                  "trip" +
                      std::to_string(i) + " c");
    }
}

TEST(Settings, SavedTwiceOverItself)
{
    // Each close saves over the file the last close wrote: the second
    // replace must take the place of the first, leaving nothing beside it.
    TempDir home;
    tavorin::settings::Settings ini(home.Dir());
    ini.postPaneHeight = 111;
    ini.save();
    const std::string first = ReadBytes(home / "Tavorin.INI");
    ini.postPaneHeight = 222;
    ini.downloadListPath = "C:\\Winny\\download.txt";
    ini.save();
    const std::string second = ReadBytes(home / "Tavorin.INI");
    EXPECT_NE(first, second);
    // 111 and 222 are equally long and the path was empty before, so the file may grow by the
    // length of the path and nothing else. A key written twice would break this.
    EXPECT_EQ(second.size(), first.size() + std::string("C:\\Winny\\download.txt").size());
    tavorin::settings::Settings back(home.Dir());
    EXPECT_EQ(back.postPaneHeight, 222);
    EXPECT_EQ(back.downloadListPath, "C:\\Winny\\download.txt");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tavorin::testing::FsPath(home.Dir())))
        names.push_back(tavorin::testing::Utf8(e.path().filename()));
    // Comparing the whole listing shows that no temporary file of either save is left.
    EXPECT_EQ(names, std::vector<std::string>{"Tavorin.INI"});
}

TEST(Settings, HandEditedValues)
{
    TempDir home;
    // Section and key names match in any case. 0x20 and $20 are both hexadecimal for 32, and a
    // blank before a number is skipped. A value that is no whole number, such as abc or 12abc,
    // counts as absent and gives the default.
    WriteBytes(home / "Tavorin.INI",
               "[window]\r\nwindowstate=abc\r\ngridwidth1=0x20\r\nGridWidth0=$20\r\n"
               "GridWidth3= 32\r\nGridWidth4=-5\r\nGridWidth5=99999999999\r\nResHeight=12abc\r\n"
               "[MAIN]\r\nresname=\r\n[Trip]\r\nFTrip0=" +
                   std::string(3000, 't') + "\r\n");
    tavorin::settings::Settings ini(home.Dir());
    EXPECT_FALSE(ini.windowState);
    EXPECT_EQ(ini.gridWidth(1), 32);
    EXPECT_EQ(ini.gridWidth(0), 32);
    EXPECT_EQ(ini.gridWidth(3), 32);
    EXPECT_EQ(ini.gridWidth(4), -5);
    // 99999999999 does not fit a 32-bit integer; the default is taken, not a cut or wrapped
    // number.
    EXPECT_EQ(ini.gridWidth(5), 220);
    EXPECT_EQ(ini.postPaneHeight, 200);
    // The key is present but empty, so the default header rule does not apply.
    EXPECT_EQ(ini.postHeaderRule, "");
    // A string is cut to its first 2047 bytes on reading; the 3000 in the file are not an error.
    EXPECT_EQ(ini.trip0, std::string(2047, 't'));
}

TEST(Settings, LoadLeavesExistingFileAsItIs)
{
    TempDir home;
    // Bare line feeds, a comment and four absent sections: loading must read this without
    // converting the line ends or adding what is missing.
    const std::string bytes = "; mine\n[Main]\nDFileName=x\n";
    WriteBytes(home / "Tavorin.INI", bytes);
    tavorin::settings::Settings ini(home.Dir());
    EXPECT_EQ(ini.downloadListPath, "x");
    EXPECT_EQ(ReadBytes(home / "Tavorin.INI"), bytes);
}

TEST(Settings, SaveKeepsLinesItDoesNotOwn)
{
    TempDir home;
    WriteBytes(home / "Tavorin.INI",
               "; mine\r\n[Main]\r\nDFileName=x\r\nOther=1\r\n\r\n[Extra]\r\nk=v\r\n");
    tavorin::settings::Settings ini(home.Dir());
    ini.save();
    const std::string saved = ReadBytes(home / "Tavorin.INI");
    // rfind from position 0 can match only at the start, so this is a prefix test. The missing
    // ResName is put after the section's last key, Other=1, and before the blank line.
    EXPECT_EQ(saved.rfind("; mine\r\n[Main]\r\nDFileName=x\r\nOther=1\r\nResName=", 0), 0u)
        << saved;
    // A section the file lacks is added at its end after a blank line, leaving the foreign section
    // above as it was.
    EXPECT_NE(saved.find("\r\n\r\n[Extra]\r\nk=v\r\n\r\n[Window]\r\n"), std::string::npos) << saved;
}

TEST(Settings, SaveRecreatesDeletedFileInWritingOrder)
{
    TempDir home;
    tavorin::settings::Settings ini(home.Dir());
    // Takes away the skeleton the constructor wrote, and its section order with it. Save then has
    // to make each section when it first writes a key there, which puts [Window] second instead of
    // last.
    ASSERT_TRUE(std::filesystem::remove(tavorin::testing::FsPath(home / "Tavorin.INI")));
    ini.save();
    const std::string saved = ReadBytes(home / "Tavorin.INI");
    std::vector<std::size_t> at;
    for (const char* s : {"[Main]", "[Window]", "[Color]", "[Click]", "[Trip]"})
        at.push_back(saved.find(s));
    // A section not found gives npos, the largest value, which still sorts well at the end. Only
    // together with the check of the last position does this prove that all five are there.
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << saved;
    EXPECT_NE(at.back(), std::string::npos);
    tavorin::settings::Settings back(home.Dir());
    EXPECT_EQ(back.gridWidth(5), 220);
}

TEST(Settings, ExtensionSectionAppearsOnlyOnceUsedAndRoundTrips)
{
    TempDir home;
    std::string classic;
    {
        tavorin::settings::Settings ini(home.Dir());
        ini.save();
        // With all extension values at their defaults the section is left out. These bytes then
        // serve as the expected beginning of the next save.
        classic = ReadBytes(home / "Tavorin.INI");
        EXPECT_EQ(classic.find("[Extension]"), std::string::npos);
        ini.warnSummary = true;
        ini.hashMemory = true;
        ini.noteWidth = 0;
        ini.save();
    }
    const std::string saved = ReadBytes(home / "Tavorin.INI");
    // The classic keys keep their sections and order; the new section follows.
    EXPECT_EQ(saved.rfind(classic, 0), 0u) << saved;
    // Once one value differs from its default, all keys of the section are written, including the
    // switches that are still off.
    EXPECT_EQ(saved.substr(classic.size()),
              "\r\n[Extension]\r\nWarnSummary=1\r\nWideAnchors=0\r\nLiveFilter=0\r\n"
              "ClipboardWatch=0\r\nHashMemory=1\r\nKeepSortAfterFilter=0\r\nRegexFilter=0\r\n"
              "KeepWindowPlace=0\r\n"
              "NoteWidth=0\r\n");
    {
        tavorin::settings::Settings back(home.Dir());
        EXPECT_TRUE(back.warnSummary);
        EXPECT_FALSE(back.wideAnchors);
        EXPECT_TRUE(back.hashMemory);
        EXPECT_EQ(back.noteWidth, 0);
        // Turned off again, the section stays and says so.
        back.warnSummary = back.hashMemory = false;
        // All values are at their defaults again, but a section already in the file is kept and
        // rewritten. Left alone, it would still hold the old 1 and turn the switch on at the next
        // load.
        back.noteWidth = tavorin::settings::Settings::kDefaultNoteWidth;
        back.save();
    }
    tavorin::settings::Settings again(home.Dir());
    EXPECT_TRUE(again.extensionAtDefaults());
    EXPECT_NE(ReadBytes(home / "Tavorin.INI").find("[Extension]\r\nWarnSummary=0\r\n"),
              std::string::npos);
}

TEST(Settings, HandEditedExtensionValues)
{
    TempDir home;
    WriteBytes(home / "Tavorin.INI",
               "[extension]\r\nwarnsummary=5\r\nLiveFilter=0x1\r\nNoteWidth=abc\r\n");
    tavorin::settings::Settings ini(home.Dir());
    EXPECT_FALSE(ini.warnSummary);  // read by the integer rule; on only when 1
    EXPECT_TRUE(ini.liveFilter);
    EXPECT_EQ(ini.noteWidth, tavorin::settings::Settings::kDefaultNoteWidth);
    EXPECT_FALSE(ini.clipboardWatch);
    // A switch the program did not change keeps the number it held; one it
    // changed is written as 1 or 0.
    ini.clipboardWatch = true;
    ini.save();
    const tavorin::base::ProfileFile saved(home / "Tavorin.INI");
    EXPECT_EQ(saved.ReadString("Extension", "WarnSummary", ""), "5");
    // The file held 0x1; what is kept is the number, not its spelling.
    EXPECT_EQ(saved.ReadString("Extension", "LiveFilter", ""), "1");
    EXPECT_EQ(saved.ReadString("Extension", "ClipboardWatch", ""), "1");
    // The 5 had been read as off, so turning the switch on is a change, and now the held number
    // gives way to 1.
    ini.warnSummary = true;
    ini.save();
    EXPECT_EQ(
        tavorin::base::ProfileFile(home / "Tavorin.INI").ReadString("Extension", "WarnSummary", ""),
        "1");
}

TEST(Settings, UnwritableSkeletonThrows)
{
    TempDir home;
    // A directory in the place of the file can neither be read nor replaced by a skeleton, so the
    // constructor throws and no store comes into being.
    ASSERT_TRUE(tavorin::testing::MakeDir(home / "Tavorin.INI"));
    EXPECT_THROW(tavorin::settings::Settings ini(home.Dir()), tavorin::base::Error);
}

// The batch commands read the window's settings without ever writing them.
TEST(Settings, ReadOnlyReadsWhatLoadReadsAndNeverWrites)
{
    TempDir home;
    // The tag picks the constructor that does not write: a missing file gives the defaults in
    // memory, and no skeleton appears.
    const tavorin::settings::Settings missing(home.Dir(), tavorin::settings::Settings::ReadOnly{});
    EXPECT_FALSE(std::filesystem::exists(home / "Tavorin.INI"));
    EXPECT_EQ(missing.postHeaderRule, tavorin::settings::Settings::kDefaultResName);
    EXPECT_EQ(missing.warningWords, tavorin::settings::Settings::kDefaultNetuZoWord);
    EXPECT_EQ(missing.colouring, 1);

    const std::string file =
        "[Main]\r\nResName=head\r\n[Color]\r\nNetuZoWord=a b\r\n[Trip]\r\nFTrip3=t\r\n"
        "[Window]\r\nGridWidth2=7\r\n[Extension]\r\nHashMemory=1\r\nWideAnchors=1\r\n";
    WriteBytes(home / "Tavorin.INI", file);
    tavorin::settings::Settings readOnly(home.Dir(), tavorin::settings::Settings::ReadOnly{});
    // The ordinary constructor leaves an existing file alone, so both stores read the same bytes
    // and can be compared.
    const tavorin::settings::Settings loaded(home.Dir());
    EXPECT_EQ(readOnly.postHeaderRule, "head");
    EXPECT_EQ(readOnly.warningWords, loaded.warningWords);
    EXPECT_EQ(readOnly.trip3, "t");
    EXPECT_EQ(readOnly.gridWidth(2), 7);
    EXPECT_EQ(readOnly.hashMemory, 1);
    EXPECT_EQ(readOnly.wideAnchors, 1);
    // Fields can still be changed in memory; it is save() that refuses, and the bytes checked
    // below show that it does so before touching the file.
    readOnly.postHeaderRule = "changed";
    EXPECT_THROW(readOnly.save(), tavorin::base::Error);
    EXPECT_EQ(ReadBytes(home / "Tavorin.INI"), file);

    // A missing file is normal for a read-only store, but one that stands there and cannot be read
    // is an error, not a reason to take defaults.
    TempDir other;
    ASSERT_TRUE(tavorin::testing::MakeDir(other / "Tavorin.INI"));
    EXPECT_THROW(tavorin::settings::Settings(other.Dir(), tavorin::settings::Settings::ReadOnly{}),
                 tavorin::base::Error);
}

TEST(Settings, IndexOutsideRangeThrows)
{
    TempDir home;
    tavorin::settings::Settings ini(home.Dir());
    // Valid indexes are 0 to 9 for trips and 0 to 5 for widths. One call goes just past the upper
    // end and the other just below zero.
    EXPECT_THROW(ini.trip(10), tavorin::base::Error);
    EXPECT_THROW(ini.gridWidth(-1), tavorin::base::Error);
}

}  // namespace
