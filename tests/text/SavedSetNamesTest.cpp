/*
 * Checks the rules for saved sets: which names are accepted, which directories are listed as sets,
 * and which entry of a directory is reported as left behind. The name check needs no files and
 * runs from a table of names and expected problems; the other two tests build real directories,
 * each in a TempDir of its own, so no state passes between them. A directory is listed when it
 * holds a file List.TXT and its name does not begin with a dot, which agrees with the name check
 * refusing such names.
 */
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
        text::SetNameProblem expected;
    };
    // A name gets one problem even where several would fit, so the rows also fix which check wins.
    // "../x" is a Slash and not a LeadingDot, "." is a DotName though it also ends with a dot, and
    // a lone tab is Empty rather than a ControlChar. Device names are compared without regard to
    // case and up to the first dot: "lpt9.tar.gz" is refused for "lpt9", while "x.CON" passes
    // because its first part is "x".
    const Case cases[] = {
        {"abc", text::SetNameProblem::None},
        {"作品 第1話", text::SetNameProblem::None},
        {"a,b", text::SetNameProblem::None},   // a comma is an ordinary character
        {"a.b", text::SetNameProblem::None},   // a dot inside the name is fine
        {" ..x", text::SetNameProblem::None},  // used unchanged: a literal name
        {"", text::SetNameProblem::Empty},
        {"   ", text::SetNameProblem::Empty},
        {"\xE3\x80\x80", text::SetNameProblem::Empty},  // full-width space only
        {"\t", text::SetNameProblem::Empty},
        {"a\\b", text::SetNameProblem::Backslash},
        {"a/b", text::SetNameProblem::Slash},
        {"../x", text::SetNameProblem::Slash},
        {"/etc", text::SetNameProblem::Slash},
        {".", text::SetNameProblem::DotName},
        {"..", text::SetNameProblem::DotName},
        {".hidden", text::SetNameProblem::LeadingDot},
        {"a\nb", text::SetNameProblem::ControlChar},
        {"abc\n", text::SetNameProblem::ControlChar},  // trimmed only for the emptiness test
        {"a\x7F", text::SetNameProblem::ControlChar},
        {"a\xC2\x85", text::SetNameProblem::ControlChar},  // U+0085 NEL
        {"\xC2\xA0x", text::SetNameProblem::None},         // U+00A0 is no control character
        // names Windows cannot hold, refused everywhere
        {"a<b", text::SetNameProblem::WindowsChar},
        {"a>b", text::SetNameProblem::WindowsChar},
        {"C:x", text::SetNameProblem::WindowsChar},
        {"\"q\"", text::SetNameProblem::WindowsChar},
        {"a|b", text::SetNameProblem::WindowsChar},
        {"why?", text::SetNameProblem::WindowsChar},
        {"*", text::SetNameProblem::WindowsChar},
        {"CON", text::SetNameProblem::DeviceName},
        {"nul", text::SetNameProblem::DeviceName},
        {"Aux.txt", text::SetNameProblem::DeviceName},
        {"PRN .x", text::SetNameProblem::DeviceName},
        {"COM1", text::SetNameProblem::DeviceName},
        {"lpt9.tar.gz", text::SetNameProblem::DeviceName},
        {"COM\xC2\xB9", text::SetNameProblem::DeviceName},  // COM with a superscript one
        {"CONOUT$", text::SetNameProblem::DeviceName},
        {"CONSOLE", text::SetNameProblem::None},
        {"COM10", text::SetNameProblem::None},
        {"LPT", text::SetNameProblem::None},
        {"nul1", text::SetNameProblem::None},
        {"x.CON", text::SetNameProblem::None},
        {"abc.", text::SetNameProblem::TrailingDotOrSpace},
        {"abc ", text::SetNameProblem::TrailingDotOrSpace},
        {" .. ", text::SetNameProblem::TrailingDotOrSpace},
        {"abc\xE3\x80\x80", text::SetNameProblem::None},  // a full-width space Windows keeps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::CheckSetName(c.name), c.expected) << "name: " << c.name;
    }
}

TEST(ListSavedSetNames, OnlyDirectoriesDirectlyBelowThatHoldListTxt)
{
    testing::TempDir tmp;
    const std::string file = tmp / "File";
    // File/listdir/List.TXT is itself a directory, so listdir must stay out of the list: an entry
    // of the right name is not enough, it has to be a file.
    for (const char* d : {"File", "File/abc", "File/a,b", "File/abc/nested", "File/empty",
                          "File/.hidden", "File/listdir", "File/listdir/List.TXT"}) {
        ASSERT_TRUE(testing::MakeDir(tmp / d)) << d;
    }
    testing::WriteBytes(file + "/abc/List.TXT", "");
    testing::WriteBytes(file + "/a,b/List.TXT", "");
    testing::WriteBytes(file + "/abc/nested/List.TXT", "");
    testing::WriteBytes(file + "/.hidden/List.TXT", "");
    testing::WriteBytes(file + "/loose.TXT", "");

    base::StringList names = text::ListSavedSetNames(file);
    // Sorting keeps the comparison independent of the order in which the directory is read. The
    // comma (0x2C) sorts before 'b', so "a,b" comes first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (base::StringList{"a,b", "abc"}));
    // A missing directory gives an empty list, not an exception.
    EXPECT_TRUE(text::ListSavedSetNames(tmp / "missing").empty());
}

TEST(FirstEntryLeftBehind, NamesASubdirectoryOrADotFile)
{
    testing::TempDir tmp;
    testing::WriteBytes(tmp / "List.TXT", "");
    testing::WriteBytes(tmp / "20240101000000.TXT", "");
    EXPECT_EQ(text::FirstEntryLeftBehind(tmp.Dir()), "");

    ASSERT_TRUE(testing::MakeDir(tmp / "sub"));
    EXPECT_EQ(text::FirstEntryLeftBehind(tmp.Dir()), "sub");
    // The directory goes before the dot file is made, so the next answer can come from .keep
    // alone.
    std::filesystem::remove(testing::FsPath(tmp / "sub"));

    testing::WriteBytes(tmp / ".keep", "");
    EXPECT_EQ(text::FirstEntryLeftBehind(tmp.Dir()), ".keep");
}

}  // namespace
}  // namespace tavorin
