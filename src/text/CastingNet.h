#pragma once
// Casting-net lines for Winny's download list: one condition line per episode
// of a series (keyword, trip, min size, max size, no hash, delete flag).
// Pure over CP932 bytes, so the page, the tests and the fuzzers share it.
#include <cstddef>
#include <optional>
#include <string>

#include "base/StringList.h"

namespace tavorin::text {

// The texts of the page's boxes, as typed (CP932).
struct CastingNetBoxes {
    std::string title;           // netTitleBox
    std::string prefix;          // netPrefixBox
    std::string first;           // netFirstEdit
    std::string last;            // netLastEdit; its length sets the number width
    std::string suffix;          // netSuffixBox
    std::string minSize;         // netMinSizeEdit
    std::string maxSize;         // netMaxSizeEdit
    std::string trip;            // netTripBox
    bool deleteWhenDone = true;  // netDeleteWhenDone
};

enum class CastingNetBox { Title, Prefix, First, Last, Suffix, MinSize, MaxSize, Trip };

// More lines than this in one build would only freeze the program and flood
// Winny's list; a real series is far shorter.
inline constexpr long long kMaxCastingNetLines = 10000;
// The whole build must stay a sane amount of memory even for absurd widths.
inline constexpr std::size_t kMaxCastingNetBytes = 64u * 1024u * 1024u;

// The label of a box on the page (UTF-8), for messages that name it.
const char* CastingNetBoxLabel(CastingNetBox box);

// The silent corrections of "作成": a range box that is not all digits and
// commas becomes empty, a size box becomes "0".
void CorrectCastingNetNumbers(CastingNetBoxes& boxes);

// The first box whose comma would add fields to the line (title, prefix,
// suffix, min size, max size, trip, in the order of the page); none when clean.
std::optional<CastingNetBox> BoxWithComma(const CastingNetBoxes& boxes);

// The lines of one build. With one range box empty, a single line carries the
// title alone; a last episode below the first gives no line. Throws
// tavorin::base::Error for a range number that is not a 32-bit integer and for a
// build beyond the bounds above.
base::StringList BuildCastingNetLines(const CastingNetBoxes& boxes);

}  // namespace tavorin::text
