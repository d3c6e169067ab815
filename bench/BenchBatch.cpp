// bench_batch [--reps N] [--files N] [--kb N] [--mb N] [--threads N] [--skip-files]
//             [--files-only]
//
// Times the real `tavorin scan`, into a pipe and into a file, on a generated
// 42 MB thread and on a denser one of the same size, each beside
// `rg -o -a '[0-9A-Fa-f]{32}'` on the same file, then on 2,000 thread files of
// 500 KB (16 distinct ones repeated) and on 400 distinct dense threads of
// 500 KB (some 2,400 posts each), beside `rg -o -a -j N` with N the cores this
// process may use, into a pipe, a file and /dev/null. It also times the scan in this process cut
// into chunks beside the scan on one thread, with output formatted as the batch mode formats it.
// Run it under `taskset -c 0,1` for the figures with two cores; `tavorin scan` bound to one core
// stands for the sequential scan. Best of N runs; the page cache is warmed first. Figures only.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchProcess.h"
#include "ThreadGenerator.h"
#include "text/ThreadScan.h"
#include "text/WorkerPool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The default post header rule: 名前 投稿日 ID.
const std::string kHeaderRule = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";

double Best(int reps, const std::function<double()>& run)
{
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        const double t = run();
        if (t < 0) return -1;
        best = std::min(best, t);
    }
    return best;
}

void WarmPageCache(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    static char buf[1 << 20];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
    ::close(fd);
}

// The same run with the child bound to the first core of ours: its scan then
// has one worker and runs as the sequential scan did before the threads.
double RunOnOneCore(const std::vector<std::string>& args, std::size_t* bytesOut = nullptr)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &mine)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    sched_setaffinity(0, sizeof one, &one);  // the child inherits it
    const double t = tavorin::bench::RunDrained(args, nullptr, bytesOut);
    sched_setaffinity(0, sizeof mine, &mine);
    return t;
}

bool HaveRg() { return tavorin::bench::RunDrained({"rg", "--version"}) >= 0; }

void Ratio(const char* what, double ours, double theirs, double goal, const char* condition)
{
    if (theirs < 0) {
        std::printf("  %-34s rg not found: ratio skipped\n", what);
        return;
    }
    const double r = ours / theirs;
    std::printf("  %-34s %.3f  goal <= %.2f %s  %s\n", what, r, goal, condition,
                r <= goal ? "met" : "NOT met");
}

// Formats the result lines as the batch mode writes them, CP932 with CR LF.
struct FormatSink : tavorin::text::ScanSink {
    std::string text;
    std::size_t results = 0;
    void OnLines(std::size_t) override {}
    void OnResult(const std::string& line, std::string_view) override
    {
        ++results;
        text += line;
        text += "\r\n";
        if (text.size() > (64 << 10)) text.clear();
    }
};

double InProcess(const std::string& path, const tavorin::text::ScanPlan& plan, int reps)
{
    return Best(reps, [&] {
        FormatSink sink;
        const auto a = Clock::now();
        tavorin::text::ScanThreadFile(path, "20050101123456.TXT", kHeaderRule, sink, plan);
        return std::chrono::duration<double>(Clock::now() - a).count();
    });
}

