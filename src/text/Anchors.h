#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

// Reply anchors as thread readers write them: one or two of ">", "＞" and
// "≫" in any mix, then a post number in half- or full-width digits, a range
// ("12-15", with "-", "－", "−", "―" or "～") or a list of either (",", ", ",
// "，" or "、" between the items), anywhere in a CP932 line.
namespace tavorin::text {

// Which anchors make a post an answer in the post viewer: the plain rule of
// the program (">" or "＞" and half-width digits, nothing after a comma), or
// every anchor the reader below finds.
enum class AnchorRule { Plain, Wide };

// Posts first to last, both included; last >= first and last - first < 1000.
struct PostRange {
    int first;
    int last;
};

// One anchor of a line: the bytes from its first mark to the end of its last
// number, and its ranges (a single number is a range of one), which are
// ranges[firstRange .. firstRange + rangeCount) of its LineAnchors.
struct AnchorSpan {
    std::size_t offset;
    std::size_t length;
    std::size_t firstRange;
    std::size_t rangeCount;
};

struct LineAnchors {
    std::vector<AnchorSpan> anchors;  // left to right
    std::vector<PostRange> ranges;
    void Clear()
    {
        anchors.clear();
        ranges.clear();
    }
};

// Appends the anchors of line to out (offsets are into line, ranges go on
// after those already there). Walks characters, so the second byte of a
// double-byte character is never read as a mark, digit or separator.
//
// A number is a run of digits that does not go on with another digit, at
// most 2147483647; the first after the marks may have leading zeros, a later
// one may not (so "1,000" after an anchor is no list). A range wider than
// 1,000 posts or reversed counts as its first number only. Three or more
// marks in a row make an anchor of the last two.
void ReadAnchors(std::string_view line, LineAnchors& out);

// The post numbers the line refers to, each once, in the order they first
// appear (ranges expanded).
std::vector<int> AnchorNumbers(std::string_view line);

// True when some range of anchors covers number.
bool RefersTo(const LineAnchors& anchors, int number) noexcept;

}  // namespace tavorin::text
