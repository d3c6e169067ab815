#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "text/RepeatMarks.h"

namespace tavorin {
namespace {

// Readable stand-ins for the CP932 mark texts; the routine only appends them.
const text::MarkTexts kTexts{"<rep>", "<add>"};
const std::string kH1 = "0123456789abcdef0123456789abcdef";
const std::string kH2 = "0123456789ABCDEF0123456789ABCDEF";
const std::string kH3 = "ffffffffffffffffffffffffffffffff";
// Rows hold views, so every hash they name must outlive the table.
const std::string kH1Blank = kH1 + " ";

struct Case {
    const char* name;
    std::vector<text::MarkRow> rows;
    base::StringList download;
    std::vector<std::string> comments;
};

TEST(ComputeRepeatMarks, MarksOfTheRules)
{
    const Case cases[] = {
        {"topmost row is named, not the nearest",
         {{"001", kH3},
          {"010", kH1},
          {"011", kH3},
          {"015", kH1},
          {"017", kH2},
          {"019", kH3},
          {"020", kH1}},
         {},
         {"", "", "001<rep>", "010<rep>", "", "001<rep>", "010<rep>"}},
        {"repeat mark before the added mark",
         {{"010", kH1}, {"015", kH1}},
         {"x", kH1},
         {"<add>", "010<rep><add>"}},
        {"case matters in both comparisons",
         {{"010", kH1}, {"011", kH2}},
         {"a,,0,0", kH2.substr(0, 31) + "f"},
         {"", ""}},
        {"casting-net lines (empty hashes) mark nothing, nor the blank row",
         {{"", ""}},
         {"", "", ""},
         {""}},
        {"a row without hash is passed over, also as an earlier row",
         {{"001", ""}, {"002", kH1}, {"003", ""}, {"004", kH1}},
         {""},
         {"", "", "", "002<rep>"}},
        {"nothing is trimmed", {{"001", kH1}, {"002", kH1Blank}}, {" " + kH1}, {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::ComputeRepeatMarks(c.rows, c.download, kTexts), c.comments) << c.name;
        EXPECT_EQ(text::ComputeRepeatMarksPairwise(c.rows, c.download, kTexts), c.comments)
            << c.name;
    }
}

// The indexed marks must be exactly the pairwise ones on any input.
TEST(ComputeRepeatMarks, SameAsPairwiseOnRandomRows)
{
    std::mt19937 rng(4711);
    const std::vector<std::string> pool{"", "a", "A", "ab", "b", "abc", "c", "Ab", " a"};
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> posts;
        std::vector<text::MarkRow> rows;
        const int n = static_cast<int>(rng() % 40);
        posts.reserve(n);
        for (int i = 0; i < n; ++i) posts.push_back(std::to_string(rng() % 1000));
        for (int i = 0; i < n; ++i) rows.push_back({posts[i], pool[rng() % pool.size()]});
        base::StringList download;
        for (int i = static_cast<int>(rng() % 6); i > 0; --i)
            download.push_back(pool[rng() % pool.size()]);
        ASSERT_EQ(text::ComputeRepeatMarks(rows, download, kTexts),
                  text::ComputeRepeatMarksPairwise(rows, download, kTexts));
    }
}

// The kept marks, rebuild after rebuild, are those computed afresh from the
// rows shown: through filters, changes of the download list and new scans.
TEST(RepeatMarkCache, SameAsFreshMarksAcrossFiltersListChangesAndScans)
{
    std::mt19937 rng(2006);
    const std::vector<std::string> pool{"", "a", "A", "ab", "b", "abc", "c", "Ab", " a", kH1, kH2};
    std::vector<std::string> posts;
    std::vector<std::string> hashes;
    auto rowOf = [&](std::uint32_t i) { return text::MarkRow{posts[i], hashes[i]}; };
    base::StringList download;
    auto newList = [&] {
        download.clear();
        for (int i = static_cast<int>(rng() % 6); i > 0; --i)
            download.push_back(pool[rng() % pool.size()]);
    };
    text::RepeatMarkCache cache;
    auto newScan = [&] {
        const int n = 1 + static_cast<int>(rng() % 60);
        posts.clear();
        hashes.clear();
        for (int i = 0; i < n; ++i) {
            posts.push_back(std::to_string(rng() % 1000));
            hashes.push_back(pool[rng() % pool.size()]);
        }
        cache.SetLines(posts.size(), rowOf);
        cache.SetDownloadHashes(download, rowOf);
    };
    newList();
    newScan();
    for (int step = 0; step < 300; ++step) {
        const unsigned what = rng() % 10;
        if (what == 0) {
            newScan();
        } else if (what == 1) {
            newList();
            cache.SetDownloadHashes(download, rowOf);
        }
        // A filter keeps some lines in list order; a sorted grid may show
        // them in any order.
        std::vector<std::uint32_t> shown;
        for (std::uint32_t i = 0; i < posts.size(); ++i)
            if (rng() % 3 != 0) shown.push_back(i);
        if (rng() % 4 == 0) std::shuffle(shown.begin(), shown.end(), rng);
        cache.Mark(shown, rowOf, kTexts);

        std::vector<text::MarkRow> rows;
        for (const std::uint32_t i : shown) rows.push_back(rowOf(i));
        const std::vector<std::string> fresh = text::ComputeRepeatMarks(rows, download, kTexts);
        // Asked for in any order, and twice: the texts are made on first use.
        std::vector<std::size_t> order(shown.size());
        for (std::size_t r = 0; r < order.size(); ++r) order[r] = r;
        std::shuffle(order.begin(), order.end(), rng);
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::size_t r : order)
                ASSERT_EQ(cache.CommentOf(shown[r]), fresh[r]) << "step " << step << " row " << r;
        }
        std::vector<char> isShown(posts.size(), 0);
        for (const std::uint32_t i : shown) isShown[i] = 1;
        for (std::uint32_t i = 0; i < posts.size(); ++i) {
            if (!isShown[i]) {
                ASSERT_EQ(cache.CommentOf(i), "") << "step " << step;
            }
        }
    }
    cache.ClearMarks();
    for (std::uint32_t i = 0; i < posts.size(); ++i) EXPECT_EQ(cache.CommentOf(i), "");
}

}  // namespace
}  // namespace tavorin
