// bench_memory [--hashes N] [--rows N] [--lines N] [--mb N] [--dir DIR] [--keep]
//
// Fills a hash memory with N remembered hashes (default 10,000,000), then
// measures, each beside its goal:
//   - recording the hash lines of a generated thread (default 270,000 lines
//     from 42 MB threads) into it, on top of the scan: into an empty recent
//     tier, the same lines again, and new lines into a recent tier as full as
//     it gets before a merge is due; and the part of it that packs their
//     names for the history search;
//   - the labels of a rebuild of --rows result lines (default 1,000,000),
//     half of them remembered: the window's note source has them worked out
//     on its worker and never waits (bench_notes times the window's side);
//   - the first page of the history search (each query three times), words
//     in many names, in few and in none;
//   - the background work of the recordings as the window's worker runs
//     it: the log copied into the file, then the merge of the recent tier
//     into the main one step by step (the total and the longest step);
//   - the bytes of the file per remembered sighting after the merge, indexes
//     included.
// The fill records batches as scans would and merges each, so a kept
// database starts with an empty recent tier.
// The database is made in DIR (default a fresh directory under /tmp, removed
// afterwards unless --keep); small sizes make a quick run, e.g.
// bench_memory --hashes 100000 --rows 10000 --lines 20000 --mb 4.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ThreadGenerator.h"
#include "memory/HashMemory.h"
#include "memory/NameBlocks.h"
#include "memory/Sqlite.h"
#include "text/ThreadScan.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The default post header rule: 名前 投稿日 ID.
const std::string kHeaderRule = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";

// Words of the generated names, CP932: 劇場版 名探偵 機動戦士 作品 [全巻] 第 話
const char* const kTitles[] = {"\x8c\x80\x8f\xea\x94\xc5", "\x96\xbc\x92\x54\x92\xe3",
                               "\x8b\x40\x93\xae\x90\xed\x8e\x6d", "\x8d\xec\x95\x69"};
const std::string kAll = "[\x91\x53\x8a\xaa] ";
const std::string kDai = "\x91\xe6";
const std::string kWa = "\x98\x62";
const char* const kExt[] = {".avi", ".zip", ".ogm", ".mkv", ".mp4"};

// A result line as the scan writes it, with a random hash of mixed case
// and a name like those of the generated threads.
std::string MakeLine(std::mt19937_64& rng, const std::string& capture, std::string* hashOut)
{
    static const char kHex[] = "0123456789abcdefABCDEF";
    std::string hash(32, '0');
    std::uint64_t r = rng();
    for (int i = 0; i < 32; ++i) {
        if (i % 10 == 0) r = rng();
        hash[i] = kHex[r % 22];
        r /= 22;
    }
    const std::uint64_t n = rng();
    std::string name = (n & 1 ? kAll : std::string()) + kTitles[(n >> 1) % 4] + " " +
                       std::to_string((n >> 3) % 5000) + " " + kDai +
                       std::to_string((n >> 16) % 60 + 1) + kWa + kExt[(n >> 24) % 5];
    const std::string trip = (n >> 30) % 5 == 0 ? "4YQu2PH8ON" : "";
    const std::string size = std::to_string(100 + (n >> 33) % 1400) + "." +
                             std::to_string(100 + (n >> 40) % 900) + "." +
                             std::to_string(100 + (n >> 50) % 900);
    if (hashOut) *hashOut = hash;
    return "001,," + name + "," + trip + "," + size + "," + hash + "," + capture + ",1";
}

std::string CaptureName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "2026%02d%02d%02d0000.TXT", 1 + i / 600 % 12, 1 + i / 24 % 25,
                  i % 24);
    return name;
}

// Field n (from 1) of a comma record.
std::string Field(const std::string& line, int n)
{
    std::size_t begin = 0;
    for (int i = 1; i < n; ++i) begin = line.find(',', begin) + 1;
    return line.substr(begin, line.find(',', begin) - begin);
}

