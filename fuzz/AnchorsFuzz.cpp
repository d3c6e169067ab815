// The anchor reader over arbitrary lines: anchors in order, inside the line,
// starting on a character boundary with a mark, ranges within their limits,
// and each anchor read alone giving itself again.
//
// Input: lines separated by LF.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "FuzzInput.h"
#include "base/Cp932.h"
#include "text/Anchors.h"

namespace {

using namespace tavorin;
using namespace tavorin::base;
using namespace tavorin::text;

bool StartsWithMark(std::string_view s)
{
    return (!s.empty() && s[0] == '>') || s.substr(0, 2) == "\x81\x84" ||
           s.substr(0, 2) == "\x81\xe2";
}

void CheckLine(std::string_view line)
{
    LineAnchors anchors;
    anchors.ranges.push_back({-5, -5});  // appended after what is there
    ReadAnchors(line, anchors);
    std::size_t end = 0;
    std::size_t nextRange = 1;
    for (const AnchorSpan& a : anchors.anchors) {
        FUZZ_CHECK(a.offset >= end);
        FUZZ_CHECK(a.length > 0 && a.offset + a.length <= line.size());
        FUZZ_CHECK(!IsSecondByteAt(line, a.offset));
        FUZZ_CHECK(StartsWithMark(line.substr(a.offset)));
        FUZZ_CHECK(a.firstRange == nextRange && a.rangeCount > 0);
        nextRange += a.rangeCount;
        end = a.offset + a.length;
        for (std::size_t k = a.firstRange; k < a.firstRange + a.rangeCount; ++k) {
            const PostRange& r = anchors.ranges[k];
            FUZZ_CHECK(r.first >= 0 && r.first <= r.last);
            FUZZ_CHECK(static_cast<long long>(r.last) - r.first < 1000);
        }

        // The anchor's own bytes hold exactly the same anchor.
        LineAnchors alone;
        ReadAnchors(line.substr(a.offset, a.length), alone);
        FUZZ_CHECK(alone.anchors.size() == 1);
        FUZZ_CHECK(alone.anchors[0].offset == 0 && alone.anchors[0].length == a.length);
        FUZZ_CHECK(alone.ranges.size() == a.rangeCount);
        for (std::size_t k = 0; k < a.rangeCount; ++k) {
            FUZZ_CHECK(alone.ranges[k].first == anchors.ranges[a.firstRange + k].first);
            FUZZ_CHECK(alone.ranges[k].last == anchors.ranges[a.firstRange + k].last);
        }
    }
    FUZZ_CHECK(nextRange == anchors.ranges.size());

    // The numbers: each once, and exactly those some range covers.
    const std::vector<int> numbers = AnchorNumbers(line);
    const std::unordered_set<int> unique(numbers.begin(), numbers.end());
    FUZZ_CHECK(unique.size() == numbers.size());
    anchors.ranges.erase(anchors.ranges.begin());
    for (auto& a : anchors.anchors) --a.firstRange;
    std::size_t covered = 0;
    for (const PostRange& r : anchors.ranges)
        covered += static_cast<std::size_t>(r.last - r.first) + 1;
    FUZZ_CHECK(numbers.size() <= covered);
    for (int n : numbers) FUZZ_CHECK(RefersTo(anchors, n));
    for (const PostRange& r : anchors.ranges) {
        FUZZ_CHECK(unique.count(r.first) == 1 && unique.count(r.last) == 1);
        if (r.first > 0)
            FUZZ_CHECK(RefersTo(anchors, r.first - 1) == (unique.count(r.first - 1) == 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest = fuzz::SplitInput(data, size, 1)[0];
    for (;;) {
        const std::size_t lf = rest.find('\n');
        CheckLine(rest.substr(0, lf));
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    return 0;
}
