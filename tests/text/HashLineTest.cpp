#include <gtest/gtest.h>

#include "support/Cp932Words.h"
#include "support/PlainRules.h"
#include "text/HashLine.h"

namespace tavorin {
namespace {

using namespace tavorin::testing;

TEST(HashKind, ThirtyTwoHexDigitsAtTheStart)
{
    const std::string hex40 = H + "01234567";
    struct Case {
        std::string token;
        char kind;
    } cases[] = {
        {"", '0'},
        {H.substr(0, 31), '0'},
        {H, '1'},
        {"0123456789ABCDEF0123456789ABCDEF", '1'},
        {H1, '1'},
        {H + "]", '2'},
        {H + kZenkakuA, '2'},
        {hex40, '2'},
        {"0123456789abcdefg123456789abcdef", '0'},
        {"0123456789abcdef0123456789abcdeg0", '0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::HashKind(c.token), c.kind) << c.token;
    }
}

TEST(FindHashRecord, RecordsOfTheRecognizer)
{
    const std::string hex40 = H + "01234567";
    struct Case {
        std::string line, record;
        char kind;
    } cases[] = {
        // The worked example: a full-width space inside the file name.
        {kSakuhinmei + kZenkakuSpace + kDai + "01" + kWa + ".avi 123,456,789 AbCdEfGhIj " + H,
         kSakuhinmei + " " + kDai + "01" + kWa + ".avi,AbCdEfGhIj,123.456.789," + H, '1'},
        {"", "", '0'},
        {"no hash " + H.substr(0, 31) + " here", "", '0'},
        {H, ",,," + H, '1'},
        {"movie.avi 1.5GB " + H, "movie.avi 1.5GB,,," + H, '1'},
        {H + " file.avi 123", H + " file.avi,,123," + H, '1'},
        {"file.avi 123," + H, "file.avi,,," + H, '1'},
        {"file.avi 0 " + H, "file.avi,,," + H, '1'},
        {"file.avi 700 123,456 " + H, "file.avi,,123.456," + H, '1'},
        {"file.avi " + H + " 123", "file.avi,,," + H, '1'},
        {"a,b.zip 100 " + H, "a.b.zip,,100," + H, '1'},
        {"f.avi " + kDiamond + "abcdefgh " + H, "f.avi,,," + H, '1'},
        {"f.avi " + kKatakana10 + " " + H, "f.avi," + kKatakana10 + ",," + H, '1'},
        {"f.avi 1234567890 " + H, "f.avi,,1234567890," + H, '1'},
        {"f.avi abc,defghi " + H, "f.avi,,," + H, '1'},
        // Size before trip, and the last of each wins.
        {"f.avi 1 abcdefghij 2 klmnopqrst " + H, "f.avi,klmnopqrst,2," + H, '1'},
        // Two hashes: the leftmost, with its kind.
        {"f.avi " + hex40 + " " + H, "f.avi,,," + hex40, '2'},
        {"f.avi " + H1 + " " + hex40, "f.avi,,," + H1, '1'},
        {"123 " + H, ",,123," + H, '1'},
        {"f.zip [" + H + "]", "", '0'},
        {"f.zip " + H + "]", "f.zip,,," + H + "]", '2'},
        // A full-width space glued to the hash separates it.
        {"f.avi 123" + kZenkakuSpace + H, "f.avi,,123," + H, '1'},
        // 0x82 0x81 0x40 is 'ａ' and '@', no full-width space: no token starts.
        {"f.avi " + kZenkakuA + "@" + H, "", '0'},
        // "A" is the second byte of 0x82 0x41 here, so the hex run begins
        // inside a character and starts no token.
        {"f.avi \x82"
         "A" +
             H,
         "", '0'},
        // A "." or "," that is a second byte is no "." or separator.
        {"f.avi x\x82.y " + H, "f.avi,,," + H, '1'},
        {"a\x82,b.avi 5 " + H, "a\x82,b.avi,,5," + H, '1'},
    };
    for (const Case& c : cases) {
        text::HashRecord r = text::FindHashRecord(c.line);
        EXPECT_EQ(r.record, c.record) << c.line;
        EXPECT_EQ(r.kind, c.kind) << c.line;
    }
}

TEST(BuildHashRecord, WorksOnTheLineAsGiven)
{
    // The joined lines of the scan: a later hash on the line wins, and a raw
    // full-width space keeps a word whole.
    EXPECT_EQ(text::BuildHashRecord("file.avi 123 " + H1 + " " + H2, H2), "file.avi,,123," + H2);
    EXPECT_EQ(text::BuildHashRecord(kSakuhinmei + ".avi 123,456" + kZenkakuSpace + H, H),
              kSakuhinmei + ".avi,,," + H);
    EXPECT_EQ(text::BuildHashRecord(" abcdefghij 123 " + H, H), ",abcdefghij,123," + H);
    // Ten tabs would make a trip, but words of control bytes are passed over.
    EXPECT_EQ(text::BuildHashRecord("x.rar 5 " + std::string(10, '\t') + " " + H, H),
              "x.rar,,5," + H);
}

// The separators of a line are found 64 bytes at a time, and a byte's place
// in a double-byte character is carried from piece to piece: lead-byte runs
// of every length before each kind of separator, at every offset about the
// edges of the first two pieces, and lines too long for that way.
TEST(FindHashRecord, SeparatorsAfterLeadBytesAtEveryPlace)
{
    const std::string separators[] = {" ", ",", ".", kZenkakuSpace, "@"};
    std::vector<std::string> lines;
    for (std::size_t pad = 0; pad < 140; ++pad) {
        for (std::size_t run = 0; run <= 3; ++run) {
            for (const std::string& sep : separators) {
                const std::string lead(run, '\x82');
                lines.push_back(std::string(pad, 'x') + lead + sep + "a,b.avi 12,3" + sep +
                                "abcdefghij " + lead + sep + H);
                lines.push_back(H.substr(0, pad % 40) + lead + sep + H1 + sep + "x.rar" + lead +
                                kZenkakuSpace + "7");
            }
        }
    }
    lines.push_back(std::string(1500, 'y') + " f.avi 5 " + H);
    lines.push_back("f.avi 5 " + std::string(1100, '\x82') + "\x81\x40" + H + " 9");
    lines.push_back(std::string(1023, 'z') + "." + kZenkakuSpace + H);
    for (const std::string& line : lines) {
        std::string kind;
        const std::string record = plain::FindHashRecord(line, kind);
        const text::HashRecord found = text::FindHashRecord(line);
        ASSERT_EQ(found.record, record) << line;
        ASSERT_EQ(std::string(1, found.kind), kind) << line;
        ASSERT_EQ(text::BuildHashRecord(line, H), plain::BuildHashRecord(line, H)) << line;
    }
}

TEST(MayHoldHash, RulesOutOnlyLinesWithoutHashRun)
{
    EXPECT_FALSE(text::MayHoldHash(""));
    EXPECT_FALSE(text::MayHoldHash(H.substr(1) + " " + H.substr(1)));
    EXPECT_TRUE(text::MayHoldHash("x" + H));
    EXPECT_TRUE(text::MayHoldHash(std::string(100, 'a') + "z"));

    // Runs of every length about 32, beginning anywhere, short runs before
    // and after: the ends of a run are found sixteen bytes at a time.
    for (std::size_t before = 0; before < 40; ++before) {
        for (std::size_t length = 28; length < 52; ++length) {
            const std::string line = std::string(before % 3, 'x') + std::string(before, 'A') + "g" +
                                     std::string(length, 'f') + "z" + H.substr(0, 20);
            EXPECT_EQ(text::MayHoldHash(line), length >= 32 || before >= 32)
                << before << " " << length;
        }
    }
}

}  // namespace
}  // namespace tavorin
