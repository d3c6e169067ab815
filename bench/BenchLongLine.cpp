// bench_long_line [--mb N] [FILE]
//
// The peak memory of scanning a file that is one long line without a line
// break (a saved page gone wrong, or a file that is not a thread at all):
// the whole line has to be held to scan it, but only once. Scans in a fresh
// process and prints its high-water mark beside the line's size. Figures
// only: it never fails.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "text/ThreadScan.h"

extern char** environ;

namespace {

// The default post header rule: 名前 投稿日 ID.
const std::string kHeaderRule = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";

struct NullSink : tavorin::ScanSink {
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
long PeakOfScanKb(const char* self, const std::string& path)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string probe = "--probe";
    char* args[] = {const_cast<char*>(self), probe.data(), const_cast<char*>(path.c_str()),
                    nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return -1;
    }
    char buf[64] = {};
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return n > 0 ? std::atol(buf) : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--probe") == 0) {
        NullSink sink;
        tavorin::ScanThreadFile(argv[2], "20050101123456.TXT", kHeaderRule, sink);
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
    const long baseKb = PeakOfScanKb(argv[0], "/dev/null");
    const long peakKb = PeakOfScanKb(argv[0], file);
    if (!dir.empty()) std::filesystem::remove_all(dir);
    if (peakKb < 0) {
        std::printf("bench_long_line: the probe did not run\n");
        return 0;
    }
    const double extraMb = static_cast<double>(peakKb - std::max(0L, baseKb)) / 1024;
    std::printf("scan of one line of %.0f MB without a line break:\n", lineMb);
    std::printf("  peak resident memory %.1f MB (%.1f MB above an empty scan)\n", peakKb / 1024.0,
                extraMb);
    std::printf("  copies of the line held at the peak: %.2f   goal: near one copy (<= 1.10)\n",
                extraMb / lineMb);
    return 0;
}
