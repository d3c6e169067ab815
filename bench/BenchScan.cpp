// bench_scan [--mb N] [--seed N] [--reps N] [FILE...]
//
// Scans generated threads (or the given files) as captures and prints the
// throughput, the time of `rg -o -a '[0-9A-Fa-f]{32}'` on the same file in the
// same run with the ratio of the two, and the resident memory of a scan in a
// fresh process. Without files it generates a hash thread and a thread
// without any hash line. Figures only: it never fails on a time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "BenchProcess.h"
#include "ThreadGenerator.h"
#include "text/ThreadScan.h"

extern char** environ;

namespace {

// The default post header rule: 名前 投稿日 ID.
const std::string kHeaderRule = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";

// What any caller needs at least: the result lines seen and the trips, each
// once, as the trip box gets them.
struct CountingSink : tavorin::text::ScanSink {
    std::size_t results = 0;
    std::size_t bytes = 0;
    std::unordered_set<std::string> trips;
    std::size_t lines = 0;
    CountingSink() { trips.reserve(1 << 16); }
    void OnLine() override { ++lines; }
    void OnResult(const std::string& resultLine, std::string_view trip) override
    {
        ++results;
        bytes += resultLine.size();
        if (!trip.empty() && !trips.count(std::string(trip))) trips.emplace(trip);
    }
};

// Keeps what the window keeps as well: every result line.
struct ResultListSink : tavorin::text::ScanSink {
    std::vector<std::string> results;
    std::unordered_set<std::string> trips;
    std::size_t lines = 0;
    void OnLine() override { ++lines; }
    void OnResult(const std::string& resultLine, std::string_view trip) override
    {
        results.push_back(resultLine);
        if (!trip.empty() && !trips.count(std::string(trip))) trips.emplace(trip);
    }
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void WarmPageCache(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    static char buf[1 << 20];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
    ::close(fd);
}

void Report(const std::string& path, int reps, const char* self)
{
    WarmPageCache(path);
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    auto timeScan = [&](auto& sink) {
        using Sink = std::remove_reference_t<decltype(sink)>;
        double best = 1e30;
        for (int i = 0; i < reps; ++i) {
            Sink fresh;
            auto a = Clock::now();
            tavorin::text::ScanThreadFile(path, "20050101123456.TXT", kHeaderRule, fresh);
            auto b = Clock::now();
            best = std::min(best, Seconds(a, b));
            if (i == 0) sink = std::move(fresh);
        }
        return best;
    };
    CountingSink counted;
    const double best = timeScan(counted);
    ResultListSink kept;
    const double keeping = timeScan(kept);
    std::printf("%s: %.1f MB, %zu lines, %zu result lines, %zu distinct trips\n", path.c_str(), mb,
                counted.lines, counted.results, counted.trips.size());
    std::printf("  scan  %8.1f ms  %8.0f MB/s\n", best * 1e3, mb / best);
    std::printf("  scan keeping every result line: %.1f ms  %.0f MB/s\n", keeping * 1e3,
                mb / keeping);

    double rgBest = 1e30;
    for (int i = 0; i < reps; ++i) {
        double t = tavorin::bench::RunDrained({"rg", "-o", "-a", "[0-9A-Fa-f]{32}", path});
        if (t < 0) {
            rgBest = -1;
            break;
        }
        rgBest = std::min(rgBest, t);
    }
    if (rgBest > 0) {
        std::printf("  rg    %8.1f ms  %8.0f MB/s   scan/rg = %.2f\n", rgBest * 1e3, mb / rgBest,
                    best / rgBest);
    } else {
        std::printf("  rg    not available\n");
    }
    std::string peak;
    if (tavorin::bench::RunDrained({self, "--rss-probe", path}, &peak) >= 0) {
        std::printf("  peak resident memory of a scan in a fresh process: %s\n", peak.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--rss-probe") == 0) {
        ResultListSink sink;
        tavorin::text::ScanThreadFile(argv[2], "20050101123456.TXT", kHeaderRule, sink);
        // The high-water mark of this process's own memory, result lines included.
        std::FILE* status = std::fopen("/proc/self/status", "r");
        char line[256];
        while (status && std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                std::printf("%.1f MB (%zu result lines kept)", std::atol(line + 6) / 1024.0,
                            sink.results.size());
            }
        }
        if (status) std::fclose(status);
        return 0;
    }
    double megabytes = 40;
    std::uint32_t seed = 1;
    int reps = 5;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--mb" && i + 1 < argc) {
            megabytes = std::atof(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--reps" && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else {
            files.push_back(a);
        }
    }
    std::filesystem::path dir;
    if (files.empty()) {
        dir = std::filesystem::temp_directory_path() /
              ("tavorin_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (bool hashes : {true, false}) {
            std::string path = (dir / (hashes ? "thread.TXT" : "nohash.TXT")).string();
            tavorin::bench::ThreadShape shape;
            shape.bytes = static_cast<std::uint64_t>(megabytes * (1 << 20));
            shape.seed = seed;
            shape.hashes = hashes;
            std::FILE* out = std::fopen(path.c_str(), "wb");
            if (!out) {
                std::perror(path.c_str());
                return 0;
            }
            tavorin::bench::WriteThread(out, shape);
            std::fclose(out);
            files.push_back(path);
        }
    }
    for (const std::string& f : files) {
        try {
            Report(f, reps, argv[0]);
        } catch (const std::exception& e) {
            std::printf("%s: %s\n", f.c_str(), e.what());
        }
    }
    if (!dir.empty()) std::filesystem::remove_all(dir);
    return 0;
}
