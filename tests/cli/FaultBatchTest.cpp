// Faults of the batch scan's output, with the real `tavorin` in a process of
// its own: whatever reads its standard output gets exactly the bytes a file
// gets, and an output that cannot take them is said, with exit status 2.
#include <gtest/gtest.h>

// The child is started with posix_spawn and its output read with poll, splice
// and tee: on Windows the tests say so and skip.
#ifdef _WIN32
namespace {
constexpr const char* kPosixOnly =
    "the child's output is set up with posix_spawn, pipes and signals, which Windows lacks";
}  // namespace

TEST(BatchOutputFault, ReadersThatPassThePagesOnGetTheFilesBytes) { GTEST_SKIP() << kPosixOnly; }
TEST(BatchOutputFault, AnOutputThatFailsIsSaidWithExitStatusTwo) { GTEST_SKIP() << kPosixOnly; }
TEST(CommandLine, QtOptionsBeforeOursLeaveOursToBeDone) { GTEST_SKIP() << kPosixOnly; }
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/BatchThread.h"
#include "support/FileSizeLimit.h"
#include "support/FormFixture.h"

extern char** environ;

using tavorin::testing::ReadBytes;
using tavorin::testing::TempHome;
using tavorin::testing::WriteBytes;

namespace {

const std::string& kHash = tavorin::testing::kBatchHash;
const std::string& kHeaderTail = tavorin::testing::kBatchHeaderTail;

// Forty threads, one of them over a megabyte: some 3 MB of result lines,
// each line telling its file and post, so a block out of place shows.
std::vector<std::string> WriteThreads(const TempHome& home)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        std::string text;
        const int posts = i == 7 ? 40000 : 300 + i;
        for (int p = 1; p <= posts; ++p) {
            text += std::to_string(p) + kHeaderTail + "\r\n";
            text += "f" + std::to_string(i) + "_" + std::to_string(p) + ".avi 9 " + kHash + "\r\n";
        }
        paths.push_back(home.Path("t" + std::to_string(i) + ".txt"));
        WriteBytes(paths.back(), text);
    }
    return paths;
}

struct Ran {
    int status = -1;  // as waitpid gives it
    std::string err;
};

