#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/ResultFields.h"
#include "text/TextFields.h"

namespace tavorin {
namespace {

// The one-pass split must answer exactly as NthField and PopField, also on
// lines that are not result lines (a lead byte before a comma, empty fields,
// more or fewer than eight fields).
void ExpectSameAsTheRoutines(const std::string& line)
{
    text::ResultFields fields;
    fields.Split(line);
    for (int n = 0; n <= text::ResultFields::kMaxField; ++n)
        ASSERT_EQ(fields.Nth(n), text::NthField(line, n)) << "n=" << n << " line=" << line;
    std::vector<std::string> popped;
    std::string rest = line;
    while (static_cast<int>(popped.size()) < text::ResultFields::kMaxCells && !rest.empty())
        popped.push_back(text::PopField(rest));
    ASSERT_EQ(fields.cells, static_cast<int>(popped.size())) << line;
    for (int i = 0; i < fields.cells; ++i) ASSERT_EQ(fields.field[i], popped[i]) << line;
}

TEST(ResultFields, SameAsNthFieldAndPopField)
{
    for (const std::string line :
         {"", ",", "a", "a,", ",a", "001,,f.avi,Trip,1.2,H,c.TXT,1", "1,2,3,4,5,6,7,8,9,10",
          "1,2,3,4,5,6,7,", "1,2,3,4,5,6,7,8,", "a,,,,", "\x82,b,c", "\x82\x82,b"})
        ExpectSameAsTheRoutines(line);
    std::mt19937 rng(8);
    const char alphabet[] = {',', ',', 'a', 'B', '\x82', '\x81', '\x40', ' '};
    for (int round = 0; round < 5000; ++round) {
        std::string line(rng() % 24, ' ');
        for (char& c : line) c = alphabet[rng() % sizeof alphabet];
        ExpectSameAsTheRoutines(line);
    }
}

// What the one writer writes, the names read back, field by field, also
// where fields are empty; a line without a Winny mark is a Share one.
TEST(ResultFields, NamesReadWhatTheWriterWrote)
{
    struct Case {
        std::string_view post, comment, file, trip, size, hash, capture;
        char kind;
        std::string line;
    };
    const Case cases[] = {
        {"001", "", "f.avi", "Trip", "1.2", "H", "c.TXT", '1', "001,,f.avi,Trip,1.2,H,c.TXT,1"},
        {"", "", "f", "", "", "H", "c", '2', ",,f,,,H,c,2"},
        {"", "", "", "", "", "", "", '1', ",,,,,,,1"},
    };
    for (const Case& c : cases) {
        const std::string line = text::ResultLine(
            {c.post, c.comment, c.file, c.trip, c.size, c.hash, c.capture, c.kind});
        ASSERT_EQ(line, c.line);
        text::ResultFields f;
        f.Split(line);
        EXPECT_EQ(f.post(), c.post);
        EXPECT_EQ(f.comment(), c.comment);
        EXPECT_EQ(f.file(), c.file);
        EXPECT_EQ(f.trip(), c.trip);
        EXPECT_EQ(f.size(), c.size);
        EXPECT_EQ(f.hash(), c.hash);
        EXPECT_EQ(f.capture(), c.capture);
        EXPECT_EQ(f.isWinny(), c.kind == '1') << line;
        EXPECT_TRUE(f.reaches(text::kWinnyFieldIndex)) << line;
    }
}

}  // namespace
}  // namespace tavorin
