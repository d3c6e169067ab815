/*
 * Holds the INI reader and writer to exact bytes. Reading tests put raw text on disk, load it with
 * ProfileFile and ask for single keys. Writing tests set values, call Save, compare the whole file
 * and, in the table-driven cases, load it again to show that the values survive the round trip.
 * Integer parsing is tested alone through ParseProfileInteger and again through ReadInteger, which
 * falls back to the default for text that is no number.
 */
#include <gtest/gtest.h>

#include <climits>

#include "base/Error.h"
#include "base/ProfileFile.h"
#include "support/TempDir.h"

namespace tavorin {
namespace {

// No test file contains this text, so getting it back proves that the key was not found, which an
// empty string could not, as that is also a valid value.
const std::string kDefault = "<default>";

// One lookup: the raw bytes of the file, line ends included, the names asked for and the value
// expected. The name ends up in the test's name and must be unique.
struct ReadCase {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string value;  // kDefault when the default must come back
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, ReadsLikeTheWindowsFunctions)
{
    const ReadCase& c = GetParam();
    testing::TempDir dir;
    testing::WriteBytes(dir / "t.ini", c.file);
    base::ProfileFile ini(dir / "t.ini");
    EXPECT_EQ(ini.ReadString(c.section, c.key, kDefault), c.value);
}

// Section and key names match in any case, and blanks and tabs around names and values are
// dropped. One matching pair of quotes comes off: "  q  " in quotes keeps its inner blanks, while
// a value opened with " and closed with ' stays whole. CR, LF and CR LF each end a line. Only the
// first section of a name is searched, so "b" under the second [s] gives the default. A key with
// nothing after "=" exists and is empty.
INSTANTIATE_TEST_SUITE_P(
    Golden, ProfileRead,
    ::testing::Values(
        ReadCase{"WindowsWritten",
                 "[Main]\r\nDFileName=C:\\Winny\\Download.txt\r\n\r\n[Window]\r\n", "Main",
                 "DFileName", "C:\\Winny\\Download.txt"},
        ReadCase{"LowerCaseNames", "[main]\r\ndfilename=a\r\n", "Main", "DFileName", "a"},
        ReadCase{"UpperCaseAsked", "[Main]\r\nDFileName=a\r\n", "MAIN", "dfilename", "a"},
        ReadCase{"BlanksTrimmed", "  [ Main ]  \r\n  DFileName  =  a b  \r\n", "Main", "DFileName",
                 "a b"},
        ReadCase{"TabsTrimmed", "[Main]\n\tK\t=\tv\t\n", "Main", "K", "v"},
        ReadCase{"DoubleQuotes", "[S]\r\nk=\"  q  \"\r\n", "S", "k", "  q  "},
        ReadCase{"SingleQuotes", "[S]\r\nk='x'\r\n", "S", "k", "x"},
        ReadCase{"UnmatchedQuotes", "[S]\r\nk=\"x'\r\n", "S", "k", "\"x'"},
        ReadCase{"LoneQuote", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        ReadCase{"EmptyQuotes", "[S]\r\nk=\"\"\r\n", "S", "k", ""},
        ReadCase{"EmptyValueIsNotDefault", "[S]\r\nk=\r\n", "S", "k", ""},
        ReadCase{"BlankValueIsEmpty", "[S]\r\nk=   \r\n", "S", "k", ""},
        ReadCase{"EqualsInValue", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        ReadCase{"LineWithoutEqualsIsNoKey", "[S]\r\nk\r\n", "S", "k", kDefault},
        ReadCase{"CommentIsNoKey", "[S]\r\n;k=1\r\n  ;k=2\r\n", "S", "k", kDefault},
        ReadCase{"FirstKeyWins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        ReadCase{"FirstSectionWins", "[S]\r\na=1\r\n[s]\r\nb=2\r\n", "S", "b", kDefault},
        ReadCase{"LoneCrEndsLines", "[S]\rk=v\r[T]\rx=y", "T", "x", "y"},
        ReadCase{"LoneLfEndsLines", "[S]\nk=v\n[T]\nx=y\n", "S", "k", "v"},
        ReadCase{"KeyOfOtherSection", "[S]\r\nk=1\r\n[T]\r\n", "T", "k", kDefault},
        ReadCase{"AbsentSection", "[S]\r\nk=1\r\n", "U", "k", kDefault},
        ReadCase{"KeyBeforeAnySection", "k=1\r\n[S]\r\n", "S", "k", kDefault},
        ReadCase{"TextAfterBracket", "[S] ; note\r\nk=1\r\n", "S", "k", "1"},
        ReadCase{"Cp932Value", "[Main]\r\nResName=\x96\xbc\x91\x4f ID\r\n", "Main", "ResName",
                 "\x96\xbc\x91\x4f ID"},
        ReadCase{"EmptyFile", "", "S", "k", kDefault}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFile, MissingFileReadsAsEmpty)
{
    testing::TempDir dir;
    base::ProfileFile ini(dir / "none.ini");
    EXPECT_EQ(ini.ReadString("Main", "DFileName", "d"), "d");
}

TEST(ProfileFile, ValueReadIsAtMost2047Bytes)
{
    testing::TempDir dir;
    const std::string exact(2047, 'e');
    // The double-byte character takes bytes 2047 and 2048, so a limit of 2047 falls between its
    // halves and the value has to shrink to 2046.
    const std::string dbcs = std::string(2046, 'a') + "\x82\xa0" + "zz";
    testing::WriteBytes(dir / "t.ini", "[S]\r\nlong=" + std::string(3000, 'a') +
                                           "\r\nexact=" + exact + "\r\nquoted=\"" +
                                           std::string(3000, 'q') + "\"\r\ndbcs=" + dbcs + "\r\n");
    base::ProfileFile ini(dir / "t.ini");
    EXPECT_EQ(ini.ReadString("S", "long", ""), std::string(2047, 'a'));
    EXPECT_EQ(ini.ReadString("S", "exact", ""), exact);
    // The quotes come off before the cut: if the opening quote counted towards the limit, fewer
    // than 2047 letters would be left.
    EXPECT_EQ(ini.ReadString("S", "quoted", ""), std::string(2047, 'q'));
    // The cut never leaves half of a double-byte character behind.
    EXPECT_EQ(ini.ReadString("S", "dbcs", ""), std::string(2046, 'a'));
}

// An empty optional means that the text is no number, which keeps failure apart from a parsed 0.
struct IntCase {
    std::string text;
    std::optional<int> value;
};

TEST(ProfileFile, IntegerRule)
{
    // The form is leading blanks, at most one sign, an optional hex prefix ("$", "x" or "0x" in
    // either case) and digits up to the very end. So " 32" parses but "32 " and "- 5" do not, and
    // "007" is decimal 7, not octal. Decimal text must fit an int, whereas $80000000, which is
    // 2147483648, wraps to INT_MIN; $100000000 needs 33 bits and fails.
    const IntCase cases[] = {
        {"32", 32},
        {"0x20", 32},
        {"0X20", 32},
        {"$20", 32},
        {"x1F", 31},
        {"X1f", 31},
        {" 32", 32},
        {"-5", -5},
        {"+7", 7},
        {"-0x10", -16},
        {"+$10", 16},
        {"007", 7},
        {"0", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999", std::nullopt},
        // Hex forms take up to 32 bits and wrap, as the run-time library's Val.
        {"$7FFFFFFF", INT_MAX},
        {"$80000000", INT_MIN},
        {"0xFFFFFFFF", -1},
        {"$100000000", std::nullopt},
        {"12abc", std::nullopt},
        {"abc", std::nullopt},
        {"32 ", std::nullopt},
        {"- 5", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$G", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::ParseProfileInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ProfileFile, ReadIntegerFallsBackToDefault)
{
    testing::TempDir dir;
    // The value of "big" is 2 to the power 32, which would turn into 0 if cut to 32 bits; it must
    // count as unreadable and give the default. "hex" has a blank after "=" and reads as 2 * 16 =
    // 32.
    testing::WriteBytes(
        dir / "t.ini",
        "[Window]\r\nhex= 0x20\r\nbad=12abc\r\nempty=\r\nbig=4294967296\r\nneg=-5\r\n");
    base::ProfileFile ini(dir / "t.ini");
    EXPECT_EQ(ini.ReadInteger("Window", "hex", 100), 32);
    EXPECT_EQ(ini.ReadInteger("Window", "bad", 100), 100);
    EXPECT_EQ(ini.ReadInteger("Window", "empty", 100), 100);
    EXPECT_EQ(ini.ReadInteger("Window", "big", 100), 100);
    EXPECT_EQ(ini.ReadInteger("Window", "neg", 100), -5);
    EXPECT_EQ(ini.ReadInteger("Window", "absent", 100), 100);
}

struct Write {
    std::string section, key, value;
};

// Writes are applied in order to one ProfileFile and saved once; after is the whole file expected
// then.
struct WriteCase {
    const char* name;
    std::string before;
    std::vector<Write> writes;
    std::string after;
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, WritesAndReadsBack)
{
    const WriteCase& c = GetParam();
    testing::TempDir dir;
    const std::string path = dir / "t.ini";
    // An empty before means no file at all rather than an empty one, so Save has to create it.
    if (!c.before.empty()) testing::WriteBytes(path, c.before);
    base::ProfileFile ini(path);
    for (const auto& w : c.writes) ini.WriteString(w.section, w.key, w.value);
    ini.Save();
    EXPECT_EQ(testing::ReadBytes(path), c.after);
    base::ProfileFile back(path);
    // Each write is looked up again after all of them are done, so a case that wrote two different
    // values to one key would fail here.
    for (const auto& w : c.writes) {
        std::string expected;
        for (char ch : w.value) {
            // Line breaks are dropped when a value is written, so the expected text loses them as
            // well.
            if (ch != '\r' && ch != '\n') expected += ch;
        }
        EXPECT_EQ(back.ReadString(w.section, w.key, kDefault), expected) << w.key;
    }
}

// A new key goes after the last non-blank line of its section, ahead of the blank line before the
// next; a comment counts as non-blank, so "j" lands below ";c". A new section is added at the end
// after a blank line. An existing key is rewritten in place in the file's own spelling, as "
// dfilename = old " becomes "dfilename=new". Quotes are added where reading would strip something:
// " x" needs them for its blank, a quoted q needs a second pair, but a lone ' needs none.
INSTANTIATE_TEST_SUITE_P(
    Golden, ProfileWrite,
    ::testing::Values(
        WriteCase{"IntoSkeleton",
                  "[Main]\r\n\r\n[Click]\r\n\r\n[Window]\r\n",
                  {{"Main", "DFileName", ""},
                   {"Main", "ResName", "a b"},
                   {"Window", "W", "1"},
                   {"Click", "DClick", "0"}},
                  "[Main]\r\nDFileName=\r\nResName=a b\r\n\r\n[Click]\r\nDClick=0\r\n\r\n"
                  "[Window]\r\nW=1\r\n"},
        WriteCase{"NewFile",
                  "",
                  {{"Main", "a", "1"}, {"Window", "b", "2"}, {"Main", "c", "3"}},
                  "[Main]\r\na=1\r\nc=3\r\n\r\n[Window]\r\nb=2\r\n"},
        WriteCase{"HandEditedKeepsUnknownLines",
                  "; mine\r\n[main]\r\n dfilename = old \r\nunknown=1\r\n\r\n[Other]\r\nz=1\r\n",
                  {{"Main", "DFileName", "new"}, {"Main", "ResName", "r"}, {"Color", "I", "1"}},
                  "; mine\r\n[main]\r\ndfilename=new\r\nunknown=1\r\nResName=r\r\n\r\n[Other]\r\n"
                  "z=1\r\n\r\n[Color]\r\nI=1\r\n"},
        WriteCase{"FirstOfDuplicatesReplaced",
                  "[S]\r\nk=1\r\nk=2\r\n",
                  {{"S", "K", "3"}},
                  "[S]\r\nk=3\r\nk=2\r\n"},
        WriteCase{"LoneCrFileBecomesCrLf",
                  "[S]\rk=1\r;c\r",
                  {{"S", "j", "2"}},
                  "[S]\r\nk=1\r\n;c\r\nj=2\r\n"},
        WriteCase{"BlanksAndQuotesSurvive",
                  "",
                  {{"S", "lead", " x"},
                   {"S", "trail", "x\t"},
                   {"S", "quoted", "\"q\""},
                   {"S", "single", "'"}},
                  "[S]\r\nlead=\" x\"\r\ntrail=\"x\t\"\r\nquoted=\"\"q\"\"\r\nsingle='\r\n"},
        WriteCase{"LineBreaksCannotInject",
                  "[Main]\r\nDFileName=keep\r\n",
                  {{"Trip", "FTrip0", "x\r\n[Main]\r\nDFileName=evil\n"}},
                  "[Main]\r\nDFileName=keep\r\n\r\n[Trip]\r\nFTrip0=x[Main]DFileName=evil\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFile, InjectionLeavesOtherKeys)
{
    testing::TempDir dir;
    const std::string path = dir / "t.ini";
    base::ProfileFile ini(path);
    ini.WriteString("Main", "DFileName", "keep");
    ini.WriteString("Trip", "FTrip0", "x\r\n[Main]\r\nDFileName=evil");
    // The reader takes a lone CR as the end of a line, so it has to be dropped just like CR LF.
    ini.WriteString("Trip", "FTrip1", "y\r[Main]\rDFileName=evil");
    ini.Save();
    base::ProfileFile back(path);
    EXPECT_EQ(back.ReadString("Main", "DFileName", ""), "keep");
}

TEST(ProfileFile, WriteIntegerIsDecimal)
{
    testing::TempDir dir;
    base::ProfileFile ini(dir / "t.ini");
    ini.WriteInteger("W", "a", -5);
    // INT_MIN has no positive counterpart in an int, so formatting that negated the number first
    // would overflow.
    ini.WriteInteger("W", "b", INT_MIN);
    ini.Save();
    EXPECT_EQ(testing::ReadBytes(dir / "t.ini"), "[W]\r\na=-5\r\nb=-2147483648\r\n");
}

TEST(ProfileFile, SaveRecreatesDeletedFile)
{
    testing::TempDir dir;
    const std::string path = dir / "t.ini";
    testing::WriteBytes(path, "[S]\r\nk=1\r\n");
    // Loaded while the file still exists; it is gone by the time of Save, which must then create
    // it instead of failing.
    base::ProfileFile ini(path);
    ::unlink(path.c_str());
    ini.WriteString("S", "k", "2");
    ini.Save();
    EXPECT_EQ(testing::ReadBytes(path), "[S]\r\nk=2\r\n");
}

TEST(ProfileFile, ReadOnlyFileIsNotReplaced)
{
    // On Windows the rule is our own (Wine would replace the file).
    if (testing::RunningAsRoot()) GTEST_SKIP() << "root ignores file permissions";
    testing::TempDir dir;
    const std::string path = dir / "t.ini";
    testing::WriteBytes(path, "[S]\r\nk=1\r\n");
    testing::SetReadOnly(path, true);
    base::ProfileFile ini(path);
    ini.WriteString("S", "k", "2");
    // Loading and changing the value both work on a read-only file; the refusal comes only when
    // Save tries to write.
    EXPECT_THROW(ini.Save(), base::Error);
    EXPECT_EQ(testing::ReadBytes(path), "[S]\r\nk=1\r\n");
}

TEST(ProfileFile, DirectoryOfThatNameCannotBeRead)
{
    testing::TempDir dir;
    // Unlike a missing file, a name that exists but cannot be read must not pass as empty, or a
    // later Save could write a file without its earlier keys.
    EXPECT_THROW(base::ProfileFile ini(dir.Dir()), base::Error);
}

}  // namespace
}  // namespace tavorin
