// bench_startup [RUNS]
//
// Starts the real program (`tavorin --home DIR`, offscreen) in a prepared
// home again and again; under TAVORIN_STARTUP_TIME it prints the time from
// main to the window's first paint and ends. Prints that time and the time
// from the start of the process (exec, loading the libraries included) to
// its end, the median and the worst, beside the goal.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Takes the vector by value, so sorting leaves the caller's order alone. With an even count it
// returns the upper of the two middle values: for 4 runs, index 2, the third smallest. The vector
// must not be empty.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    // atoi yields 0 for text that is no number, and max lifts that to 1, so Median and max_element
    // have at least one value to work on.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    namespace fs = std::filesystem;
    // The process id in the name keeps two benches running at once out of each other's home.
    const fs::path home = fs::temp_directory_path() / ("bench_startup_" + std::to_string(getpid()));
    fs::create_directories(home);
    // The unnamed stream closes at the end of the statement, so the file is complete before a
    // child reads it.
    std::ofstream(home / "download.txt", std::ios::binary)
        << "a.avi,,0,0," << std::string(32, '1') << ",1\r\n";
    std::ofstream(home / "Tavorin.INI", std::ios::binary)
        << "[Main]\r\nDFileName=" << (home / "download.txt").string() << "\r\n";

    // Set in this process; the children inherit both variables through the environ given to
    // posix_spawn.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TAVORIN_STARTUP_TIME", "1", 1);
    const std::string program = TAVORIN_PROGRAM;
    const std::string homeArg = home.string();
    std::vector<double> toPaint, whole;
    for (int i = 0; i < runs; ++i) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's write end.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<char*> args = {const_cast<char*>(program.c_str()), const_cast<char*>("--home"),
                                   const_cast<char*>(homeArg.c_str()), nullptr};
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ) != 0) {
            std::fprintf(stderr, "cannot start %s\n", program.c_str());
            return 1;
        }
        // Without this close the loop below would never see the end of the file, as this process
        // would itself still hold a write end.
        close(pipeFds[1]);
        std::string out;
        char buffer[256];
        // Reads until the last write end closes, which also keeps the child from blocking on a
        // full pipe.
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
        close(pipeFds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // Taken after waitpid, so the child's shutdown counts too.
        whole.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        posix_spawn_file_actions_destroy(&actions);
        double ms = 0;
        // The output must begin with the word: "shown 93.5" gives 93.5.
        if (std::sscanf(out.c_str(), "shown %lf", &ms) != 1) {
            std::fprintf(stderr, "the program printed no time: %s\n", out.c_str());
            return 1;
        }
        toPaint.push_back(ms);
    }
    fs::remove_all(home);
    std::printf(
        "start-up over %d runs: main to the first paint median %.1f ms, worst %.1f ms "
        "(goal < 150 ms)\n",
        runs, Median(toPaint), *std::max_element(toPaint.begin(), toPaint.end()));
    std::printf(
        "whole process (exec to exit, libraries and closing included): median %.1f ms, "
        "worst %.1f ms\n",
        Median(whole), *std::max_element(whole.begin(), whole.end()));
    return 0;
}
