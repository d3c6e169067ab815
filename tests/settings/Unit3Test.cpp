/*
 * Checks the INI store byte by byte against real files in a temporary directory. Creating a store
 * reads Tavorin.INI, or writes a bare skeleton when there is none; after that the fields live in
 * memory until Save puts them into the file. Most tests therefore write or save a file, create a
 * second store over the same directory and compare its fields. Exact bytes matter because the file
 * may be edited by hand: foreign lines, key order and line ends have to survive.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Error.h"
#include "settings/Unit3.h"
#include "support/TempDir.h"

namespace {

using tavorin::testing::ReadBytes;
using tavorin::testing::TempDir;
using tavorin::testing::WriteBytes;

// Five headings with a blank line between them and none after the last: 10 + 11 + 11 + 10 + 10 =
// 52 bytes, line ends included.
const std::string kSkeletonBytes =
    "[Main]\r\n\r\n[Click]\r\n\r\n[Color]\r\n\r\n[Trip]\r\n\r\n[Window]\r\n";

// The skeleton holds no keys, so the fields come from the built-in defaults and the file does not
// show them until the first Save.
TEST(TiniUnit3, FirstStartWritesSkeletonAndTakesDefaults)
{
    TempDir home;
    TiniUnit3 ini(home.Dir());
    EXPECT_EQ(ReadBytes(home / "Tavorin.INI"), kSkeletonBytes);
    EXPECT_EQ(kSkeletonBytes.size(), 52u);

    EXPECT_EQ(ini.DFileName, "");
    EXPECT_EQ(ini.ResName, "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID");  // 名前 投稿日 ID
    // Counted in CP932 bytes, two for each Japanese character: 4 + 1 + 6 + 1 + 2 = 14.
    EXPECT_EQ(ini.ResName.size(), 14u);
    // Nine words of 40 bytes in all and eight single-byte spaces between them.
    EXPECT_EQ(ini.NetuZoWord.size(), 48u);
    EXPECT_EQ(ini.NetuZoWord.substr(0, 5), "\x9d\x73\x91\xa2 ");  // 捏造, half-width space
    EXPECT_EQ(ini.NetuZoWord.find("\x81\x40"), std::string::npos);
    EXPECT_EQ((std::vector<int>{ini.GridWidth0, ini.GridWidth1, ini.GridWidth2, ini.GridWidth3,
                                ini.GridWidth4, ini.GridWidth5}),
              (std::vector<int>{34, 100, 0, 89, 78, 220}));
    EXPECT_EQ(ini.ResHeight, 200);
    EXPECT_EQ(ini.WindowState, 0);
    EXPECT_EQ(ini.Irowake, 1);
    EXPECT_EQ(ini.DClick, 0);
    EXPECT_EQ(ini.RClick, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ini.FTrip(i), "") << i;
}

// Keys are filled in under the headings the skeleton already has, so its section order stays:
// Click and Color come before Trip and Window.
TEST(TiniUnit3, SaveOfFreshFileWritesAllKeysInOrder)
{
    TempDir home;
    TiniUnit3 ini(home.Dir());
    ini.Save();
    std::string trips;
    for (int i = 0; i < 10; ++i) trips += "FTrip" + std::to_string(i) + "=\r\n";
    EXPECT_EQ(ReadBytes(home / "Tavorin.INI"),
              "[Main]\r\nDFileName=\r\nResName=" + TiniUnit3::kDefaultResName +
                  "\r\n\r\n[Click]\r\nDClick=0\r\nRClick=0\r\n\r\n[Color]\r\nIrowake=1\r\n"
                  "NetuZoWord=" +
                  TiniUnit3::kDefaultNetuZoWord + "\r\n\r\n[Trip]\r\n" + trips +
                  "\r\n[Window]\r\nGridWidth0=34\r\nGridWidth1=100\r\nGridWidth2=0\r\n"
                  "GridWidth3=89\r\nGridWidth4=78\r\nGridWidth5=220\r\nResHeight=200\r\n"
                  "WindowState=0\r\n");
}

// Nearly all values differ from the defaults, so a key that was not written or not read back would
// show up as its default.
TEST(TiniUnit3, SaveThenLoadRoundTripsEveryKey)
{
    TempDir home;
    {
        TiniUnit3 ini(home.Dir());
        ini.DFileName = "/home/u/Winny/Download.txt";
        ini.ResName = "";
        ini.NetuZoWord = " \x8b\x55 ";  // blanks at the edges survive
        // Negative widths, a different one for each column, also catch swapped keys and a lost
        // sign.
        for (int i = 0; i < 6; ++i) ini.GridWidth(i) = -10 - i;
        ini.ResHeight = 123;
        ini.WindowState = 1;
        ini.Irowake = 0;
        ini.DClick = 2;
        ini.RClick = 3;
        for (int i = 0; i < 10; ++i)
            ini.FTrip(i) =
                "\x81\x9f"
                "trip" +
                std::to_string(i) + " c";
        ini.Save();
    }
    TiniUnit3 back(home.Dir());
    EXPECT_EQ(back.DFileName, "/home/u/Winny/Download.txt");
    EXPECT_EQ(back.ResName, "");  // present and empty: not the default
    EXPECT_EQ(back.NetuZoWord, " \x8b\x55 ");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back.GridWidth(i), -10 - i);
    EXPECT_EQ(back.ResHeight, 123);
    EXPECT_EQ(back.WindowState, 1);
    EXPECT_EQ(back.Irowake, 0);
    EXPECT_EQ(back.DClick, 2);
    EXPECT_EQ(back.RClick, 3);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(back.FTrip(i),
                  "\x81\x9f"
                  "trip" +
                      std::to_string(i) + " c");
    }
}

TEST(TiniUnit3, SavedTwiceOverItself)
{
    // Each close saves over the file the last close wrote: the second
    // replace must take the place of the first, leaving nothing beside it.
    TempDir home;
    TiniUnit3 ini(home.Dir());
    ini.ResHeight = 111;
    ini.Save();
    const std::string first = ReadBytes(home / "Tavorin.INI");
    ini.ResHeight = 222;
    ini.DFileName = "C:\\Winny\\download.txt";
    ini.Save();
    const std::string second = ReadBytes(home / "Tavorin.INI");
    EXPECT_NE(first, second);
    // 111 and 222 have the same length, so the file may grow by the path alone.
    EXPECT_EQ(second.size(), first.size() + std::string("C:\\Winny\\download.txt").size());
    TiniUnit3 back(home.Dir());
    EXPECT_EQ(back.ResHeight, 222);
    EXPECT_EQ(back.DFileName, "C:\\Winny\\download.txt");
    std::vector<std::string> names;
    // Lists the whole directory, so a temporary file left over from the replacing would be found.
    for (const auto& e : std::filesystem::directory_iterator(tavorin::testing::FsPath(home.Dir())))
        names.push_back(tavorin::testing::Utf8(e.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{"Tavorin.INI"});
}

// Section and key names match in any case. 0x20 and $20 are both read as hexadecimal 32 and a
// leading blank is skipped. A number that is too large or has letters behind it gives the default
// as a whole: 12abc becomes 200, not 12.
TEST(TiniUnit3, HandEditedValues)
{
    TempDir home;
    WriteBytes(home / "Tavorin.INI",
               "[window]\r\nwindowstate=abc\r\ngridwidth1=0x20\r\nGridWidth0=$20\r\n"
               "GridWidth3= 32\r\nGridWidth4=-5\r\nGridWidth5=99999999999\r\nResHeight=12abc\r\n"
               "[MAIN]\r\nresname=\r\n[Trip]\r\nFTrip0=" +
                   std::string(3000, 't') + "\r\n");
    TiniUnit3 ini(home.Dir());
    EXPECT_EQ(ini.WindowState, 0);
    EXPECT_EQ(ini.GridWidth1, 32);
    EXPECT_EQ(ini.GridWidth0, 32);
    EXPECT_EQ(ini.GridWidth3, 32);
    EXPECT_EQ(ini.GridWidth4, -5);
    EXPECT_EQ(ini.GridWidth5, 220);
    EXPECT_EQ(ini.ResHeight, 200);
    // A key that is present but empty counts as a value and does not bring back the default.
    EXPECT_EQ(ini.ResName, "");
    // A long value is cut at 2047 bytes when read, not rejected.
    EXPECT_EQ(ini.FTrip0, std::string(2047, 't'));
}

// The bare \n line ends and missing sections would show a rewrite at once. An existing file is
// changed by Save, not by loading.
TEST(TiniUnit3, LoadLeavesExistingFileAsItIs)
{
    TempDir home;
    const std::string bytes = "; mine\n[Main]\nDFileName=x\n";
    WriteBytes(home / "Tavorin.INI", bytes);
    TiniUnit3 ini(home.Dir());
    EXPECT_EQ(ini.DFileName, "x");
    EXPECT_EQ(ReadBytes(home / "Tavorin.INI"), bytes);
}

TEST(TiniUnit3, SaveKeepsLinesItDoesNotOwn)
{
    TempDir home;
    WriteBytes(home / "Tavorin.INI",
               "; mine\r\n[Main]\r\nDFileName=x\r\nOther=1\r\n\r\n[Extra]\r\nk=v\r\n");
    TiniUnit3 ini(home.Dir());
    ini.Save();
    const std::string saved = ReadBytes(home / "Tavorin.INI");
    // rfind from position 0 tests for a prefix. Missing keys go behind the last line of their
    // section, here after Other=1.
    EXPECT_EQ(saved.rfind("; mine\r\n[Main]\r\nDFileName=x\r\nOther=1\r\nResName=", 0), 0u)
        << saved;
    // Missing sections are added at the end, after the foreign one, and Window is the first of
    // them.
    EXPECT_NE(saved.find("\r\n\r\n[Extra]\r\nk=v\r\n\r\n[Window]\r\n"), std::string::npos) << saved;
}

// With the file gone, Save creates the sections in the order it writes them, Main, Window, Color,
// Click, Trip, which is not the order of the skeleton.
TEST(TiniUnit3, SaveRecreatesDeletedFileInWritingOrder)
{
    TempDir home;
    TiniUnit3 ini(home.Dir());
    ASSERT_TRUE(std::filesystem::remove(tavorin::testing::FsPath(home / "Tavorin.INI")));
    ini.Save();
    const std::string saved = ReadBytes(home / "Tavorin.INI");
    std::vector<std::size_t> at;
    for (const char* s : {"[Main]", "[Window]", "[Color]", "[Click]", "[Trip]"})
        at.push_back(saved.find(s));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << saved;
    // npos is the largest value, so in a sorted list a missing heading would have to be last.
    // Together with the check above this proves that all five were found.
    EXPECT_NE(at.back(), std::string::npos);
    TiniUnit3 back(home.Dir());
    EXPECT_EQ(back.GridWidth5, 220);
}

// While the extension values are at their defaults and the section does not exist, Save leaves it
// out. The first value that differs brings in the whole section with all its keys.
TEST(TiniUnit3, ExtensionSectionAppearsOnlyOnceUsedAndRoundTrips)
{
    TempDir home;
    std::string classic;
    {
        TiniUnit3 ini(home.Dir());
        ini.Save();
        classic = ReadBytes(home / "Tavorin.INI");
        EXPECT_EQ(classic.find("[Extension]"), std::string::npos);
        ini.WarnSummary = 1;
        ini.HashMemory = 1;
        ini.NoteWidth = 0;
        ini.Save();
    }
    const std::string saved = ReadBytes(home / "Tavorin.INI");
    // The classic keys keep their sections and order; the new section follows.
    EXPECT_EQ(saved.rfind(classic, 0), 0u) << saved;
    EXPECT_EQ(saved.substr(classic.size()),
              "\r\n[Extension]\r\nWarnSummary=1\r\nWideAnchors=0\r\nLiveFilter=0\r\n"
              "ClipboardWatch=0\r\nHashMemory=1\r\nNoteWidth=0\r\n");
    {
        TiniUnit3 back(home.Dir());
        EXPECT_EQ(back.WarnSummary, 1);
        EXPECT_EQ(back.WideAnchors, 0);
        EXPECT_EQ(back.HashMemory, 1);
        EXPECT_EQ(back.NoteWidth, 0);
        // Turned off again, the section stays and says so.
        back.WarnSummary = back.HashMemory = 0;
        // The default width is needed as well: the values count as unused only when all of them
        // are back at their defaults.
        back.NoteWidth = TiniUnit3::kDefaultNoteWidth;
        back.Save();
    }
    TiniUnit3 again(home.Dir());
    EXPECT_TRUE(again.ExtensionAtDefaults());
    EXPECT_NE(ReadBytes(home / "Tavorin.INI").find("[Extension]\r\nWarnSummary=0\r\n"),
              std::string::npos);
}

TEST(TiniUnit3, HandEditedExtensionValues)
{
    TempDir home;
    WriteBytes(home / "Tavorin.INI",
               "[extension]\r\nwarnsummary=5\r\nLiveFilter=0x1\r\nNoteWidth=abc\r\n");
    TiniUnit3 ini(home.Dir());
    EXPECT_EQ(ini.WarnSummary, 5);  // read by the integer rule; on only when 1
    EXPECT_EQ(ini.LiveFilter, 1);
    EXPECT_EQ(ini.NoteWidth, TiniUnit3::kDefaultNoteWidth);
    EXPECT_EQ(ini.ClipboardWatch, 0);
}

// A directory takes the file's name, so the skeleton cannot be written. The error comes out of the
// constructor and no store is left half made.
TEST(TiniUnit3, UnwritableSkeletonThrows)
{
    TempDir home;
    ASSERT_TRUE(tavorin::testing::MakeDir(home / "Tavorin.INI"));
    EXPECT_THROW(TiniUnit3 ini(home.Dir()), tavorin::Error);
}

// Ten trips and six widths: 10 is one past the last trip and -1 lies below the first width.
TEST(TiniUnit3, IndexOutsideRangeThrows)
{
    TempDir home;
    TiniUnit3 ini(home.Dir());
    EXPECT_THROW(ini.FTrip(10), tavorin::Error);
    EXPECT_THROW(ini.GridWidth(-1), tavorin::Error);
}

}  // namespace
