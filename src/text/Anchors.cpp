#include "text/Anchors.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "base/Cp932.h"

namespace tavorin::text {

namespace {

constexpr int kMaxRangeWidth = 1000;  // posts in one range

unsigned char At(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// The byte length of the character at i (2 for a lead byte, even when its
// second byte is missing, as every walk of the program does).
std::size_t CharLength(std::string_view s, std::size_t i)
{
    return base::IsLeadByte(At(s, i)) ? 2 : 1;
}

bool IsPair(std::string_view s, std::size_t i, unsigned char lead, unsigned char trail)
{
    return i + 1 < s.size() && At(s, i) == lead && At(s, i + 1) == trail;
}

// The length of the mark at i (">", "＞", "≫"), or 0.
std::size_t MarkAt(std::string_view s, std::size_t i)
{
    if (s[i] == '>') return 1;
    if (IsPair(s, i, 0x81, 0x84) || IsPair(s, i, 0x81, 0xE2)) return 2;
    return 0;
}

// The digit at i and its length (0 when none): '0'..'9' or "０".."９".
std::size_t DigitAt(std::string_view s, std::size_t i, int& digit)
{
    if (i >= s.size()) return 0;
    if (s[i] >= '0' && s[i] <= '9') {
        digit = s[i] - '0';
        return 1;
    }
    if (i + 1 < s.size() && At(s, i) == 0x82 && At(s, i + 1) >= 0x4F && At(s, i + 1) <= 0x58) {
        digit = At(s, i + 1) - 0x4F;
        return 2;
    }
    return 0;
}

// The length of a range dash at i ("-", "－" = "−", "―", "～"), or 0.
std::size_t DashAt(std::string_view s, std::size_t i)
{
    if (i >= s.size()) return 0;
    if (s[i] == '-') return 1;
    if (IsPair(s, i, 0x81, 0x7C) || IsPair(s, i, 0x81, 0x5C) || IsPair(s, i, 0x81, 0x60)) return 2;
    return 0;
}

// The length of a list separator at i (",", ", ", "，", "、"), or 0.
std::size_t SeparatorAt(std::string_view s, std::size_t i)
{
    if (i >= s.size()) return 0;
    if (s[i] == ',') return i + 1 < s.size() && s[i + 1] == ' ' ? 2 : 1;
    if (IsPair(s, i, 0x81, 0x43) || IsPair(s, i, 0x81, 0x41)) return 2;
    return 0;
}

// Reads the whole digit run at i into value; returns its length, or 0 when
// there is no run, it is too large, or it has a leading zero not allowed.
std::size_t NumberAt(std::string_view s, std::size_t i, bool leadingZero, int& value)
{
    std::size_t j = i;
    long long v = 0;
    bool tooLarge = false;
    int digit = 0;
    bool first = true;
    while (std::size_t len = DigitAt(s, j, digit)) {
        if (first && digit == 0 && !leadingZero) {
            // "0" alone or "012": only the first number may be written so.
            tooLarge = true;
        }
        first = false;
        v = v * 10 + digit;
        if (v > INT_MAX) {
            tooLarge = true;
            v = INT_MAX;  // keeps reading to the end of the run
        }
        j += len;
    }
    if (j == i || tooLarge) return 0;
    value = static_cast<int>(v);
    return j - i;
}

// Reads an item at i: a number, or a number, a dash and a number. Returns the
// item's length (0 when there is no number at i) and appends its range.
std::size_t ItemAt(std::string_view s, std::size_t i, bool leadingZero,
                   std::vector<PostRange>& ranges)
{
    int first = 0;
    const std::size_t len = NumberAt(s, i, leadingZero, first);
    if (len == 0) return 0;
    std::size_t end = i + len;
    int last = first;
    if (const std::size_t dash = DashAt(s, end)) {
        int to = 0;
        if (const std::size_t toLen = NumberAt(s, end + dash, false, to)) {
            end += dash + toLen;
            if (to >= first && static_cast<long long>(to) - first < kMaxRangeWidth) last = to;
        }
    }
    ranges.push_back({first, last});
    return end - i;
}

}  // namespace

void ReadAnchors(std::string_view line, LineAnchors& out)
{
    const std::size_t n = line.size();
    const char* data = line.data();
    // Marks begin with '>' or 0x81, so the walk jumps from one such byte to
    // the next and asks only there whether it starts a character: the lead
    // bytes right before it, back to a known start or a byte that ends a
    // character, pair off when it does.
    std::size_t boundary = 0;  // a known character start at or before i
    std::size_t i = 0;
    while (i < n) {
        while (i < n && data[i] != '>' && static_cast<unsigned char>(data[i]) != 0x81) ++i;
        if (i == n) break;
        std::size_t k = i;
        while (k > boundary && base::IsLeadByte(At(line, k - 1))) --k;
        if ((i - k) % 2 != 0) {
            boundary = ++i;  // a second byte: the character ends here
            continue;
        }
        std::size_t markLen = MarkAt(line, i);
        if (markLen == 0) {
            i += CharLength(line, i);
            boundary = std::min(i, n);
            continue;
        }
        // The run of marks; the anchor starts at the second to last of them.
        std::size_t start = i;
        std::size_t previous = i;
        std::size_t j = i;
        while (j < n && (markLen = MarkAt(line, j)) != 0) {
            start = previous;
            previous = j;
            j += markLen;
        }
        const std::size_t firstRange = out.ranges.size();
        std::size_t len = ItemAt(line, j, true, out.ranges);
        if (len == 0) {
            i = boundary = j;
            continue;
        }
        std::size_t end = j + len;
        for (;;) {
            const std::size_t sep = SeparatorAt(line, end);
            if (sep == 0) break;
            len = ItemAt(line, end + sep, false, out.ranges);
            if (len == 0) break;
            end += sep + len;
        }
        out.anchors.push_back({start, end - start, firstRange, out.ranges.size() - firstRange});
        i = boundary = end;
    }
}

std::vector<int> AnchorNumbers(std::string_view line)
{
    LineAnchors anchors;
    ReadAnchors(line, anchors);
    std::vector<int> numbers;
    std::unordered_set<int> seen;
    for (const PostRange& r : anchors.ranges) {
        for (long long v = r.first; v <= r.last; ++v) {
            const int number = static_cast<int>(v);
            if (seen.insert(number).second) numbers.push_back(number);
        }
    }
    return numbers;
}

bool RefersTo(const LineAnchors& anchors, int number) noexcept
{
    return std::any_of(anchors.ranges.begin(), anchors.ranges.end(), [number](const PostRange& r) {
        return r.first <= number && number <= r.last;
    });
}

}  // namespace tavorin::text
