/*
 * Runs captured threads through the scanner and compares the result lines, trips and line counts
 * it reports. The scanner is entered in four ways: bytes in memory, single lines, a file by path,
 * and an open file whose first bytes were already read. All of them report to a CollectSink.
 * Expected lines are spelled out with Result for short inputs, while the large generated files are
 * checked against plain::ScanLines over the same lines held in memory. Two things carry over from
 * line to line and shape most cases: the current post number and the line just before, which is
 * joined on when a hash line has no name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "base/Error.h"
#include "base/NativeFile.h"
#include "base/TextFile.h"
#include "support/Cp932Words.h"
#include "support/PlainRules.h"
#include "support/TempDir.h"
#include "text/ThreadScan.h"

namespace tavorin {
namespace {

using namespace tavorin::testing;

// Passed to the scans as the capture's name; it comes back in the last cell but one of every
// expected result line.
const std::string kCapture = "20050101123456.TXT";

// Keeps what the scanner reports. results and trips grow together, so the same index in both
// belongs to one result.
struct CollectSink : text::ScanSink {
    std::vector<std::string> results;
    std::vector<std::string> trips;
    int lines = 0;
    void OnLine() override { ++lines; }
    void OnResult(const std::string& resultLine, std::string_view trip) override
    {
        EXPECT_EQ(lines > 0, true) << "a result before its line";
        results.push_back(resultLine);
        // Stores a string of its own, so the trip stays valid whatever happens later to the buffer
        // behind the view.
        trips.emplace_back(trip);
    }
};

// Ends the last line too, so n lines here are n lines to the scanner.
std::string CrLf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// Scans with a fresh sink; hit, if given, receives the scan's return value, whether a hash was
// found.
CollectSink Scan(const std::string& bytes, bool* hit = nullptr)
{
    CollectSink sink;
    bool h = text::ScanThreadBytes(bytes, kCapture, kHeaderRule, sink);
    if (hit) *hit = h;
    return sink;
}

// The number is text so that a case can pass a malformed one such as "1,000".
std::string Header(const std::string& number)
{
    return number + " " + kNamae + kColon + kNanashi + " " + kToukoubi + kColon +
           "2005/01/01 ID:abc";
}

// Builds a whole result line from the post number, an empty second cell, the record (name, trip,
// size and hash, with their commas), the capture name and the kind. Kind '1' goes with the hash H,
// '2' with a longer one.
std::string Result(const std::string& post, const std::string& record, char kind = '1')
{
    return post + ",," + record + "," + kCapture + "," + kind;
}

// The first result comes from a single line, the second from two: "234,567,890 " and the hash have
// no name, so the line before supplies it. The commas of a size become dots because a comma would
// start a new cell, and post 12 is padded to "012".
TEST(ThreadScan, WorkedExample)
{
    const std::string name1 = kSakuhinmei + kZenkakuSpace + kDai + "01" + kWa + ".avi";
    const std::string name2 = kSakuhinmei + " " + kDai + "02" + kWa + ".avi";
    bool hit = false;
    CollectSink sink = Scan(
        CrLf({Header("12"), name1 + " 123,456,789 AbCdEfGhIj " + H, name2, "234,567,890 " + H}),
        &hit);
    EXPECT_TRUE(hit);
    EXPECT_EQ(sink.lines, 4);
    ASSERT_EQ(sink.results.size(), 2u);
    EXPECT_EQ(sink.results[0], Result("012", kSakuhinmei + " " + kDai + "01" + kWa +
                                                 ".avi,AbCdEfGhIj,123.456.789," + H));
    EXPECT_EQ(sink.trips[0], "AbCdEfGhIj");
    EXPECT_EQ(sink.results[1], Result("012", name2 + ",,234.567.890," + H));
    EXPECT_EQ(sink.trips[1], "");
}

TEST(ThreadScan, PostNumbersAndJoins)
{
    const std::string hex40 = H + "01234567";
    // Results before any header belong to post "000", and a header whose number can't be read
    // leaves the earlier post in force. A join reaches back exactly one line, even if that line is
    // empty or a header, and takes name, size and trip from it but not its hash. In the raw join
    // the full-width space is not turned into an ASCII one, so "123,456" is no word by itself and
    // the size cell stays empty.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> results;
    } cases[] = {
        {"before the first header",
         {"a.avi 1 " + H, Header("3"), "b.avi 2 " + H},
         {Result("000", "a.avi,,1," + H), Result("003", "b.avi,,2," + H)}},
        {"a header carrying a hash",
         {Header("3"), "4 " + kNamae + " " + kToukoubi + " ID x.avi " + H},
         {Result("004", "4 " + kNamae + " " + kToukoubi + " ID x.avi,,," + H)}},
        {"four digits", {Header("1000"), "x.avi " + H}, {Result("1000", "x.avi,,," + H)}},
        {"a bad number keeps the post",
         {Header("7"), Header("1,000"), "x.avi " + H},
         {Result("007", "x.avi,,," + H)}},
        {"a hash line joined with a hash line",
         {"file.avi 123 " + H1, H2},
         {Result("000", "file.avi,,123," + H1), Result("000", "file.avi,,123," + H2)}},
        {"the join takes both lines raw",
         {kSakuhinmei + ".avi", "123,456" + kZenkakuSpace + H},
         {Result("000", kSakuhinmei + ".avi,,," + H)}},
        {"the first line joins the empty line",
         {"abcdefghij 123 " + H},
         {Result("000", ",abcdefghij,123," + H)}},
        {"a join without any name", {"no name here", "5 " + H}, {Result("000", ",,5," + H)}},
        {"the join uses the line just before",
         {"a.avi", "", "5 " + H},
         {Result("000", ",,5," + H)}},
        {"a longer hash", {"x.rar 9 " + hex40}, {Result("000", "x.rar,,9," + hex40, '2')}},
        {"the line before is a header",
         {"a.avi", Header("8"), "5 " + H},
         {Result("008", ",,5," + H)}},
        {"words of the line before count",
         {"a.avi 700 abcdefghij", H},
         {Result("000", "a.avi,abcdefghij,700," + H)}},
    };
    for (const Case& c : cases) {
        CollectSink sink = Scan(CrLf(c.lines));
        EXPECT_EQ(sink.results, c.results) << c.what;
    }
}

TEST(ThreadScan, NoHashGivesNothing)
{
    // Starts as true, so the check below fails unless the scan really reports false.
    bool hit = true;
    // One digit short of H is no hash.
    CollectSink sink = Scan(CrLf({Header("1"), "nothing here", H.substr(0, 31)}), &hit);
    EXPECT_FALSE(hit);
    EXPECT_TRUE(sink.results.empty());
    EXPECT_EQ(sink.lines, 3);
    sink = Scan("", &hit);
    EXPECT_FALSE(hit);
    EXPECT_EQ(sink.lines, 0);
}

// Each result brings one trip, empty when the line has none, and a trip seen before is reported
// again.
TEST(ThreadScan, TripsInOrderOfTheLines)
{
    const std::string text = CrLf({"a.avi tripAAAAAA " + H, "b.avi " + H1, "c.avi tripBBBBBB " + H2,
                                   "d.avi tripAAAAAA " + H});
    CollectSink sink = Scan(text);
    EXPECT_EQ(sink.trips, (std::vector<std::string>{"tripAAAAAA", "", "tripBBBBBB", "tripAAAAAA"}));

    // A sink that never reads them gets the same lines without.
    struct NoTrips : CollectSink {
        // OnResult still comes once for each result, now with an empty trip; the trip cell inside
        // the result line is not affected.
        bool WantsTrips() const override { return false; }
    } noTrips;
    text::ScanThreadBytes(text, kCapture, kHeaderRule, noTrips);
    EXPECT_EQ(noTrips.results, sink.results);
    EXPECT_EQ(noTrips.trips, std::vector<std::string>(4));
}

// LF alone ends a line, CRs are dropped wherever they stand, and 0x1A ends the file. The dropping
// has to come before the search for a hash: with H split by two CRs and H1 whole behind it, a
// search over the raw bytes would find H1, but the result must be H. Bytes after the last LF make
// one more line, even if they are just a CR.
TEST(ThreadScan, LinesByTheTextFileRule)
{
    struct Case {
        const char* what;
        std::string bytes;
        int lines;
        std::vector<std::string> results;
    } cases[] = {
        {"a lone CR is dropped",
         "a.avi 1\r23 " + H + "\r\n",
         1,
         {Result("000", "a.avi,,123," + H)}},
        {"a CR inside the hash",
         "a.avi " + H.substr(0, 10) + "\r" + H.substr(10) + "\n",
         1,
         {Result("000", "a.avi,,," + H)}},
        {"CRs dropped make the first hash, before another",
         "a.avi " + H.substr(0, 10) + "\r\r" + H.substr(10) + " " + H1 + "\r\n",
         1,
         {Result("000", "a.avi,,," + H)}},
        {"LF alone", "a.avi\n5 " + H, 2, {Result("000", "a.avi,,5," + H)}},
        {"0x1A ends the file",
         "a.avi " + H + "\x1A\r\nb.avi " + H1 + "\r\n",
         1,
         {Result("000", "a.avi,,," + H)}},
        {"a CR line end before the join",
         "a.avi\r\r\n5 " + H + "\r\n",
         2,
         {Result("000", "a.avi,,5," + H)}},
        {"an empty line last", "x\r\n\r\n", 2, {}},
        {"a lone CR after the last LF", "x\n\r", 2, {}},
    };
    for (const Case& c : cases) {
        CollectSink sink = Scan(c.bytes);
        EXPECT_EQ(sink.lines, c.lines) << c.what;
        EXPECT_EQ(sink.results, c.results) << c.what;
    }
}

TEST(ThreadScan, FeedingLinesOneByOneGivesTheSame)
{
    const std::string text = CrLf({"a.avi", "1 " + H, Header("2"), "b.avi 3 " + H1, "", "4 " + H2});
    CollectSink whole = Scan(text);
    CollectSink fed;
    // The scanner holds the post number and the previous line between calls, so one object must
    // get all lines in order. The text needs both: "1 " and its hash take their name from "a.avi",
    // and the later results belong to post 2.
    text::ThreadScanner scanner(kCapture, kHeaderRule);
    for (const std::string& line : base::SplitTextFileLines(text)) scanner.Feed(line, fed);
    EXPECT_TRUE(scanner.Hit());
    EXPECT_EQ(fed.results, whole.results);
    EXPECT_EQ(fed.lines, whole.lines);
}

class ScanFileTest : public ::testing::Test {
protected:
    // Writes the bytes unchanged, with no line-end conversion, and returns the full path for the
    // scan.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir_ / name;
        testing::WriteBytes(path, bytes);
        return path;
    }
    testing::TempDir dir_;
};

TEST_F(ScanFileTest, ChunkedReadingEqualsTheRuleOverTheWholeFile)
{
    // Lines cross the reader's chunk edges; one line is longer than a chunk;
    // CR LF pairs and lone CRs fall on the edges somewhere.
    std::mt19937 rng(7);
    std::string bytes;
    const std::string pieces[] = {"a.avi", "1,234 " + H, "\r", "\r\n",    "\n",
                                  " ",     "x",          H1,   "5 " + H2, "b.zip"};
    while (bytes.size() < 3'500'000) {
        // Taken once: the pieces are far too short to jump over this window, and the 1,300,000
        // bytes added carry the size to at least 2.8 million, past it.
        if (bytes.size() > 1'500'000 && bytes.size() < 1'600'000)
            bytes += std::string(1'300'000, 'x');
        // The generator's own output with a fixed seed is the same on every platform, which the
        // standard distributions do not promise, so a failure can be repeated.
        bytes += pieces[rng() % std::size(pieces)];
    }
    bytes += "tail.avi " + H;  // no LF at the end
    std::string path = Write("big.TXT", bytes);

    CollectSink fromFile;
    bool hit = text::ScanThreadFile(path, kCapture, kHeaderRule, fromFile);
    plain::ScanOutput expected =
        plain::ScanLines(base::SplitTextFileLines(bytes), kCapture, kHeaderRule);
    EXPECT_EQ(hit, expected.hit);
    EXPECT_EQ(fromFile.lines, static_cast<int>(base::SplitTextFileLines(bytes).size()));
    EXPECT_EQ(fromFile.results, expected.results);
    EXPECT_EQ(fromFile.trips, expected.trips);
}

TEST_F(ScanFileTest, GoesOnFromAHeadAlreadyRead)
{
    // The head ends anywhere: inside a CR LF, inside a line longer than the
    // reader's pieces, after the end-of-file byte, or past the end.
    std::mt19937 rng(11);
    std::string bytes;
    const std::string pieces[] = {"a.avi", "1,234 " + H, "\r", "\r\n", "\n", " ", H1, "b.zip"};
    while (bytes.size() < 300'000) {
        if (bytes.size() > 60'000 && bytes.size() < 70'000) bytes += std::string(150'000, 'x');
        bytes += pieces[rng() % std::size(pieces)];
    }
    // The end-of-file byte sits at index 1000, with the whole text again behind it, none of which
    // may be scanned.
    const std::string withEof = bytes.substr(0, 1000) + "\x1A" + bytes;
    struct Case {
        const std::string* file;
        std::size_t head;
    };
    // With withEof, a head of 999 bytes stops just before the end-of-file byte, which must then be
    // found in the part still to be read; a head of 5000 already contains it and more text after
    // it.
    const Case cases[] = {{&bytes, 0},
                          {&bytes, 1},
                          {&bytes, 65'536},
                          {&bytes, 100'000},
                          {&bytes, bytes.size()},
                          {&withEof, 999},
                          {&withEof, 5000}};
    for (const Case& c : cases) {
        const std::string path = Write("head.TXT", *c.file);
        // Without a 0x1A, find gives npos and substr takes the whole file.
        const std::string rule = c.file->substr(0, c.file->find('\x1A'));
        const plain::ScanOutput expected =
            plain::ScanLines(base::SplitTextFileLines(rule), kCapture, kHeaderRule);
        const int fd = base::native::OpenForReading(path, false);
        ASSERT_GE(fd, 0);
        std::string head(c.head, '\0');
        // Reading the head through the same descriptor leaves its position right behind the head,
        // which is where the scan has to go on.
        ASSERT_EQ(base::native::Read(fd, head.data(), head.size()),
                  static_cast<std::int64_t>(std::min(c.head, c.file->size())));
        head.resize(std::min(c.head, c.file->size()));
        CollectSink sink;
        EXPECT_EQ(text::ScanOpenThreadFile(fd, path, head, kCapture, kHeaderRule, sink),
                  expected.hit);
        // The descriptor stays the caller's, who closes it after the scan.
        base::native::Close(fd);
        EXPECT_EQ(sink.results, expected.results) << c.head;
        EXPECT_EQ(sink.trips, expected.trips) << c.head;
    }
}

TEST_F(ScanFileTest, EndOfFileByteAndMissingFile)
{
    // The literal is split after \x1A because the 'b' that follows is a hex digit and would be
    // read as part of the escape.
    std::string path = Write("eof.TXT", "a.avi " + H + "\r\n\x1A" + "b.avi " + H1 + "\r\n");
    CollectSink sink;
    EXPECT_TRUE(text::ScanThreadFile(path, kCapture, kHeaderRule, sink));
    EXPECT_EQ(sink.results, (std::vector<std::string>{Result("000", "a.avi,,," + H)}));

    CollectSink none;
    EXPECT_THROW(text::ScanThreadFile(dir_ / "missing.TXT", kCapture, kHeaderRule, none),
                 base::Error);
    // On POSIX a directory can be opened for reading and only the read fails, so a check of the
    // open alone would not give this error.
    EXPECT_THROW(text::ScanThreadFile(dir_.Dir(), kCapture, kHeaderRule, none), base::Error);
}

}  // namespace
}  // namespace tavorin
