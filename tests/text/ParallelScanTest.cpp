// The scan cut into chunks on worker threads must give the sink exactly the
// calls of the scan on one thread: the same lines, results and trips in the
// same order, all on the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ThreadGenerator.h"
#include "support/Cp932Words.h"
#include "support/GeneratedThread.h"
#include "text/ThreadScan.h"
#include "text/WorkerPool.h"

namespace tavorin {
namespace {

using namespace testing;

const std::string kCapture = "20050101123456.TXT";

// Every call in order: "L" for a line, the result line and its trip for a hit.
struct RecordSink : text::ScanSink {
    std::vector<std::string> calls;
    std::thread::id caller = std::this_thread::get_id();
    bool foreignThread = false;
    void OnLine() override
    {
        foreignThread = foreignThread || std::this_thread::get_id() != caller;
        calls.emplace_back("L");
    }
    void OnResult(const std::string& resultLine, std::string_view trip) override
    {
        foreignThread = foreignThread || std::this_thread::get_id() != caller;
        calls.push_back(resultLine + " | " + std::string(trip));
    }
};

struct Outcome {
    std::vector<std::string> calls;
    bool hit = false;
    bool operator==(const Outcome&) const = default;
};

text::WorkerPool& TestPool()
{
    // Three workers even on a machine of one core, so the chunks really run
    // side by side and out of order.
    static text::WorkerPool pool(3);
    return pool;
}

text::ScanPlan Chunked(std::size_t chunkBytes)
{
    text::ScanPlan plan;
    plan.pool = &TestPool();
    plan.threads = 3;
    plan.chunkBytes = chunkBytes;
    plan.sequentialBelow = 0;
    return plan;
}

Outcome ScanBytes(std::string_view bytes, const text::ScanPlan& plan,
                  const std::string& rule = kHeaderRule)
{
    RecordSink sink;
    Outcome out;
    out.hit = text::ScanThreadBytes(bytes, kCapture, rule, sink, plan);
    EXPECT_FALSE(sink.foreignThread) << "a sink call from a worker thread";
    out.calls = std::move(sink.calls);
    return out;
}

class ParallelScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("tavorin_parallel_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    Outcome ScanFile(const std::string& bytes, const text::ScanPlan& plan)
    {
        const std::string path = (dir_ / "capture.TXT").string();
        std::ofstream(path, std::ios::binary) << bytes;
        RecordSink sink;
        Outcome out;
        out.hit = text::ScanThreadFile(path, kCapture, kHeaderRule, sink, plan);
        EXPECT_FALSE(sink.foreignThread) << "a sink call from a worker thread";
        out.calls = std::move(sink.calls);
        return out;
    }

    // Bytes and file, every chunk size in sizes, against the scan on one thread.
    void ExpectSameEverywhere(const std::string& bytes, const std::vector<std::size_t>& sizes)
    {
        const Outcome expected = ScanBytes(bytes, text::ScanPlan::Sequential());
        ASSERT_EQ(ScanFile(bytes, text::ScanPlan::Sequential()), expected);
        for (std::size_t size : sizes) {
            ASSERT_EQ(ScanBytes(bytes, Chunked(size)), expected) << "chunks of " << size;
            ASSERT_EQ(ScanFile(bytes, Chunked(size)), expected) << "file, chunks of " << size;
        }
    }

    std::filesystem::path dir_;
};

std::string Header(const std::string& number)
{
    return number + " " + kNamae + kColon + kNanashi + " " + kToukoubi + kColon +
           "2005/01/01 ID:abc";
}

// A small thread whose every byte is a place where a chunk may be asked to
// end: inside double-byte characters, between CR and LF, on a header line, a
// file name on the line before its hash, lone CRs, trips, and no final LF.
std::string AwkwardThread()
{
    std::string t;
    t += "before any header " + H + "\r\n";  // post number 000
    t += Header("1") + "\r\n";
    t += kSakuhinmei + kColon + kDai + "01" + kWa + ".avi\r\n";
    t += H1 + "\r\n";  // takes its file name from the line before
    t += "\r\n";
    t += Header("2") + " " + kDiamond + "trip01\r\n";
    t += kDai + "02" + kWa + ".avi 123,456 " + H2 + " " + kDiamond + "trip01\r\n";
    t += "a\rb" + kZenkakuSpace + "c.zip 700 " + H + "\r\r\n";  // CRs inside the line
    t += kZenkakuA + ".mpg\r";                                  // a lone CR, no LF
    t += "\n" + H2 + "\n";                                      // LF only
    t += Header("3") + "\n";
    t += Header("abc") + "\r\n";  // not a number: the post stays 3
    t += kKatakana10 + ".rar " + H1 + " " + kDiamond + "trip02\r\n";
    t += Header("4");
    t += "\r\nlast.avi 1 " + H;  // no final LF
    return t;
}

std::vector<std::size_t> EverySizeUpTo(std::size_t n)
{
    std::vector<std::size_t> sizes;
    for (std::size_t s = 1; s <= n; ++s) sizes.push_back(s);
    return sizes;
}

TEST_F(ParallelScanTest, ChunksEndingAtEveryByteGiveTheSequentialCalls)
{
    const std::string thread = AwkwardThread();
    const Outcome expected = ScanBytes(thread, text::ScanPlan::Sequential());
    ASSERT_TRUE(expected.hit);
    ExpectSameEverywhere(thread, EverySizeUpTo(thread.size() + 1));
}

TEST_F(ParallelScanTest, EndOfFileByteInsideAChunkOrAtItsStart)
{
    const std::string thread = AwkwardThread();
    // 0x1A after a line end, in the middle of a line, and inside a
    // double-byte character: the scan stops there either way.
    for (std::size_t at : {thread.find(H1), thread.find(H1) + 10, thread.find(kDai) + 1}) {
        std::string cut = thread;
        cut.insert(at, 1, '\x1a');
        cut += "\r\n" + Header("9") + "\r\nafter.avi 1 " + H + "\r\n";
        ExpectSameEverywhere(cut, EverySizeUpTo(at + 3));
    }
}

TEST_F(ParallelScanTest, GeneratedThreadsGiveTheSequentialCalls)
{
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        bench::ThreadShape shape;
        shape.bytes = 300 << 10;
        shape.seed = seed;
        const std::string thread = GeneratedThread(shape);
        ExpectSameEverywhere(thread, {97, 4096, 65536, 1 << 20});
    }
}

TEST_F(ParallelScanTest, FuzzCorpusGivesTheSequentialCalls)
{
    const std::filesystem::path corpus =
        std::filesystem::path(TAVORIN_TEST_DATA).parent_path().parent_path() / "fuzz" / "corpus" /
        "hash_scan";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string input((std::istreambuf_iterator<char>(in)), {});
        // The fuzz target's input: the post header rule, 0xFF, the capture.
        const std::size_t sep = input.find('\xff');
        const std::string rule = sep == std::string::npos ? input : input.substr(0, sep);
        const std::string text = sep == std::string::npos ? "" : input.substr(sep + 1);
        const Outcome expected = ScanBytes(text, text::ScanPlan::Sequential(), rule);
        for (std::size_t size = 1; size <= text.size() + 1; ++size) {
            ASSERT_EQ(ScanBytes(text, Chunked(size), rule), expected)
                << entry.path() << ", chunks of " << size;
        }
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no corpus at " << corpus;
}

TEST_F(ParallelScanTest, DefaultPlanCutsBigCapturesAndAgrees)
{
    // Above the threshold the default plan uses the machine's pool.
    std::string big;
    for (int post = 1; big.size() < 3 * text::ScanPlan::kSequentialBelow; ++post) {
        big += Header(std::to_string(post)) + "\r\n";
        big += kDai + std::to_string(post) + kWa + ".avi\r\n" + H + "\r\n";
    }
    const Outcome expected = ScanBytes(big, text::ScanPlan::Sequential());
    EXPECT_EQ(ScanBytes(big, text::ScanPlan{}), expected);
    EXPECT_EQ(ScanFile(big, text::ScanPlan{}), expected);
}

TEST(WorkerPool, RunsEveryTaskBeforeItIsDestroyed)
{
    std::atomic<int> ran = 0;
    {
        text::WorkerPool pool(4);
        for (int i = 0; i < 1000; ++i) pool.Submit([&ran] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 1000);
    EXPECT_GE(text::WorkerPool::MachineThreads(), 1u);
    EXPECT_LE(text::WorkerPool::MachineThreads(), 16u);
}

TEST(WorkerPool, RunEachRunsEveryIndexOnceAndGivesBackAnError)
{
    text::WorkerPool pool(4);
    std::vector<std::atomic<int>> ran(500);
    pool.RunEach(ran.size(), [&](std::size_t i) { ++ran[i]; });
    for (const std::atomic<int>& r : ran) ASSERT_EQ(r.load(), 1);
    pool.RunEach(0, [](std::size_t) { FAIL(); });
    std::atomic<int> done = 0;
    EXPECT_THROW(pool.RunEach(50,
                              [&](std::size_t i) {
                                  ++done;
                                  if (i == 17) throw std::runtime_error("block 17");
                              }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 50);  // the others still ran
}

}  // namespace
}  // namespace tavorin