void BigThread(const std::string& label, const std::string& path, const std::string& home, int reps,
               bool rg)
{
    WarmPageCache(path);
    const double mb = static_cast<double>(fs::file_size(path)) / 1e6;
    std::size_t out = 0;
    const double ours = Best(reps, [&] {
        return tavorin::bench::RunDrained({TAVORIN_EXE, "--home", home, "scan", path}, nullptr,
                                          &out);
    });
    const std::string outFile = path + ".out";
    const double intoFile = Best(reps, [&] {
        return tavorin::bench::RunIntoFile({TAVORIN_EXE, "--home", home, "scan", path}, outFile);
    });
    fs::remove(outFile);
    const double oneCore = Best(reps, [&] {
        return RunOnOneCore({TAVORIN_EXE, "--home", home, "scan", path});
    });
    const double theirs =
        rg ? Best(
                 reps,
                 [&] {
                     return tavorin::bench::RunDrained({"rg", "-o", "-a", "[0-9A-Fa-f]{32}", path});
                 })
           : -1;
    const double sequential = InProcess(path, tavorin::text::ScanPlan::Sequential(), reps);
    const double parallel = InProcess(path, tavorin::text::ScanPlan{}, reps);
    std::printf("%s: %.1f MB, %.1f MB of output\n", label.c_str(), mb, out / 1e6);
    std::printf(
        "  tavorin scan %8.1f ms into a pipe, %.1f ms into a file, bound to one core (the "
        "sequential scan) %.1f ms\n",
        ours * 1e3, intoFile * 1e3, oneCore * 1e3);
    if (theirs >= 0) std::printf("  rg           %8.1f ms into a pipe\n", theirs * 1e3);
    Ratio("tavorin scan (pipe) / rg:", ours, theirs, 0.25, "(>= 4 cores)");
    Ratio("tavorin scan (file) / rg:", intoFile, theirs, 0.25, "(>= 4 cores)");
    std::printf("  %-34s %.3f  goal <= 1.00 (2 cores)  %s\n",
                "tavorin scan / one core:", ours / oneCore, ours <= oneCore ? "met" : "NOT met");
    std::printf("  in process: one thread %.1f ms, in chunks %.1f ms\n", sequential * 1e3,
                parallel * 1e3);
    std::printf("  in process, chunk size:");
    for (std::size_t kb : {128, 256, 512, 1024, 2048}) {
        tavorin::text::ScanPlan plan;
        plan.chunkBytes = kb << 10;
        std::printf("  %zu KB %.1f ms", kb, InProcess(path, plan, reps) * 1e3);
    }
    std::printf("\n");
    std::printf("  %-34s %.3f  goal <= 1.00 (2 cores)  %s\n",
                "in chunks / one thread:", parallel / sequential,
                parallel <= sequential ? "met" : "NOT met");
}

// Where the threads start to pay: small captures, one thread against chunks.
void Threshold(const fs::path& dir, int reps)
{
    std::printf("threshold (default chunks):");
    for (std::size_t kb : {128, 256, 512, 1024, 2048, 4096}) {
        const std::string path = (dir / "small.TXT").string();
        tavorin::bench::ThreadShape shape;
        shape.bytes = kb << 10;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        tavorin::bench::WriteThread(f, shape);
        std::fclose(f);
        tavorin::text::ScanPlan chunked;
        chunked.sequentialBelow = 0;
        chunked.chunkBytes =
            std::min<std::size_t>(tavorin::text::ScanPlan::kChunkBytes, (kb << 10) / 8);
        const double one = InProcess(path, tavorin::text::ScanPlan::Sequential(), reps * 4);
        const double many = InProcess(path, chunked, reps * 4);
        std::printf("  %zu KB %.2f/%.2f ms", kb, one * 1e3, many * 1e3);
        fs::remove(path);
    }
    std::printf("  (one thread/chunks; threads used from %zu KB)\n",
                tavorin::text::ScanPlan::kSequentialBelow >> 10);
}

