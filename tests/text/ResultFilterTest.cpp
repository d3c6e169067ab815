// The filter over lines split once must keep exactly the lines, in the same
// order and on the same grid, that the grids' own loop keeps today.
#include <gtest/gtest.h>

#include <cstdio>
#include <stop_token>

#include "ThreadGenerator.h"
#include "support/Cp932Words.h"
#include "support/GeneratedThread.h"
#include "text/NameRule.h"
#include "text/PostHeader.h"
#include "text/ResultFields.h"
#include "text/ResultFilter.h"
#include "text/ThreadScan.h"
#include "text/WorkerPool.h"

namespace tavorin {
namespace {

using namespace testing;

// The grids' loop: the keyword as a word rule, then the trip, then the kind.
text::ResultFilter::Kept TodaysFilter(const std::vector<std::string>& lines,
                                      const std::string& keyword, const std::string& trip)
{
    text::ResultFilter::Kept kept;
    const text::WordRule rule(keyword);
    text::ResultFields fields;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!keyword.empty() && !rule.Matches(lines[i])) continue;
        fields.Split(lines[i]);
        if (!trip.empty() && fields.trip() != trip) continue;
        (fields.isWinny() ? kept.winny : kept.share).push_back(static_cast<std::uint32_t>(i));
    }
    return kept;
}

std::vector<std::string> GeneratedResults()
{
    struct Keep : text::ScanSink {
        std::vector<std::string> lines;
        void OnResult(const std::string& line, std::string_view) override { lines.push_back(line); }
    } keep;
    for (std::uint32_t seed : {7u, 8u}) {
        bench::ThreadShape shape;
        shape.bytes = 600 << 10;
        shape.seed = seed;
        text::ScanThreadBytes(testing::GeneratedThread(shape),
                              "2005010112345" + std::to_string(seed) + ".TXT", kHeaderRule, keep);
    }
    // Lines the scan does not make but a saved set or a hand-edited list may
    // hold: too few fields, empty, a double-byte character over a comma.
    keep.lines.insert(keep.lines.begin() + 5, "");
    keep.lines.insert(keep.lines.begin() + 9, "001,,only.avi");
    keep.lines.insert(keep.lines.begin() + 13, "002,,x.avi,\x81,trip,1," + H + ",C.TXT,1");
    keep.lines.push_back("003,,y.zip,," + H + ",C.TXT,2");
    return keep.lines;
}

TEST(ResultFilter, KeepsWhatTheGridsKeep)
{
    const std::vector<std::string> lines = GeneratedResults();
    ASSERT_GT(lines.size(), 1000u);
    // A trip that occurs, taken from the lines themselves.
    std::string someTrip;
    text::ResultFields fields;
    for (const std::string& line : lines) {
        fields.Split(line);
        if (!fields.trip().empty()) {
            someTrip = std::string(fields.trip());
            break;
        }
    }
    ASSERT_FALSE(someTrip.empty());

    text::WorkerPool pool(3);
    const text::ResultFilter onThreads(lines, &pool, 0);
    const text::ResultFilter alone(lines, &pool, lines.size() + 1);
    const std::string keywords[] = {"",      "avi",  "avi -" + kDai + "01", "-zip", kDiamond,
                                    "mpg 1", " avi", "no-such-word",        ","};
    const std::string trips[] = {"", someTrip, "trip", "no-such-trip"};
    int kept = 0;
    for (const std::string& keyword : keywords) {
        for (const std::string& trip : trips) {
            const text::ResultFilter::Kept expected = TodaysFilter(lines, keyword, trip);
            for (const text::ResultFilter* filter : {&onThreads, &alone}) {
                const text::ResultFilter::Kept got = filter->Filter(keyword, trip);
                EXPECT_EQ(got.winny, expected.winny) << keyword << " / " << trip;
                EXPECT_EQ(got.share, expected.share) << keyword << " / " << trip;
            }
            kept += !expected.winny.empty() && expected.winny.size() < lines.size() / 2 ? 1 : 0;
        }
    }
    EXPECT_GT(kept, 3) << "the cases must keep some lines and drop others";
}

// A name rule gets the file name cell the grid shows, empty without one,
// cut by the same rule as the grid's cells (a lead byte takes a comma).
TEST(ResultFilter, ANameRuleGetsTheGridsFileNameCell)
{
    const std::vector<std::string> lines = {
        "", "1", "1,", "1,c", "1,c,", "1,c,name", "1,c,name,trip", "1,,,x", ",,", "1,\x81,name,x",
        "1,c,\x81,x,y", "1,c,\x82\xa0.avi,t,1,h,TEMP.TXT,1",
        // A cell beginning too far for the split's record.
        "1," + std::string(70000, 'c') + ",far.avi,t", "1," + std::string(70000, 'c') + ","};
    struct Names : text::NameRule {
        mutable std::vector<std::string> seen;
        bool Matches(std::string_view name) const override
        {
            seen.emplace_back(name);
            return true;
        }
    } names;
    const text::ResultFilter filter(lines);
    (void)filter.Filter(names, "");
    ASSERT_EQ(names.seen.size(), lines.size());
    text::ResultFields fields;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        fields.Split(lines[i]);
        const std::string_view cell =
            fields.hasCell(text::kFileCol) ? fields.field[text::kFileCol] : std::string_view();
        EXPECT_EQ(names.seen[i], cell) << lines[i];
    }
}

TEST(ResultFilter, AStopRequestedEndsTheFilteringAndAnUnrequestedOneChangesNothing)
{
    const std::vector<std::string> lines = GeneratedResults();
    text::WorkerPool pool(3);
    const text::ResultFilter filter(lines, &pool, 0);
    const text::ResultFilter::Kept all = filter.Filter("", "");
    ASSERT_FALSE(all.winny.empty());

    std::stop_source unused;
    const text::ResultFilter::Kept same = filter.Filter("", "", unused.get_token());
    EXPECT_EQ(same.winny, all.winny);
    EXPECT_EQ(same.share, all.share);

    std::stop_source stopped;
    stopped.request_stop();
    const text::ResultFilter::Kept cut = filter.Filter("", "", stopped.get_token());
    EXPECT_TRUE(cut.winny.empty());
    EXPECT_TRUE(cut.share.empty());
}

}  // namespace
}  // namespace tavorin
