#include <gtest/gtest.h>

#include <algorithm>

#include "support/TempDir.h"
#include "text/SavedSetNames.h"

namespace tavorin {
namespace {

TEST(CheckSetName, RefusesNamesThatLeaveTheDirectoryOrHide)
{
    struct Case {
        std::string name;
        SetNameProblem expected;
    };
    const Case cases[] = {
        {"abc", SetNameProblem::None},
        {"作品 第1話", SetNameProblem::None},
        {"a,b", SetNameProblem::None},   // a comma is an ordinary character
        {"a.b", SetNameProblem::None},   // a dot inside the name is fine
        {" ..x", SetNameProblem::None},  // used unchanged: a literal name
        {"", SetNameProblem::Empty},
        {"   ", SetNameProblem::Empty},
        {"\xE3\x80\x80", SetNameProblem::Empty},  // full-width space only
        {"\t", SetNameProblem::Empty},
        {"a\\b", SetNameProblem::Backslash},
        {"a/b", SetNameProblem::Slash},
        {"../x", SetNameProblem::Slash},
        {"/etc", SetNameProblem::Slash},
        {".", SetNameProblem::DotName},
        {"..", SetNameProblem::DotName},
        {".hidden", SetNameProblem::LeadingDot},
        {"a\nb", SetNameProblem::ControlChar},
        {"abc\n", SetNameProblem::ControlChar},  // trimmed only for the emptiness test
        {"a\x7F", SetNameProblem::ControlChar},
        {"a\xC2\x85", SetNameProblem::ControlChar},  // U+0085 NEL
        {"\xC2\xA0x", SetNameProblem::None},         // U+00A0 is no control character
        // names Windows cannot hold, refused everywhere
        {"a<b", SetNameProblem::WindowsChar},
        {"a>b", SetNameProblem::WindowsChar},
        {"C:x", SetNameProblem::WindowsChar},
        {"\"q\"", SetNameProblem::WindowsChar},
        {"a|b", SetNameProblem::WindowsChar},
        {"why?", SetNameProblem::WindowsChar},
        {"*", SetNameProblem::WindowsChar},
        {"CON", SetNameProblem::DeviceName},
        {"nul", SetNameProblem::DeviceName},
        {"Aux.txt", SetNameProblem::DeviceName},
        {"PRN .x", SetNameProblem::DeviceName},
        {"COM1", SetNameProblem::DeviceName},
        {"lpt9.tar.gz", SetNameProblem::DeviceName},
        {"COM\xC2\xB9", SetNameProblem::DeviceName},  // COM with a superscript one
        {"CONOUT$", SetNameProblem::DeviceName},
        {"CONSOLE", SetNameProblem::None},
        {"COM10", SetNameProblem::None},
        {"LPT", SetNameProblem::None},
        {"nul1", SetNameProblem::None},
        {"x.CON", SetNameProblem::None},
        {"abc.", SetNameProblem::TrailingDotOrSpace},
        {"abc ", SetNameProblem::TrailingDotOrSpace},
        {" .. ", SetNameProblem::TrailingDotOrSpace},
        {"abc\xE3\x80\x80", SetNameProblem::None},  // a full-width space Windows keeps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckSetName(c.name), c.expected) << "name: " << c.name;
    }
}

TEST(ListSavedSetNames, OnlyDirectoriesDirectlyBelowThatHoldListTxt)
{
    testing::TempDir tmp;
    const std::string file = tmp / "File";
    for (const char* d : {"File", "File/abc", "File/a,b", "File/abc/nested", "File/empty",
                          "File/.hidden", "File/listdir", "File/listdir/List.TXT"}) {
        ASSERT_TRUE(testing::MakeDir(tmp / d)) << d;
    }
    testing::WriteBytes(file + "/abc/List.TXT", "");
    testing::WriteBytes(file + "/a,b/List.TXT", "");
    testing::WriteBytes(file + "/abc/nested/List.TXT", "");
    testing::WriteBytes(file + "/.hidden/List.TXT", "");
    testing::WriteBytes(file + "/loose.TXT", "");

    StringList names = ListSavedSetNames(file);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (StringList{"a,b", "abc"}));
    EXPECT_TRUE(ListSavedSetNames(tmp / "missing").empty());
}

TEST(FirstEntryLeftBehind, NamesASubdirectoryOrADotFile)
{
    testing::TempDir tmp;
    testing::WriteBytes(tmp / "List.TXT", "");
    testing::WriteBytes(tmp / "20240101000000.TXT", "");
    EXPECT_EQ(FirstEntryLeftBehind(tmp.Dir()), "");

    ASSERT_TRUE(testing::MakeDir(tmp / "sub"));
    EXPECT_EQ(FirstEntryLeftBehind(tmp.Dir()), "sub");
    std::filesystem::remove(testing::FsPath(tmp / "sub"));

    testing::WriteBytes(tmp / ".keep", "");
    EXPECT_EQ(FirstEntryLeftBehind(tmp.Dir()), ".keep");
}

}  // namespace
}  // namespace tavorin
