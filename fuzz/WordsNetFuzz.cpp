// The word rule (keyword filter and post header rule) and the casting-net
// line builder over arbitrary box texts.
//
// Input: rule 0xFF line 0xFF title 0xFF prefix 0xFF first 0xFF last 0xFF
// suffix 0xFF min size 0xFF max size 0xFF trip.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "base/Cp932.h"
#include "base/Error.h"
#include "support/PlainRules.h"
#include "text/CastingNet.h"
#include "text/PostHeader.h"
#include "text/TextFields.h"

namespace {

using namespace tavorin;
using namespace tavorin::base;
using namespace tavorin::text;

void CheckWords(const std::string& rule, const std::string& line)
{
    const bool matches = MatchesWords(line, rule);
    FUZZ_CHECK(matches == plain::MatchesWords(line, rule));
    const WordRule compiled(rule);
    FUZZ_CHECK(compiled.Matches(line) == matches);
    for (int previous : {0, 12, 999}) {
        const int n = PostNumberOf(previous, line, rule);
        FUZZ_CHECK(n == plain::PostNumberOf(previous, line, rule));
        FUZZ_CHECK(compiled.PostNumberOf(previous, line) == n);
        FUZZ_CHECK(n >= 0);
    }
}

// False when the text ends in a lone lead byte, which takes the comma after
// it as its second byte. Text typed into a box never does; hand-made bytes can.
bool EndsWhole(const std::string& text) { return !IsSecondByteAt(text + ",", text.size()); }

// Lines of one build, checked against what Winny's list needs: six fields,
// no hash, the delete flag last, and no more than the builder promises.
void CheckBuild(const CastingNetBoxes& boxes, bool clean)
{
    StringList lines;
    try {
        lines = BuildCastingNetLines(boxes);
    } catch (const Error& e) {
        FUZZ_CHECK(*e.what() != '\0');
        return;
    }
    FUZZ_CHECK(static_cast<long long>(lines.size()) <= kMaxCastingNetLines);
    std::size_t bytes = 0;
    for (const std::string& line : lines) {
        bytes += line.size();
        FUZZ_CHECK(line.rfind(boxes.title, 0) == 0);
        if (!clean) continue;
        FUZZ_CHECK(std::count(line.begin(), line.end(), ',') == 5);
        FUZZ_CHECK(NthField(line, 2) == boxes.trip);
        FUZZ_CHECK(NthField(line, 5).empty());
        FUZZ_CHECK(NthField(line, 6) == (boxes.deleteWhenDone ? "1" : "0"));
    }
    FUZZ_CHECK(bytes <= kMaxCastingNetBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parts = fuzz::SplitInput(data, size, 10);
    const std::string rule(parts[0]);
    const std::string line(parts[1]);
    CheckWords(rule, line);
    CheckWords(line, rule);

    CastingNetBoxes boxes;
    boxes.title = parts[2];
    boxes.prefix = parts[3];
    boxes.first = parts[4];
    boxes.last = parts[5];
    boxes.suffix = parts[6];
    boxes.minSize = parts[7];
    boxes.maxSize = parts[8];
    boxes.trip = parts[9];
    boxes.deleteWhenDone = size % 2 == 0;

    // The builder must survive boxes that skipped the corrections, too.
    CheckBuild(boxes, false);
    CorrectCastingNetNumbers(boxes);
    FUZZ_CHECK(boxes.first.empty() || AllDigitsOrCommas(boxes.first));
    FUZZ_CHECK(boxes.last.empty() || AllDigitsOrCommas(boxes.last));
    FUZZ_CHECK(AllDigitsOrCommas(boxes.minSize) && AllDigitsOrCommas(boxes.maxSize));
    const bool clean = !BoxWithComma(boxes).has_value() && EndsWhole(boxes.title) &&
                       EndsWhole(boxes.prefix) && EndsWhole(boxes.suffix) &&
                       EndsWhole(boxes.minSize) && EndsWhole(boxes.maxSize) &&
                       EndsWhole(boxes.trip);
    CheckBuild(boxes, clean);
    return 0;
}
