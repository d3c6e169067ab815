// The memory's two tiers: whatever a merge has moved and whenever it ran,
// what the memory gives is the same as if nothing had been merged, and as if
// everything had been merged at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "memory/Sqlite.h"
#include "support/HashMemory.h"

namespace tavorin::testing {
namespace {

struct Op {
    bool append = false;
    std::string capture;
    std::vector<std::string> lines;  // result lines, or download.txt lines
};

const std::string kHashes[] = {kH1, kH2, kH3, kH4, kShare, "0123456789ABCDEF0123456789abcdef"};
const std::string kNames[] = {"a.avi", "b.avi", "\x8d\xec\x95\x69 01.avi", "c.zip"};
// Recorded captures carry their date: one without takes the clock's time,
// which would differ between the memories compared. The labels also ask for
// a capture never recorded that holds no date.
const std::string kCaptures[] = {"20260101120000.TXT", "20260102120000.TXT", "20260103120000.TXT",
                                 "20260104120000.TXT"};
const std::string kAskedCaptures[] = {"20260101120000.TXT", "20260102120000.TXT",
                                      "20260103120000.TXT", "20260104120000.TXT", "thread.txt"};

std::vector<Op> RandomOps(std::mt19937& rng)
{
    auto pick = [&](const auto& from) { return from[rng() % (sizeof(from) / sizeof(from[0]))]; };
    std::vector<Op> ops(6 + rng() % 8);
    for (Op& op : ops) {
        op.append = rng() % 5 == 0;
        const int lines = 1 + static_cast<int>(rng() % 6);
        if (op.append) {
            for (int i = 0; i < lines; ++i)
                op.lines.push_back(pick(kNames) + ",,0,0," + pick(kHashes) + ",1");
            continue;
        }
        op.capture = pick(kCaptures);
        for (int i = 0; i < lines; ++i) {
            const std::string hash = pick(kHashes);
            op.lines.push_back(ResultLine(pick(kNames), hash, op.capture, rng() % 3 ? "" : "trip",
                                          rng() % 2 ? "700" : "701",
                                          hash.size() == 32 ? "1" : "2"));
        }
    }
    return ops;
}

// Everything the memory gives: labels of every name, hash and capture, the
// search rows by words and by hash, the counts.
std::vector<std::string> Everything(memory::HashMemory& memory)
{
    std::vector<std::string> lines;
    for (const std::string& hash : kHashes)
        for (const std::string& name : kNames)
            for (const std::string& capture : kAskedCaptures)
                lines.push_back(ResultLine(name, hash, capture));
    std::vector<std::string> out;
    for (const memory::MemoryLabel& l : memory.Labels(lines)) out.push_back(l.text + "|" + l.hover);
    auto rows = [&](const std::string& text) {
        for (const memory::HistoryRow& r : SearchAll(memory, text))
            out.push_back(text + ">" + r.hash + "|" + r.name + "|" + r.size + "|" + r.trip + "|" +
                          r.kind + "|" + r.firstCapture + "|" + r.lastCapture + "|" +
                          std::to_string(r.appended));
    };
    rows("");
    // Words in few names go by the packed names, "" and a hash by the stream.
    rows("avi -b");
    rows("\x8d\xec\x95\x69");
    rows("zip");
    rows("nowhere");
    for (const std::string& hash : kHashes) rows(hash);
    const memory::MemoryStats stats = memory.Stats();
    out.push_back(std::to_string(stats.hashes) + " hashes, " + std::to_string(stats.sightings));
    return out;
}

void Apply(memory::HashMemory& memory, const Op& op, std::time_t& clock)
{
    if (op.append) {
        memory.RecordAppends(op.lines, clock += 3600);
    } else {
        memory.RecordScan(op.capture, op.lines);
    }
}

TEST(HashMemoryTiers, MergesAtAnyPointChangeNothingThatShows)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        const std::vector<Op> ops = RandomOps(rng);
        TempDir unmerged, stepped, merged, streamed;
        memory::HashMemory::Options small;
        small.mergeStepHashes = 1 + rng() % 3;
        // Blocks of one entry up to a few: entries move between blocks as
        // they grow, and merges end inside a block.
        small.recentBlockBytes = 1 + rng() % 300;
        // Its searches read every sighting, never the packed names.
        memory::HashMemory::Options stream = small;
        stream.fewNames = 0;
        auto a = memory::HashMemory::Open(unmerged.Dir());
        auto b = memory::HashMemory::Open(stepped.Dir(), small);
        auto c = memory::HashMemory::Open(merged.Dir());
        auto d = memory::HashMemory::Open(streamed.Dir(), stream);
        std::time_t ta = LocalTime(2026, 2, 1, 0, 0), tb = ta, tc = ta, td = ta;
        for (const Op& op : ops) {
            Apply(*a, op, ta);
            Apply(*b, op, tb);
            Apply(*d, op, td);
            for (unsigned steps = rng() % 4; steps > 0 && b->MergeStep(); --steps) d->MergeStep();
            Apply(*c, op, tc);
            c->MergeAll();
        }
        const std::vector<std::string> want = Everything(*a);
        EXPECT_EQ(Everything(*b), want) << "seed " << seed;
        EXPECT_EQ(Everything(*c), want) << "seed " << seed;
        EXPECT_EQ(Everything(*d), want) << "seed " << seed;
        EXPECT_EQ(c->RecentHashes(), 0);
        // Afresh, without the labels' cache of the connection that wrote.
        b.reset();
        EXPECT_EQ(Everything(*memory::HashMemory::Open(stepped.Dir())), want) << "seed " << seed;
    }
}