struct CollectSink : tavorin::text::ScanSink {
    std::vector<std::string>* lines;
    std::size_t max;
    void OnResult(const std::string& line, std::string_view) override
    {
        if (lines->size() < max) lines->push_back(line);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Figures survive an interrupted run.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    long long hashes = 10'000'000;
    long long rows = 1'000'000;
    long long lineGoal = 270'000;
    double mb = 42;
    std::string dir;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(argv[i], "--hashes"))
            hashes = std::atoll(value());
        else if (!std::strcmp(argv[i], "--rows"))
            rows = std::atoll(value());
        else if (!std::strcmp(argv[i], "--lines"))
            lineGoal = std::atoll(value());
        else if (!std::strcmp(argv[i], "--mb"))
            mb = std::atof(value());
        else if (!std::strcmp(argv[i], "--dir"))
            dir = value();
        else if (!std::strcmp(argv[i], "--keep"))
            keep = true;
        else {
            std::fprintf(stderr, "unknown argument %s (see the head of BenchMemory.cpp)\n",
                         argv[i]);
            return 2;
        }
    }
    if (dir.empty()) {
        char tmpl[] = "/tmp/tavorin-bench-memory-XXXXXX";
        dir = ::mkdtemp(tmpl);
    } else {
        std::filesystem::create_directories(dir);
    }
    dir += "/";
    std::printf("hash memory in %s\n", dir.c_str());

    try {
        const auto openStart = Clock::now();
        auto memory = tavorin::memory::HashMemory::Open(dir);
        // A kept file of an older schema is brought up to date here, once.
        std::printf("opening the memory: %.2f s\n", Seconds(openStart, Clock::now()));
        long long filled = memory->Stats().hashes;
        // The fill's lines come from one seed: a kept database has them made
        // again (not recorded) for the labels' sample, and grows only by
        // what it lacks.
        std::mt19937_64 rng(1);
        std::mt19937_64 fresh(0x9e3779b97f4a7c15ull ^ static_cast<std::uint64_t>(filled));

        // Fill: batches of 500,000 lines, each its own capture, as scans would.
        std::vector<std::string> sample;  // every 10th remembered hash line
        const long long batch = 500'000;
        const long long held = filled;
        const auto fillStart = Clock::now();
        for (long long made = 0, c = 0; made < hashes; ++c) {
            std::vector<std::string> lines;
            const std::string capture = CaptureName(static_cast<int>(c));
            for (long long i = 0; i < batch && made + i < hashes; ++i) {
                lines.push_back(MakeLine(rng, capture, nullptr));
                if (i % 10 == 0) sample.push_back(lines.back());
            }
            made += static_cast<long long>(lines.size());
            if (made <= held) continue;
            memory->RecordScan(capture, lines);
            memory->MergeAll();
            filled = std::max(held, made);
            std::fprintf(stderr, "\r  filled %lld hashes", made);
        }
        std::fprintf(stderr, "\n");
        const tavorin::memory::MemoryStats filledStats = memory->Stats();
        std::printf("filled %lld remembered hashes (%lld sightings) in %.1f s\n",
                    static_cast<long long>(filledStats.hashes),
                    static_cast<long long>(filledStats.sightings),
                    Seconds(fillStart, Clock::now()));

        // Recording the hash lines of generated threads, scanned first: two
        // sets, the second for the full recent tier.
        std::vector<std::string> scanned;
        std::vector<std::string> later;
        double scanSeconds = 0;
        std::uint32_t seed = 1;
        for (std::vector<std::string>* into : {&scanned, &later}) {
            for (; static_cast<long long>(into->size()) < lineGoal; ++seed) {
                const std::string thread = dir + "thread.txt";
                std::FILE* out = std::fopen(thread.c_str(), "wb");
                tavorin::bench::ThreadShape shape;
                shape.bytes = static_cast<std::uint64_t>(mb * (1 << 20));
                shape.seed = seed + static_cast<std::uint32_t>(filled);
                tavorin::bench::WriteThread(out, shape);
                std::fclose(out);
                CollectSink sink;
                sink.lines = into;
                sink.max = static_cast<std::size_t>(lineGoal);
                const auto a = Clock::now();
                tavorin::text::ScanThreadFile(thread, "20261231120000.TXT", kHeaderRule, sink);
                if (into == &scanned) scanSeconds += Seconds(a, Clock::now());
                std::filesystem::remove(thread);
            }
        }
        // The background work, as the worker runs it between its jobs: the
        // recordings' log copied into the file, then the merge step by step.
        auto background = [&](const char* what) {
            const long long recent = memory->RecentHashes();
            const auto a = Clock::now();
            memory->Checkpoint();
            const double copy = Seconds(a, Clock::now());
            int steps = 0;
            double longest = 0;
            for (bool more = true; more;) {
                const auto b = Clock::now();
                more = memory->MergeStep();
                longest = std::max(longest, Seconds(b, Clock::now()));
                ++steps;
            }
            std::printf(
                "background after %s: the log copied in %.3f s, then %lld recent hashes merged in "
                "%d steps: %.1f s in all, the longest step %.3f s   goal: a step <= 0.1 s (the "
                "labels wait for one at most)\n",
                what, copy, recent, steps, Seconds(a, Clock::now()), longest);
        };

        const auto recordStart = Clock::now();
        memory->RecordScan("20261231120000.TXT", scanned);
        const double record = Seconds(recordStart, Clock::now());
        std::printf(
            "recording %zu hash lines (%.0f MB threads, scan %.2f s): %.3f s   goal <= 1 s\n",
            scanned.size(), mb, scanSeconds, record);
        // What the packed names add to that recording: the same lines' names
        // packed and written on their own, in a transaction left undone.
        {
            std::vector<std::pair<std::string, std::string>> pairs;
            for (const std::string& line : scanned)
                pairs.emplace_back(Field(line, 6), Field(line, 3));
            std::sort(pairs.begin(), pairs.end());
            const auto a = Clock::now();
            tavorin::memory::sql::Transaction undone(memory->Handle(), memory->Path());
            tavorin::memory::NameBlockWriter writer(memory->Handle(), memory->Path());
            for (const auto& [hash, name] : pairs) writer.Add(hash, name);
            writer.Flush();
            std::printf("  of which the packed names of its %zu lines: %.3f s\n", pairs.size(),
                        Seconds(a, Clock::now()));
        }
        // The same capture again (a second press of 検索 over the same text).
        const auto again = Clock::now();
        memory->RecordScan("20261231130000.TXT", scanned);
        std::printf("recording the same lines again as a new capture: %.3f s   goal <= 1 s\n",
                    Seconds(again, Clock::now()));
        background("these two recordings");
        // New lines into a recent tier just short of a merge: the slowest a
        // recording gets between merges.
        {
            const long long topUp =
                tavorin::memory::HashMemory::kMergeStart - 1 - memory->RecentHashes();
            std::vector<std::string> lines;
            for (long long i = 0; i < topUp; ++i)
                lines.push_back(MakeLine(fresh, "20261231110000.TXT", nullptr));
            memory->RecordScan("20261231110000.TXT", lines);
        }
        const long long recentBefore = memory->RecentHashes();
        const auto full = Clock::now();
        memory->RecordScan("20261231140000.TXT", later);
        std::printf(
            "recording %zu new hash lines into a recent tier of %lld hashes (a merge starts at "
            "%lld): %.3f s   goal <= 1 s\n",
            later.size(), recentBefore,
            static_cast<long long>(tavorin::memory::HashMemory::kMergeStart),
            Seconds(full, Clock::now()));

        // Labels of a rebuild: half the rows remembered, half new.
        std::vector<std::string> grid;
        grid.reserve(static_cast<std::size_t>(rows));
        std::mt19937_64 pick(7);
        for (long long i = 0; i < rows; ++i) {
            if (i % 2 == 0 && !sample.empty()) {
                // A remembered line as a later capture shows it again.
                const std::string& line = sample[pick() % sample.size()];
                const std::size_t capture = line.rfind(',', line.size() - 3);
                grid.push_back(line.substr(0, capture + 1) + "20261231120000.TXT,1");
            } else {
                grid.push_back(MakeLine(pick, "20261231120000.TXT", nullptr));
            }
        }
        for (int rep = 0; rep < 3; ++rep) {
            const auto a = Clock::now();
            const std::vector<tavorin::memory::MemoryLabel> labels = memory->Labels(grid);
            const double s = Seconds(a, Clock::now());
            std::size_t labelled = 0;
            for (const auto& l : labels) labelled += !l.text.empty();
            std::printf(
                "labels for %lld rows (%zu labelled) against %lld hashes, on the worker: %.3f s   "
                "goal <= 0.3 s\n",
                rows, labelled, static_cast<long long>(filledStats.hashes), s);
        }

        // The history search: the first page (what the dialog shows first).
        struct Query {
            const char* what;
            std::string text;
        } queries[] = {
            {"a common word", kTitles[3]},
            {"two words and an exclusion", std::string(kTitles[1]) + " .avi -" + kAll.substr(0, 5)},
            {"a hash", sample.empty() ? std::string("x") : Field(sample.back(), 6)},
            {"a word in no name", "nothing-like-this"},
            // About one name in 20,000 holds the first two words, one in 60 the third.
            {"words in few names", std::string(kTitles[0]) + " 4321 " + kDai + "12" + kWa},
        };
        for (const Query& q : queries) {
            for (int rep = 0; rep < 3; ++rep) {
                const auto a = Clock::now();
                tavorin::memory::HistoryQuery query = memory->Search(q.text);
                const std::vector<tavorin::memory::HistoryRow> first = query.Next(100);
                const double s = Seconds(a, Clock::now());
                std::printf("history search, %s: first %zu rows in %.1f ms   goal <= 200 ms\n",
                            q.what, first.size(), s * 1e3);
            }
        }

        background("the last recording");

        const tavorin::memory::MemoryStats stats = memory->Stats();
        std::printf(
            "database after the merge: %.1f MB for %lld hashes, %lld sightings: %.0f bytes per "
            "sighting   goal <= 200\n",
            stats.bytes / 1048576.0, static_cast<long long>(stats.hashes),
            static_cast<long long>(stats.sightings),
            stats.sightings ? static_cast<double>(stats.bytes) / stats.sightings : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_memory: %s\n", e.what());
        return 1;
    }
    if (!keep) std::filesystem::remove_all(dir);
    return 0;
}
