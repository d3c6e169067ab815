// bench_long_line [--mb N] [FILE]
//
// The peak memory of scanning a file that is one long line without a line
// break (a saved page gone wrong, or a file that is not a thread at all):
// the whole line has to be held to scan it, but only once. Scans in a fresh
// process, on one thread and on the worker pool, and prints each
// high-water mark beside the line's size. Figures
// only: it never fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchProcess.h"
#include "text/ThreadScan.h"

namespace {

// The default post header rule: 名前 投稿日 ID.
const std::string kHeaderRule = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";

struct NullSink : tavorin::text::ScanSink {
    std::size_t results = 0;
    void OnResult(const std::string&, std::string_view) override { ++results; }
};

long HighWaterKb()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    }
    if (status) std::fclose(status);
    return kb;
}

// Runs this program on the file in a fresh process; its peak in kB.
long PeakOfScanKb(const char* self, const std::string& path, bool sequential)
{
    std::string printed;
    if (tavorin::bench::RunDrained({self, "--probe", path, sequential ? "1" : "0"}, &printed) < 0)
        return -1;
    return printed.empty() ? -1 : std::atol(printed.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--probe") == 0) {
        NullSink sink;
        const tavorin::text::ScanPlan plan = std::strcmp(argv[3], "1") == 0
                                                 ? tavorin::text::ScanPlan::Sequential()
                                                 : tavorin::text::ScanPlan();
        tavorin::text::ScanThreadFile(argv[2], "20050101123456.TXT", kHeaderRule, sink, plan);
        std::printf("%ld\n", HighWaterKb());
        return 0;
    }
    double megabytes = 512;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mb") == 0 && i + 1 < argc) {
            megabytes = std::atof(argv[++i]);
        } else {
            file = argv[i];
        }
    }
    std::filesystem::path dir;
    if (file.empty()) {
        dir = std::filesystem::temp_directory_path() /
              ("bench_long_line." + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        file = (dir / "one-line.txt").string();
        // 作品 ... over and over, with no LF anywhere.
        const std::string piece = "\x8d\xec\x95\x69 abc.avi 123 ";
        std::string block;
        while (block.size() < (1u << 20)) block += piece;
        std::ofstream out(file, std::ios::binary);
        const auto total = static_cast<std::uintmax_t>(megabytes * 1024 * 1024);
        for (std::uintmax_t written = 0; written < total; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    const double lineMb = static_cast<double>(std::filesystem::file_size(file)) / (1024 * 1024);
    const long baseKb = PeakOfScanKb(argv[0], "/dev/null", true);
    const long sequentialKb = PeakOfScanKb(argv[0], file, true);
    const long parallelKb = PeakOfScanKb(argv[0], file, false);
    if (!dir.empty()) std::filesystem::remove_all(dir);
    if (sequentialKb < 0 || parallelKb < 0) {
        std::printf("bench_long_line: the probe did not run\n");
        return 0;
    }
    std::printf("scan of one line of %.0f MB without a line break:\n", lineMb);
    for (const auto& [what, peakKb] :
         {std::pair{"one thread", sequentialKb}, std::pair{"the worker pool", parallelKb}}) {
        const double extraMb = static_cast<double>(peakKb - std::max(0L, baseKb)) / 1024;
        std::printf("  %s: peak resident memory %.1f MB (%.1f MB above an empty scan)\n", what,
                    peakKb / 1024.0, extraMb);
        std::printf(
            "  %s: copies of the line held at the peak: %.2f   goal: near one copy "
            "(<= 1.10)\n",
            what, extraMb / lineMb);
    }
    return 0;
}