// distinct: that many different threads, the rest copies of them (the
// generator is slower than the scan). dense: short posts, nearly all with
// hash lines.
void ManyFiles(const fs::path& dir, const std::string& home, int files, int kb, int reps, bool rg,
               int distinct, bool dense)
{
    const fs::path sub = dir / "files";
    fs::create_directories(sub);
    std::vector<std::string> paths;
    for (int i = 0; i < files; ++i) {
        const std::string path = (sub / ("thread" + std::to_string(i) + ".TXT")).string();
        if (i < distinct) {
            tavorin::bench::ThreadShape shape;
            shape.bytes = static_cast<std::uint64_t>(kb) << 10;
            shape.dense = dense;
            shape.seed = static_cast<std::uint32_t>(100 + i);
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f) return;
            tavorin::bench::WriteThread(f, shape);
            std::fclose(f);
        } else {
            fs::copy_file(paths[static_cast<std::size_t>(i % distinct)], path);
        }
        paths.push_back(path);
    }
    for (const std::string& p : paths) WarmPageCache(p);
    const unsigned n = tavorin::text::WorkerPool::MachineThreads();
    std::vector<std::string> ours{TAVORIN_EXE, "--home", home, "scan"};
    ours.insert(ours.end(), paths.begin(), paths.end());
    std::vector<std::string> theirs{"rg", "-o", "-a", "-j", std::to_string(n), "[0-9A-Fa-f]{32}"};
    theirs.insert(theirs.end(), paths.begin(), paths.end());
    std::size_t out = 0;
    const double t = Best(reps, [&] { return tavorin::bench::RunDrained(ours, nullptr, &out); });
    const std::string outFile = (dir / "files.out").string();
    const double tFile = Best(reps, [&] { return tavorin::bench::RunIntoFile(ours, outFile); });
    fs::remove(outFile);
    const double r = rg ? Best(reps, [&] { return tavorin::bench::RunDrained(theirs); }) : -1;
    // rg writes much faster to /dev/null than into a pipe, so both into
    // /dev/null is the stricter comparison; taken in turns, so that a busy
    // machine weighs on both alike.
    double tNull = 1e30;
    double rNull = rg ? 1e30 : -1;
    for (int i = 0; i < reps; ++i) {
        tNull = std::min(tNull, tavorin::bench::RunIntoFile(ours, "/dev/null"));
        if (rg) rNull = std::min(rNull, tavorin::bench::RunIntoFile(theirs, "/dev/null"));
    }
    std::printf("%d %s files of %d KB (%d distinct, %.0f MB), %u threads, %.1f MB of output\n",
                files, dense ? "dense" : "thread", kb, std::min(files, distinct),
                files * kb / 1024.0, n, out / 1e6);
    std::printf(
        "  tavorin scan %8.1f ms into a pipe, %.1f ms into a file, %.1f ms into /dev/null\n",
        t * 1e3, tFile * 1e3, tNull * 1e3);
    if (r >= 0)
        std::printf("  rg -j %-6u %8.1f ms into a pipe, %.1f ms into /dev/null\n", n, r * 1e3,
                    rNull * 1e3);
    Ratio("tavorin scan (pipe) / rg -j N:", t, r, 0.5, "");
    Ratio("tavorin scan (file) / rg -j N:", tFile, r, 0.5, "");
    Ratio("tavorin scan / rg -j N, /dev/null:", tNull, rNull, 0.5, "");
    fs::remove_all(sub);
}

}  // namespace

int main(int argc, char** argv)
{
    int reps = 5;
    int files = 2000;
    int threads = 400;
    int kb = 500;
    double mb = 40;
    bool skipFiles = false;
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--reps" && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--files" && i + 1 < argc) {
            files = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--threads" && i + 1 < argc) {
            threads = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--kb" && i + 1 < argc) {
            kb = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--mb" && i + 1 < argc) {
            mb = std::atof(argv[++i]);
        } else if (a == "--skip-files") {
            skipFiles = true;
        } else if (a == "--files-only") {
            filesOnly = true;
        }
    }
    const bool rg = HaveRg();
    std::printf("cores this process may use: %u of %ld%s\n",
                tavorin::text::WorkerPool::MachineThreads(), sysconf(_SC_NPROCESSORS_ONLN),
                rg ? "" : "; rg not found");
    const fs::path dir =
        fs::temp_directory_path() / ("tavorin_bench_batch_" + std::to_string(::getpid()));
    fs::create_directories(dir / "home");
    const std::string home = (dir / "home").string();
    try {
        for (bool dense : {false, true}) {
            if (filesOnly) break;
            const std::string path = (dir / (dense ? "dense.TXT" : "thread.TXT")).string();
            tavorin::bench::ThreadShape shape;
            shape.bytes = static_cast<std::uint64_t>(mb * (1 << 20));
            shape.dense = dense;
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f) {
                std::perror(path.c_str());
                break;
            }
            tavorin::bench::WriteThread(f, shape);
            std::fclose(f);
            BigThread(dense ? "dense thread" : "thread", path, home, reps, rg);
            fs::remove(path);
        }
        if (!filesOnly) Threshold(dir, reps);
        if (!skipFiles) {
            ManyFiles(dir, home, files, kb, std::max(1, reps / 2), rg, 16, false);
            ManyFiles(dir, home, threads, kb, std::max(1, reps / 2), rg, threads, true);
        }
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
    }
    fs::remove_all(dir);
    return 0;
}
