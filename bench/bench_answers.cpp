// bench_answers [--reps N]
//
// Over the generated captures of the post viewer's benchmark (seed 7, 500 KB
// and 5,000 KB: about 1,560 and 15,400 posts):
// - reading the anchors of every line of the larger one (goal 10 ms);
// - the warning summary of every row of each, with the default warning
//   words, for both anchor rules: the index of the capture, the finder and
//   the summaries together (goals 20 ms and 150 ms);
// - one post extraction per row for comparison, as the window would need
//   without the index;
// - 30,000 posts that all show one hash, every row's summary with the tip's
//   20 lines as the window asks (goal 150 ms, like the larger capture), and
//   the post viewer's extraction of one of its rows.
// Figures only: it never fails on a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ThreadGenerator.h"
#include "base/TextFile.h"
#include "text/AnswerWarnings.h"
#include "text/PostExtract.h"
#include "text/PostIndex.h"
#include "text/ThreadScan.h"

namespace {

using namespace tavorin;
using namespace tavorin::base;
using namespace tavorin::text;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// 名前 投稿日 ID
const std::string kRule = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";
// 捏造 破損 警告 注意 地雷 途切れ ウイルス 偽 グロ
const std::string kWords =
    "\x9d\x73\x91\xa2 \x94\x6a\x91\xb9 \x8c\x78\x8d\x90 \x92\x8d\x88\xd3 \x92\x6e\x97\x8b "
    "\x93\x72\x90\xd8\x82\xea \x83\x45\x83\x43\x83\x8b\x83\x58 \x8b\x55 \x83\x4f\x83\x8d";

std::string Generate(std::uint64_t bytes)
{
    bench::ThreadShape shape;
    shape.bytes = bytes;
    shape.seed = 7;
    std::FILE* f = std::tmpfile();
    if (!f) {
        std::perror("tmpfile");
        std::exit(1);
    }
    bench::WriteThread(f, shape);
    std::rewind(f);
    std::string out;
    char buf[1 << 16];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    std::fclose(f);
    return out;
}

struct Collect : ScanSink {
    std::vector<std::string> results;
    void OnResult(const std::string& line, std::string_view) override { results.push_back(line); }
};

// Processor time of this process: the figure a busy machine disturbs less.
double CpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BenchAnchors(const std::string& capture, int reps)
{
    const std::vector<std::string> lines = SplitTextFileLines(capture);
    std::vector<double> times, cpu;
    std::size_t anchors = 0;
    LineAnchors found;
    for (int rep = 0; rep < reps; ++rep) {
        const double c0 = CpuMs();
        const auto t0 = Clock::now();
        anchors = 0;
        for (const std::string& line : lines) {
            found.Clear();
            ReadAnchors(line, found);
            anchors += found.anchors.size();
        }
        times.push_back(MsSince(t0));
        cpu.push_back(CpuMs() - c0);
    }
    std::printf("anchors  %zu lines, %zu anchors: median %.2f ms, processor %.2f ms (goal 10 ms)\n",
                lines.size(), anchors, Median(times), Median(cpu));
}

void BenchSummary(const std::string& capture, const char* label, double goal, int reps)
{
    Collect sink;
    ThreadScanner scanner("20060101000000.TXT", kRule);
    scanner.FeedText(capture, sink);
    std::vector<AnswerRow> rows;
    for (const std::string& line : sink.results) rows.push_back(AnswerRowOf(line));
    const std::vector<std::string> words = WarningWords(kWords);

    for (AnchorRule rule : {AnchorRule::Plain, AnchorRule::Wide}) {
        std::vector<double> total, indexTimes, finderTimes, prepareTimes, cpu;
        std::size_t posts = 0, warned = 0, answers = 0;
        for (int rep = 0; rep < reps; ++rep) {
            const double c0 = CpuMs();
            const auto t0 = Clock::now();
            const PostIndex index(capture, kRule);
            indexTimes.push_back(MsSince(t0));
            const auto t1 = Clock::now();
            AnswerFinder finder(index, rule, words);
            finderTimes.push_back(MsSince(t1));
            const auto t2 = Clock::now();
            finder.Prepare(rows);
            prepareTimes.push_back(MsSince(t2));
            const std::vector<WarningSummary> summaries = finder.Summaries(rows);
            total.push_back(MsSince(t0));
            cpu.push_back(CpuMs() - c0);
            posts = index.Posts().size() - 1;
            warned = 0;
            for (const WarningSummary& s : summaries) warned += s.Warns();
            if (rep == 0)
                for (const AnswerRow& row : rows)
                    answers += finder.Answers(row.postNumber, row.hash).size();
        }
        std::printf(
            "summary  %-5s %s rule: %zu posts, %zu hits, %zu warn, %.1f answers a row: median "
            "%.2f ms, processor %.2f ms (index %.2f ms, finder %.2f ms, hashes %.2f ms) (goal %.0f "
            "ms)\n",
            label, rule == AnchorRule::Wide ? "wide " : "plain", posts, rows.size(), warned,
            static_cast<double>(answers) / static_cast<double>(rows.size()), Median(total),
            Median(cpu), Median(indexTimes), Median(finderTimes), Median(prepareTimes), goal);
    }

    if (std::getenv("BENCH_NO_EXTRACT")) return;
    // Without the index: one extraction per row (a sample of rows, scaled).
    const std::size_t sample = std::min<std::size_t>(rows.size(), 100);
    const auto t0 = Clock::now();
    for (std::size_t i = 0; i < sample; ++i) {
        const AnswerRow& row = rows[i * rows.size() / sample];
        PostLists lists;
        ExtractPostsFromBytes(row.postNumber, row.hash, capture, kRule, lists);
    }
    std::printf("         %-5s one extraction per row instead: about %.0f ms for all rows\n", label,
                MsSince(t0) / static_cast<double>(sample) * static_cast<double>(rows.size()));
}

void BenchOneHash(int reps)
{
    const std::string hash = "0123456789abcdef0123456789abcdef";
    // 捏造 in every hundredth post, and some answers by anchor.
    const std::string warning = "\x9d\x73\x91\xa2";
    std::string capture;
    std::vector<std::string> numbers;
    for (int n = 1; n <= 30000; ++n) {
        numbers.push_back(std::to_string(n));
        capture += numbers.back() +
                   " \x96\xbc\x91\x4f\x81\x46x \x93\x8a\x8d\x65\x93\xfa\x81\x46"
                   "2006/01/01 ID:abc\r\n";
        if (n % 50 == 7)
            capture +=
                ">>" + std::to_string(n - 3) + " " + (n % 100 == 7 ? warning : "ok") + "\r\n";
        else
            capture += "f" + numbers.back() + ".avi 1,234 " + hash + "\r\n" +
                       (n % 100 == 50 ? warning + "\r\n" : "");
    }
    std::vector<AnswerRow> rows;
    for (const std::string& n : numbers) rows.push_back({n, hash, ""});
    const std::vector<std::string> words = WarningWords(kWords);
    for (AnchorRule rule : {AnchorRule::Plain, AnchorRule::Wide}) {
        std::vector<double> total;
        std::size_t warned = 0;
        for (int rep = 0; rep < reps; ++rep) {
            const auto t0 = Clock::now();
            const PostIndex index(capture, kRule);
            AnswerFinder finder(index, rule, words);
            const std::vector<WarningSummary> summaries = finder.Summaries(rows, 20);
            total.push_back(MsSince(t0));
            warned = 0;
            for (const WarningSummary& s : summaries) warned += s.Warns();
        }
        std::printf(
            "one hash %s rule: 30000 posts, %zu rows, %zu warn: median %.2f ms (goal 150 ms)\n",
            rule == AnchorRule::Wide ? "wide " : "plain", rows.size(), warned, Median(total));
    }
    std::vector<double> viewer;
    std::size_t answers = 0;
    for (int rep = 0; rep < reps; ++rep) {
        const auto t0 = Clock::now();
        PostLists lists;
        ExtractPostsFromBytes("15000", hash, capture, kRule, lists);
        viewer.push_back(MsSince(t0));
        answers = lists.answerTexts.size();
    }
    std::printf(
        "one hash: the post viewer's extraction of row 15000: %zu answers, median %.2f ms\n",
        answers, Median(viewer));
}

}  // namespace

int main(int argc, char** argv)
{
    int reps = 5;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--reps") == 0) reps = std::max(1, std::atoi(argv[i + 1]));
    const std::string small = Generate(500u << 10);
    const std::string large = Generate(5000u << 10);
    BenchAnchors(large, reps);
    BenchSummary(small, "small", 20, reps);
    BenchSummary(large, "large", 150, reps);
    BenchOneHash(reps);
    return 0;
}