// Runs `tavorin ARGS...` with its standard output set up by setUp (on the
// spawn's file actions; fd 1 is the child's standard output) while read runs
// beside it; standard error goes to a file in home.
Ran RunTavorin(const TempHome& home, std::vector<std::string> args,
               const std::function<void(posix_spawn_file_actions_t&)>& setUp,
               const std::function<void()>& read = nullptr, bool pipeSignalDefault = false)
{
    args.insert(args.begin(), TAVORIN_EXE);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = home.Path("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    setUp(actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (pipeSignalDefault) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &set);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    }
    Ran ran;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return ran;
    std::thread reader;
    if (read) reader = std::thread(read);
    ::waitpid(pid, &ran.status, 0);
    if (reader.joinable()) reader.join();
    ran.err = ReadBytes(errPath);
    return ran;
}

// `tavorin --home HOME scan FILES...`, as above.
Ran RunScan(const TempHome& home, const std::vector<std::string>& files,
            const std::function<void(posix_spawn_file_actions_t&)>& setUp,
            const std::function<void()>& read = nullptr, bool pipeSignalDefault = false)
{
    std::vector<std::string> args{"--home", home.Dir(), "scan"};
    args.insert(args.end(), files.begin(), files.end());
    return RunTavorin(home, args, setUp, read, pipeSignalDefault);
}

// A reader that passes the pipe's pages on without copying them: into a row
// of further pipes, by splice (moving them) or by tee (duplicating them and
// then reading the original), and drains those pipes only once the writer
// is done, as a pipeline whose last stage is slow does. What it finally
// reads must be what was written at the time.
class HoldingReader {
public:
    explicit HoldingReader(bool tee) : tee_(tee)
    {
        if (::pipe(in_) != 0) throw std::system_error(errno, std::generic_category());
    }
    ~HoldingReader()
    {
        for (const Pipe& p : held_) ::close(p.read);
        if (in_[0] >= 0) ::close(in_[0]);
        if (in_[1] >= 0) ::close(in_[1]);
    }
    int WriteEnd() const { return in_[1]; }
    void CloseWriteEnd()
    {
        ::close(in_[1]);
        in_[1] = -1;
    }

    // Until the writer closes: pages into the held pipes.
    void Run()
    {
        char buf[1 << 16];
        NextPipe();
        while (true) {
            pollfd p{in_[0], POLLIN, 0};
            if (::poll(&p, 1, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            const ssize_t n = tee_ ? ::tee(in_[0], held_.back().write, 1 << 20, SPLICE_F_NONBLOCK)
                                   : ::splice(in_[0], nullptr, held_.back().write, nullptr, 1 << 20,
                                              SPLICE_F_NONBLOCK);
            if (n == 0) break;  // the writer is gone and everything passed on
            if (n < 0) {
                if (errno != EAGAIN) return;
                NextPipe();  // this one is full
                continue;
            }
            // A tee only duplicated them: the pipe is read past them as well.
            for (ssize_t left = tee_ ? n : 0; left > 0;) {
                const ssize_t got =
                    ::read(in_[0], buf, std::min<std::size_t>(sizeof buf, std::size_t(left)));
                if (got <= 0) return;
                readDirectly_.append(buf, static_cast<std::size_t>(got));
                left -= got;
            }
        }
        for (Pipe& p : held_) {
            ::close(p.write);
            p.write = -1;
        }
        char chunk[1 << 16];
        for (const Pipe& p : held_)
            for (ssize_t n; (n = ::read(p.read, chunk, sizeof chunk)) > 0;)
                heldBytes_.append(chunk, static_cast<std::size_t>(n));
    }
    const std::string& Held() const { return heldBytes_; }
    const std::string& ReadDirectly() const { return readDirectly_; }

private:
    struct Pipe {
        int read;
        int write;
    };
    void NextPipe()
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
        held_.push_back({fds[0], fds[1]});
    }

    const bool tee_;
    int in_[2] = {-1, -1};
    std::vector<Pipe> held_;
    std::string heldBytes_;
    std::string readDirectly_;
};

std::string Reason(int err) { return "(" + std::generic_category().message(err) + ")"; }

bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

class BatchOutputFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = WriteThreads(home);
        const std::string out = home.Path("out.txt");
        const Ran ran = RunScan(home, files, [&](posix_spawn_file_actions_t& a) {
            posix_spawn_file_actions_addopen(&a, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        });
        ASSERT_TRUE(ExitedWith(ran.status, 0)) << ran.err;
        expected = ReadBytes(out);
        ASSERT_GT(expected.size(), 2u << 20);
    }

    TempHome home;
    std::vector<std::string> files;
    std::string expected;  // the output into a file
};

}  // namespace

// Readers that splice or tee the pipe onward hold its pages long after the
// pipe says they were read: they must still hold the bytes written.
TEST_F(BatchOutputFault, ReadersThatPassThePagesOnGetTheFilesBytes)
{
    for (const bool tee : {false, true}) {
        SCOPED_TRACE(tee ? "tee" : "splice");
        HoldingReader reader(tee);
        const Ran ran = RunScan(
            home, files,
            [&](posix_spawn_file_actions_t& a) {
                posix_spawn_file_actions_adddup2(&a, reader.WriteEnd(), 1);
            },
            [&] {
                reader.CloseWriteEnd();  // the child holds its own
                reader.Run();
            });
        EXPECT_TRUE(ExitedWith(ran.status, 0)) << ran.err;
        EXPECT_EQ(ran.err, "");
        EXPECT_EQ(reader.Held().size(), expected.size());
        EXPECT_TRUE(reader.Held() == expected);
        if (tee) {
            EXPECT_TRUE(reader.ReadDirectly() == expected);
        }
    }
}

