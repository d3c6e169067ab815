// Several copies of the program (`tavorin scan --remember` started together,
// a window beside them) opening a home that has no Tavorin.db yet: each makes
// and migrates the file at the same moment, and every one's recording must
// be there afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "AtOnce.h"
#include "base/Error.h"
#include "support/HashMemory.h"
#include "support/StartTogether.h"

namespace tavorin::testing {
namespace {

constexpr int kTrials = 15;
constexpr int kCopies = 8;

std::string HashOf(int copy)
{
    char hash[33];
    std::snprintf(hash, sizeof hash, "%032x", 0xc0de00 + copy);
    return hash;
}

// Copy n's recording: a hash and a capture of its own.
void OpenAndRecord(const std::string& dir, int copy)
{
    auto memory = memory::HashMemory::Open(dir);
    const std::string capture = "202601011200" + std::to_string(10 + copy) + ".TXT";
    memory->RecordScan(capture,
                       {ResultLine("copy" + std::to_string(copy) + ".avi", HashOf(copy), capture)});
}

// Every copy's recording is in the memory, once.
void ExpectEveryRecording(const std::string& dir, int trial)
{
    auto memory = memory::HashMemory::Open(dir);
    EXPECT_TRUE(memory->MovedAside().empty()) << "trial " << trial;
    EXPECT_EQ(memory->Stats().hashes, kCopies) << "trial " << trial;
    for (int copy = 0; copy < kCopies; ++copy) {
        const std::vector<memory::HistoryRow> rows = SearchAll(*memory, HashOf(copy));
        ASSERT_EQ(rows.size(), 1u) << "trial " << trial << ", copy " << copy;
        EXPECT_EQ(rows[0].name, "copy" + std::to_string(copy) + ".avi");
    }
}

TEST(HashMemoryConcurrentCreation, ProcessesStartedTogetherOnAFreshHomeAllRecord)
{
#ifdef _WIN32
    GTEST_SKIP() << kNoFork;
#else
    const auto start = std::chrono::steady_clock::now();
    for (int trial = 0; trial < kTrials; ++trial) {
        TempDir home;
        const std::string dir = home.Dir();
        const std::string failures =
            InProcessesAtOnce(kCopies, [&](int copy) { OpenAndRecord(dir, copy); });
        ASSERT_EQ(failures, "") << "trial " << trial;
        ExpectEveryRecording(dir, trial);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::printf("%d trials of %d processes opening a fresh home at once: %lld ms\n", kTrials,
                kCopies, static_cast<long long>(ms));
#endif
}

// The same with connections of one process, a thread each.
TEST(HashMemoryConcurrentCreation, ThreadsWithConnectionsOfTheirOwnAllRecord)
{
    for (int trial = 0; trial < kTrials; ++trial) {
        TempDir home;
        const std::string dir = home.Dir();
        StartTogether go(kCopies);
        std::vector<std::string> errors(kCopies);
        std::vector<std::thread> threads;
        for (int copy = 0; copy < kCopies; ++copy)
            threads.emplace_back([&, copy] {
                go.ArriveAndWait();
                try {
                    OpenAndRecord(dir, copy);
                } catch (const std::exception& e) {
                    errors[copy] = e.what();
                }
            });
        for (std::thread& t : threads) t.join();
        for (int copy = 0; copy < kCopies; ++copy)
            ASSERT_EQ(errors[copy], "") << "trial " << trial << ", copy " << copy;
        ExpectEveryRecording(dir, trial);
    }
}

}  // namespace
}  // namespace tavorin::testing
