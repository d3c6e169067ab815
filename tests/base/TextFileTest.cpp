/*
 * Pins how text files are cut into lines and which paths are refused. Each table row is written to
 * disk and read line by line, and the same bytes also go straight to the in-memory splitter, so
 * the two cannot drift apart. Further tests cover chunk borders, very long lines, error text, and
 * whole-file reads, which must not interpret the bytes.
 */
#include <gtest/gtest.h>

#include "base/Error.h"
#include "base/TextFile.h"
#include "support/TempDir.h"

namespace tavorin {
namespace {

using Lines = std::vector<std::string>;

std::vector<std::string> ReadAllLines(const std::string& path)
{
    base::TextFileReader reader(path);
    Lines lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    return lines;
}

struct TextCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

class TextFileRule : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFileRule, ReaderAndSplitterAgree)
{
    const TextCase& c = GetParam();
    testing::TempDir dir;
    testing::WriteBytes(dir / "t.txt", c.bytes);
    EXPECT_EQ(ReadAllLines(dir / "t.txt"), c.lines);
    EXPECT_EQ(base::SplitTextFileLines(c.bytes), c.lines);
}

// Only LF ends a line here and CRs vanish, so "a\rb\r\nc\r" gives "ab" and "c", unlike the string
// list, where a lone CR is a break. Byte 0x1A ends the text: what precedes it on its line is kept
// if not empty, and the rest is ignored. NulKept passes explicit lengths because a plain literal
// would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileRule,
    ::testing::Values(TextCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                      TextCase{"LfOnly", "a\nb\n", {"a", "b"}},
                      TextCase{"LoneCrDropped", "a\rb\r\nc\r", {"ab", "c"}},
                      TextCase{"CrCrLf", "a\r\r\n", {"a"}},
                      TextCase{"NoFinalLf", "a\r\nlast", {"a", "last"}}, TextCase{"Empty", "", {}},
                      TextCase{"EmptyLinesStay", "\r\n\r\nx\n", {"", "", "x"}},
                      TextCase{"SubEndsMidLine",
                               "a\r\nb\x1A"
                               "c\r\nd\r\n",
                               {"a", "b"}},
                      TextCase{"SubAtLineStart",
                               "a\r\n\x1A"
                               "b\r\n",
                               {"a"}},
                      TextCase{"SubFirst",
                               "\x1A"
                               "a\r\n",
                               {}},
                      TextCase{"NulKept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
                      TextCase{"Cp932Bytes", "\x82\xa0\r\x82\xa2\n", {"\x82\xa0\x82\xa2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFileReader, LinesAcrossReadChunks)
{
    // Line ends, CRs and the end mark right at and after the 1 MiB chunk size.
    const std::size_t chunk = 1 << 20;
    // With chunk - 1 bytes of x, the CR is the last byte of the first chunk and its LF the first
    // byte of the next. The second line is longer than a chunk, so it must be joined from several
    // reads.
    std::string first(chunk - 1, 'x');
    std::string second(chunk + 10, 'y');
    std::string bytes = first + "\r\n" + second + "\r\n" + "z\x1A" + "tail\n";
    testing::TempDir dir;
    testing::WriteBytes(dir / "t.txt", bytes);
    EXPECT_EQ(ReadAllLines(dir / "t.txt"), (Lines{first, second, "z"}));
}

TEST(TextFileReader, TenMegabyteLineHasNoLimit)
{
    std::string big(10 * 1024 * 1024, 'a');
    testing::TempDir dir;
    testing::WriteBytes(dir / "t.txt", "s\r\n" + big + "\r\ne");
    EXPECT_EQ(ReadAllLines(dir / "t.txt"), (Lines{"s", big, "e"}));
}

TEST(TextFileReader, MissingFileNamesPathAndReason)
{
    testing::TempDir dir;
    const std::string path = dir / "download.txt";
    // Caught by hand because the exact message matters; FAIL covers the case where nothing is
    // thrown.
    try {
        base::TextFileReader reader(path);
        FAIL() << "no error";
    } catch (const base::Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "ファイルを開けません: " + path + " (No such file or directory)");
    }
    EXPECT_THROW(base::ReadWholeFile(path), base::Error);
}

TEST(TextFileReader, DirectoryIsAnError)
{
    testing::TempDir dir;
    // On Linux a directory can be opened for reading and fails only when read, so a successful
    // open proves nothing.
    EXPECT_THROW(base::TextFileReader reader(dir.Dir()), base::Error);
    EXPECT_THROW(base::ReadWholeFile(dir.Dir()), base::Error);
}

TEST(TextFile, ReadWholeFileKeepsEveryByte)
{
    // The length 7 keeps the final NUL. The CRs and 0x1A, which the line reader would drop or stop
    // at, must survive.
    std::string bytes("a\r\n\x1A\rb\0", 7);
    testing::TempDir dir;
    testing::WriteBytes(dir / "t.bin", bytes);
    EXPECT_EQ(base::ReadWholeFile(dir / "t.bin"), bytes);
}

// A view without data (the fuzzer's empty input) once reached memchr as a
// null pointer; the sanitizer build catches a relapse.
TEST(SplitTextFileLines, ViewWithoutDataGivesNoLines)
{
    EXPECT_TRUE(base::SplitTextFileLines(std::string_view()).empty());
}

// A setting can name a device or a FIFO; reading one must fail at once.
TEST(TextFileReader, OnlyRegularFilesAreRead)
{
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/zero";
#endif
    // Braces make a temporary from device; with parentheses the statement would declare a new
    // variable of that name. /dev/zero never ends, so a reader that accepted it would not reach an
    // end of file.
    EXPECT_THROW(base::TextFileReader{device}, base::Error);
    EXPECT_THROW(base::ReadWholeFile(device), base::Error);
}

}  // namespace
}  // namespace tavorin
