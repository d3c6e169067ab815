// bench_filter [--lines N] [--reps N]
//
// A filter-only pass over a million result lines (scanned from generated
// threads): the keyword of the candidates below that keeps closest to half of
// them, and the same with a trip. Prints the time of the grids' loop of today,
// of the filter over lines split once on one thread and on the worker
// threads, and the one-time split, beside the goal. Then the regex filter
// (the setting RegexFilter) with typical patterns beside the plain rule's
// time and the goal of twice that. Figures only.
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ThreadGenerator.h"
#include "text/PostHeader.h"
#include "text/ResultFields.h"
#include "text/ResultFilter.h"
#include "text/ThreadScan.h"
#include "text/WorkerPool.h"
#include "view/RegexRule.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kHeaderRule = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";

double Best(int reps, const std::function<void()>& run)
{
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        const auto a = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - a).count());
    }
    return best;
}

std::vector<std::string> Lines(std::size_t want)
{
    struct Keep : tavorin::text::ScanSink {
        std::vector<std::string> lines;
        void OnResult(const std::string& line, std::string_view) override { lines.push_back(line); }
    } keep;
    tavorin::bench::ThreadShape shape;
    shape.bytes = 40u << 20;
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    tavorin::bench::WriteThread(out, shape);
    std::fclose(out);
    // Several captures of the same thread, as after a few presses of 検索.
    for (int capture = 0; keep.lines.size() < want; ++capture) {
        tavorin::text::ScanThreadBytes(std::string_view(data, size),
                                       "2005010112" + std::to_string(1000 + capture) + ".TXT",
                                       kHeaderRule, keep);
    }
    std::free(data);
    keep.lines.resize(want);
    return keep.lines;
}

// The grids' loop of today, counting the rows it would fill.
std::size_t TodaysLoop(const std::vector<std::string>& lines, const std::string& keyword,
                       const std::string& trip)
{
    const tavorin::text::WordRule rule(keyword);
    tavorin::text::ResultFields fields;
    std::size_t rows = 0;
    for (const std::string& line : lines) {
        if (!keyword.empty() && !rule.Matches(line)) continue;
        fields.Split(line);
        if (!trip.empty() && fields.trip() != trip) continue;
        ++rows;
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t want = 1000000;
    int reps = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--lines" && i + 1 < argc) want = std::strtoul(argv[++i], nullptr, 10);
        if (a == "--reps" && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
    }
    const std::vector<std::string> lines = Lines(want);
    std::printf("%zu result lines, %u worker threads\n", lines.size(),
                tavorin::text::WorkerPool::MachineThreads());

    // File name extensions and ◆: the candidate keeping closest to half.
    const std::vector<std::string> candidates = {
        "avi", "-avi -mpg -zip", "-zip -rar", "-avi -ogm -rar", "\x81\x9f", "-\x81\x9f"};
    std::string keyword;
    double bestShare = 2;
    for (const std::string& k : candidates) {
        const double share = static_cast<double>(TodaysLoop(lines, k, "")) / lines.size();
        if (std::abs(share - 0.5) < std::abs(bestShare - 0.5)) {
            bestShare = share;
            keyword = k;
        }
    }
    std::string trip;
    {
        tavorin::text::ResultFields fields;
        for (const std::string& line : lines) {
            fields.Split(line);
            if (!fields.trip().empty()) {
                trip = std::string(fields.trip());
                break;
            }
        }
    }

    std::unique_ptr<tavorin::text::ResultFilter> filter;
    const double split =
        Best(1, [&] { filter = std::make_unique<tavorin::text::ResultFilter>(lines); });
    const tavorin::text::ResultFilter alone(lines, nullptr, lines.size() + 1);
    std::printf("split once into fields: %.1f ms (at the scan, not per filter)\n", split * 1e3);
    for (const std::string& t : {std::string(), trip}) {
        std::size_t kept = 0;
        const double today = Best(reps, [&] { kept = TodaysLoop(lines, keyword, t); });
        const double one = Best(reps, [&] { (void)alone.Filter(keyword, t); });
        tavorin::text::ResultFilter::Kept rows;
        const double many = Best(reps, [&] { rows = filter->Filter(keyword, t); });
        std::printf("keyword keeping %.0f%%%s: %zu rows\n", 100.0 * kept / lines.size(),
                    t.empty() ? "" : ", and a trip", rows.winny.size() + rows.share.size());
        std::printf("  today's loop (test only)  %7.1f ms\n", today * 1e3);
        std::printf("  split once, one thread    %7.1f ms\n", one * 1e3);
        std::printf(
            "  split once, all workers   %7.1f ms   goal <= 60 ms from the last key to "
            "the swapped rows  %s\n",
            many * 1e3, many <= 0.060 ? "(filter part within it)" : "(filter alone over it)");
    }

    // The regex filter: compiled once, JIT, the byte test in front, matched
    // with PCRE2 itself (QRegularExpression::match's figure beside it).
    const double plainOne = Best(reps, [&] { (void)alone.Filter(keyword, ""); });
    const double plainMany = Best(reps, [&] { (void)filter->Filter(keyword, ""); });
    std::printf(
        "regex filter over the file names (plain rule: the keyword above, %.1f ms on one "
        "thread, %.1f ms on all workers)\n",
        plainOne * 1e3, plainMany * 1e3);
    for (const char* pattern : {"第0[1-5]話", "第[1-5]話", "(?:第|#)[1-5]話"}) {
        const tavorin::view::RegexRule rule(QString::fromUtf8(pattern));
        struct Slow : tavorin::text::NameRule {
            const tavorin::view::RegexRule& rule;
            explicit Slow(const tavorin::view::RegexRule& r) : rule(r) {}
            bool Matches(std::string_view name) const override
            {
                return rule.MatchesWithoutPrefilter(name);
            }
        } slow(rule);
        struct ThroughQt : tavorin::text::NameRule {
            const tavorin::view::RegexRule& rule;
            explicit ThroughQt(const tavorin::view::RegexRule& r) : rule(r) {}
            bool Matches(std::string_view name) const override
            {
                return rule.MatchesThroughQt(name);
            }
        } throughQt(rule);
        tavorin::text::ResultFilter::Kept rows;
        const double one = Best(reps, [&] { rows = alone.Filter(rule, ""); });
        const double many = Best(reps, [&] { rows = filter->Filter(rule, ""); });
        const double slowMany = Best(reps, [&] { (void)filter->Filter(slow, ""); });
        const double qtOne = Best(reps, [&] { (void)alone.Filter(throughQt, ""); });
        const double ratio = many / plainMany;
        std::printf(
            "  %-16s %7zu rows  one thread %7.1f ms (%.2f x)  all workers %7.1f ms "
            "(%.2f x plain; goal <= 2 x: %s)  without the byte test %7.1f ms  one thread "
            "through QRegularExpression::match %7.1f ms\n",
            pattern, rows.winny.size() + rows.share.size(), one * 1e3, one / plainOne, many * 1e3,
            ratio, ratio <= 2 ? "met" : "missed", slowMany * 1e3, qtOne * 1e3);
    }
    return 0;
}
