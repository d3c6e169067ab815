// The hash recognizer and the whole thread scan over arbitrary bytes. The
// fast routines must give exactly what the rules written out step by step
// give; any difference is a crash.
//
// Input: post header rule 0xFF capture text.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "base/TextFile.h"
#include "support/PlainRules.h"
#include "text/HashLine.h"
#include "text/TextFields.h"
#include "text/ThreadScan.h"
#include "text/WorkerPool.h"

namespace {

using namespace tavorin;
using namespace tavorin::base;
using namespace tavorin::text;

struct CollectSink : ScanSink {
    std::vector<std::string> results;
    std::vector<std::string> trips;
    std::size_t lines = 0;
    void OnLine() override { ++lines; }
    void OnResult(const std::string& resultLine, std::string_view trip) override
    {
        results.push_back(resultLine);
        trips.emplace_back(trip);
    }
};

void CheckLine(const std::string& line)
{
    std::string kind;
    const std::string record = plain::FindHashRecord(line, kind);
    const HashRecord found = FindHashRecord(line);
    FUZZ_CHECK(found.record == record);
    FUZZ_CHECK(std::string(1, found.kind) == kind);
    FUZZ_CHECK(!found.record.empty() || found.kind == '0');
    if (!MayHoldHash(line)) FUZZ_CHECK(record.empty());

    // Every token of the line as a hash candidate, as the scan's join does.
    std::string rest = line;
    for (int i = 0; i < 8 && !rest.empty(); ++i) {
        const std::string token = PopToken(rest);
        FUZZ_CHECK(std::string(1, HashKind(token)) == plain::HashKind(token));
        FUZZ_CHECK(BuildHashRecord(line, token) == plain::BuildHashRecord(line, token));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parts = fuzz::SplitInput(data, size, 2);
    const std::string rule(parts[0]);
    const std::string_view bytes = parts[1];

    const std::vector<std::string> lines = SplitTextFileLines(bytes);
    for (std::size_t i = 0; i < lines.size() && i < 64; ++i) CheckLine(lines[i]);

    CollectSink fast;
    const bool hit = ScanThreadBytes(bytes, "20240101120000.TXT", rule, fast);
    const plain::ScanOutput slow = plain::ScanLines(lines, "20240101120000.TXT", rule);
    FUZZ_CHECK(hit == slow.hit);
    FUZZ_CHECK(fast.results == slow.results);
    FUZZ_CHECK(fast.trips == slow.trips);
    FUZZ_CHECK(fast.lines == lines.size());
    FUZZ_CHECK(hit == !fast.results.empty());

    // Fed line by line, the scanner must agree with the scan of the bytes.
    struct : CollectSink {
    } fed;
    ThreadScanner scanner("20240101120000.TXT", rule);
    for (const std::string& line : lines) scanner.Feed(line, fed);
    FUZZ_CHECK(fed.results == fast.results);
    FUZZ_CHECK(scanner.Hit() == hit);

    // Cut into chunks on worker threads, the scan must make the same calls;
    // the chunk size comes from the input so that every cut gets tried.
    static WorkerPool pool(2);
    ScanPlan plan;
    plan.pool = &pool;
    plan.threads = 2;
    plan.sequentialBelow = 0;
    plan.chunkBytes = 1 + (bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 97);
    CollectSink chunked;
    FUZZ_CHECK(ScanThreadBytes(bytes, "20240101120000.TXT", rule, chunked, plan) == hit);
    FUZZ_CHECK(chunked.results == fast.results);
    FUZZ_CHECK(chunked.trips == fast.trips);
    FUZZ_CHECK(chunked.lines == fast.lines);

    // Every result line ends with the capture name and the kind. (A hash or
    // file name ending in a lone lead byte swallows the comma after it by
    // the double-byte rule, so the count of fields may be short.)
    for (const std::string& result : fast.results) {
        std::string rest = result;
        std::vector<std::string> fields;
        while (!rest.empty()) fields.push_back(PopField(rest));
        FUZZ_CHECK(fields.size() >= 2);
        FUZZ_CHECK(fields.back() == "1" || fields.back() == "2");
        FUZZ_CHECK(fields[fields.size() - 2].size() >= 18);
        FUZZ_CHECK(fields[fields.size() - 2].compare(fields[fields.size() - 2].size() - 18, 18,
                                                     "20240101120000.TXT") == 0);
    }
    return 0;
}