// An output that cannot take the lines: said on standard error, naming it
// and the reason, and exit status 2 whatever was found.
TEST_F(BatchOutputFault, AnOutputThatFailsIsSaidWithExitStatusTwo)
{
    const std::string lost = home.Path("lost.txt");
    struct Row {
        const char* what;
        int reason;
        std::function<Ran()> run;
    };
    const std::vector<Row> rows = {
        {"/dev/full", ENOSPC,
         [&] {
             return RunScan(home, files, [](posix_spawn_file_actions_t& a) {
                 posix_spawn_file_actions_addopen(&a, 1, "/dev/full", O_WRONLY, 0);
             });
         }},
        {"a closed standard output", EBADF,
         [&] {
             return RunScan(home, files, [](posix_spawn_file_actions_t& a) {
                 posix_spawn_file_actions_addclose(&a, 1);
             });
         }},
        {"a disk that fills", EFBIG,
         [&] {
             const tavorin::testing::FileSizeLimit full(100000);  // SIGXFSZ ignored
             return RunScan(home, files, [&](posix_spawn_file_actions_t& a) {
                 posix_spawn_file_actions_addopen(&a, 1, lost.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                                  0600);
             });
         }},
        {"a reader gone, SIGPIPE ignored", EPIPE,
         [&] {
             int fds[2];
             if (::pipe(fds) != 0) return Ran{};
             ::close(fds[0]);
             const auto old = ::signal(SIGPIPE, SIG_IGN);  // the child inherits it
             const Ran ran = RunScan(home, files, [&](posix_spawn_file_actions_t& a) {
                 posix_spawn_file_actions_adddup2(&a, fds[1], 1);
             });
             ::signal(SIGPIPE, old);
             ::close(fds[1]);
             return ran;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Ran ran = row.run();
        EXPECT_TRUE(ExitedWith(ran.status, 2)) << ran.status;
        EXPECT_NE(ran.err.find("標準出力"), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find(Reason(row.reason)), std::string::npos) << ran.err;
    }
    // The file on the full disk holds what fitted, a beginning of the output.
    const std::string part = ReadBytes(lost);
    EXPECT_EQ(part, expected.substr(0, part.size()));

    // With SIGPIPE at its default a gone reader ends the scan as it ends any
    // program of a pipeline.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const Ran killed = RunScan(
        home, files,
        [&](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_adddup2(&a, fds[1], 1); },
        nullptr, true);
    ::close(fds[1]);
    EXPECT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGPIPE)
        << killed.status << killed.err;
}

// Qt's options before ours ("-platform offscreen") leave ours to be done, and
// an argument refused is named.
TEST(CommandLine, QtOptionsBeforeOursLeaveOursToBeDone)
{
    TempHome home;
    const std::string out = home.Path("out.txt");
    auto toFile = [&](posix_spawn_file_actions_t& a) {
        posix_spawn_file_actions_addopen(&a, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    };
    WriteBytes(home.Path("t.txt"), "1" + kHeaderTail + "\r\nx.avi 1 " + kHash + "\r\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* inOut;
        const char* inErr;
    };
    const Case cases[] = {
        {{"-platform", "offscreen", "--version"}, 0, "Tavorin ", ""},
        {{"-platform", "offscreen", "--help"}, 0, "text [--utf8] FILE", ""},
        {{"-platform", "offscreen", "--home", home.Dir(), "scan", home.Path("t.txt")},
         0,
         ",t.txt,1",
         ""},
        {{"-platform", "offscreen", "--home", home.Dir(), "text", home.Path("t.txt")},
         0,
         "x.avi",
         ""},
        {{"-platform", "offscreen", "--home", home.Dir(), "history"}, 2, "", "tavorin history"},
        {{"-platform", "offscreen", "-bogus"}, 2, "", "unknown argument: -bogus"},
    };
    for (const Case& c : cases) {
        const std::string what = c.args.back();
        const Ran ran = RunTavorin(home, c.args, toFile);
        EXPECT_TRUE(ExitedWith(ran.status, c.code)) << what << ": " << ran.status << ran.err;
        EXPECT_NE(ReadBytes(out).find(c.inOut), std::string::npos) << what;
        EXPECT_NE(ran.err.find(c.inErr), std::string::npos) << what << ": " << ran.err;
        EXPECT_EQ(ran.err.find("unknown argument: \n"), std::string::npos) << what;
    }
}
#endif