TEST(HashMemoryTiers, AMergeStepMovesOneHashRangeAndSaysWhatIsLeft)
{
    TempDir home;
    memory::HashMemory::Options options;
    options.mergeStepHashes = 2;
    auto memory = memory::HashMemory::Open(home.Dir(), options);
    memory->RecordScan(kDay1, {ResultLine("a.avi", kH1, kDay1), ResultLine("b.avi", kH2, kDay1),
                               ResultLine("c.avi", kH3, kDay1)});
    EXPECT_FALSE(memory->MergeDue());
    EXPECT_EQ(memory->RecentHashes(), 3);
    EXPECT_TRUE(memory->MergeStep());
    EXPECT_EQ(memory->RecentHashes(), 1);
    EXPECT_EQ(memory->Stats().hashes, 3);
    EXPECT_FALSE(memory->MergeStep());
    EXPECT_EQ(memory->RecentHashes(), 0);
    EXPECT_FALSE(memory->MergeStep());
    EXPECT_EQ(memory->Stats().hashes, 3);
    EXPECT_EQ(memory->Stats().sightings, 3);
}

// A search under way keeps to what the memory held when it began while
// another connection merges: every row once, in the byte order of the hashes.
TEST(HashMemoryTiers, ASearchUnderWaySeesEveryRowOnceWhileAMergeMovesThem)
{
    TempDir home;
    auto memory = memory::HashMemory::Open(home.Dir());
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i) {
        char hash[33];
        std::snprintf(hash, sizeof hash, "%032x", i * 7919);
        lines.push_back(ResultLine("file" + std::to_string(i) + ".avi", hash, kDay1));
    }
    memory->RecordScan(kDay1, std::vector<std::string>(lines.begin(), lines.begin() + 12));
    memory->MergeAll();
    memory->RecordScan(kDay1, std::vector<std::string>(lines.begin() + 12, lines.end()));
    memory::HistoryQuery query = memory->Search("file");
    std::vector<memory::HistoryRow> rows = query.Next(5);
    memory::HashMemory::Options options;
    options.mergeStepHashes = 4;
    memory::HashMemory::Open(home.Dir(), options)->MergeAll();
    while (!query.Done())
        for (memory::HistoryRow& r : query.Next(3)) rows.push_back(std::move(r));
    ASSERT_EQ(rows.size(), 30u);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1].hash, rows[i].hash);
}

// A recent block that is no run of entries (a damaged or hand-edited file)
// is said as damage by every reader and by the writers, never read as
// something else.
TEST(HashMemoryTiers, ADamagedRecentBlockIsSaidAsDamage)
{
    for (const char* damage : {"UPDATE recent_blocks SET data = x'ff'",
                               "UPDATE recent_blocks SET data = substr(data, 1, 20)",
                               "UPDATE recent_blocks SET data = x'0501'",
                               "UPDATE recent_blocks SET data = data || data"}) {
        TempDir home;
        {
            auto memory = memory::HashMemory::Open(home.Dir());
            memory->RecordScan(kDay1,
                               {ResultLine("a.avi", kH1, kDay1), ResultLine("b.avi", kH2, kDay1)});
            memory::sql::Exec(memory->Handle(), damage, memory->Path());
        }
        auto memory = memory::HashMemory::Open(home.Dir());
        auto says = [&](const std::function<void()>& run) {
            try {
                run();
            } catch (const base::Error& e) {
                return std::string(e.what()).find("データベースが壊れています") !=
                       std::string::npos;
            }
            return false;
        };
        EXPECT_TRUE(says([&] {
            memory->Labels(std::vector<std::string>{ResultLine("a.avi", kH1, kDay2)});
        })) << damage;
        EXPECT_TRUE(says([&] { SearchAll(*memory, "avi"); })) << damage;
        EXPECT_TRUE(says([&] { memory->RecordScan(kDay2, {ResultLine("c.avi", kH1, kDay2)}); }))
            << damage;
        EXPECT_TRUE(says([&] { memory->RecordAppends({"a.avi,,0,0," + kH2 + ",1"}, 0); }))
            << damage;
        EXPECT_TRUE(says([&] { memory->MergeStep(); })) << damage;
    }
}

}  // namespace
}  // namespace tavorin::testing
