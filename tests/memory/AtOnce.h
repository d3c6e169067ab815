#pragma once
// Several processes doing one thing at the same moment, as copies of the
// program started together do. Windows has no fork: the tests using it skip
// there with kNoFork.
namespace tavorin::testing {
inline constexpr const char* kNoFork =
    "copies of this process are made by fork, which Windows lacks";
}  // namespace tavorin::testing

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace tavorin::testing {

// Forks `copies` children that wait until all are there, then run work(n)
// at once. Returns what the failing ones said, one line each; empty when
// every one succeeded.
inline std::string InProcessesAtOnce(int copies, const std::function<void(int)>& work)
{
    int go[2];
    int said[2];
    if (::pipe(go) != 0 || ::pipe(said) != 0) return "no pipe";
    std::vector<pid_t> children;
    for (int copy = 0; copy < copies; ++copy) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            ::close(said[0]);
            char c;
            (void)!::read(go[0], &c, 1);  // returns when the parent closes it
            try {
                work(copy);
            } catch (const std::exception& e) {
                const std::string text = std::string(e.what()) + "\n";
                (void)!::write(said[1], text.data(), text.size());
                ::_exit(1);
            }
            ::_exit(0);
        }
        if (child > 0) children.push_back(child);
    }
    ::close(go[0]);
    ::close(said[1]);
    ::close(go[1]);
    std::string failures;
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failures += "a copy failed\n";
    }
    char buf[512];
    for (ssize_t n; (n = ::read(said[0], buf, sizeof buf)) > 0;)
        failures.append(buf, static_cast<std::size_t>(n));
    ::close(said[0]);
    if (static_cast<int>(children.size()) != copies) failures += "fork failed\n";
    return failures;
}

}  // namespace tavorin::testing
#endif
