/*
 * Spawns a program with its standard output redirected, waits for it to exit and returns the wall
 * time between spawn and exit. One path reads the output through a pipe in this process, so the
 * reading is part of the time; the other lets the child write straight to a file. Neither shares
 * state between the two functions beyond the environment handed to the child.
 */
#include "BenchProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace tavorin::bench {

double RunDrained(const std::vector<std::string>& args, std::string* output, std::size_t* bytes)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these in order: the write end must become descriptor 1 before both pipe
    // ends are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return -1;
    }
    static char buf[1 << 16];
    std::size_t total = 0;
    // Reads until end of file, which comes only once the parent's own write end is closed too.
    // Draining before waitpid matters: a child facing a full pipe would block and never exit.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
        total += static_cast<std::size_t>(n);
        if (output) output->append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto stop = std::chrono::steady_clock::now();
    if (bytes) *bytes = total;
    // 127 is how a child reports a failed exec. Other exit codes still count as a run: rg exits
    // with 1 when nothing matches.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return -1;
    return std::chrono::duration<double>(stop - start).count();
}

double RunIntoFile(const std::vector<std::string>& args, const std::string& outPath)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return -1;
    return std::chrono::duration<double>(stop - start).count();
}

}  // namespace tavorin::bench
