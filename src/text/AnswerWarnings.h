#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/Anchors.h"
#include "text/PostIndex.h"

// The warning summary of result rows: which warning words occur in the posts
// the answers pane would show for each row, found for all rows of one capture
// in one pass over its index instead of one post extraction per row.
namespace tavorin {

// The cells of a row that the answers pane reads: its post number, hash and
// capture file name (grid columns 0, 5 and 6), as views into its result line.
struct AnswerRow {
    std::string_view postNumber;
    std::string_view hash;
    std::string_view capture;
};

// The row that the grids make of a result line: the fields that cutting it
// with PopField delivers, empty ones past them.
AnswerRow AnswerRowOf(std::string_view resultLine);

struct WarningLine {
    int post;  // the number of the post it belongs to
    std::string line;
};

struct WarningSummary {
    std::string firstWord;           // empty: no answer carries a warning word
    int posts = 0;                   // answers that carry one
    std::vector<WarningLine> lines;  // every line of those that carries one, in file order
    bool Warns() const noexcept { return posts > 0; }
};

// The words of the warning setting (NetuZoWord): cut at half-width spaces,
// empty words (two spaces in a row) left out.
std::vector<std::string> WarningWords(std::string_view setting);

// The posts the answers pane shows for each row, and their warnings, with
// the header rule the index was built with and the given anchor rule. Rows
// must be rows of this capture; a row whose post number is empty or "000" or
// does not convert shows nothing, and so has nothing.
class AnswerFinder {
public:
    AnswerFinder(const PostIndex& index, AnchorRule rule, std::vector<std::string> words);

    // The answers of the row: indices into index.Posts(), in file order.
    std::vector<std::size_t> Answers(std::string_view postNumber, std::string_view hash);

    // The summary of every row, rows in order. Hashes are looked up once for
    // all rows.
    std::vector<WarningSummary> Summaries(const std::vector<AnswerRow>& rows);

private:
    struct Ref {
        int number;
        std::size_t post;
    };
    struct RangeRef {
        PostRange range;
        std::size_t post;
    };
    struct PostWarnings {
        bool known = false;
        std::size_t firstWord = 0;  // index into words_
        std::vector<std::size_t> lines;
    };

    void IndexHashes(const std::vector<std::string_view>& hashes);
    const std::vector<std::size_t>& HashLines(std::string_view hash);
    bool LineRefersTo(std::size_t line, const std::vector<int>& sorted, bool shortCut) const;
    const PostWarnings& WarningsOf(std::size_t post);

    const PostIndex& index_;
    AnchorRule rule_;
    std::vector<std::string> words_;
    // The numbers each line may answer: line i's are refs of lineRef_[i]..
    std::vector<std::size_t> lineRef_;
    std::vector<PostRange> lineRanges_;
    std::vector<Ref> refs_;  // single numbers, sorted by number then post
    // The plain rule's short lines: only their whole numbers count while the
    // row's hash is too long for them.
    std::vector<char> shortLine_;
    std::vector<std::size_t> lineWhole_;
    std::vector<PostRange> wholeRanges_;
    std::vector<Ref> shortRefs_;       // refs_ with only the whole numbers of short lines
    std::vector<RangeRef> rangeRefs_;  // wider ranges, in file order
    struct ViewHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept
        {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, std::vector<std::size_t>, ViewHash, std::equal_to<>> hashLines_;
    std::vector<PostWarnings> warnings_;
};

// All rows of one capture at once: the index of the capture bytes, the finder
// and the summaries.
std::vector<WarningSummary> SummarizeWarnings(const PostIndex& index, AnchorRule rule,
                                              const std::vector<std::string>& words,
                                              const std::vector<AnswerRow>& rows);

// The same from the capture's bytes, for a caller that keeps no index.
std::vector<WarningSummary> SummarizeWarnings(std::string captureBytes, std::string_view headerRule,
                                              AnchorRule rule,
                                              const std::vector<std::string>& words,
                                              const std::vector<AnswerRow>& rows);

// Result lines by capture: each capture file name (the row's capture cell)
// with the indices of its lines, captures in the order they first appear.
struct CaptureRows {
    std::string capture;
    std::vector<std::size_t> lines;
};
std::vector<CaptureRows> GroupByCapture(const std::vector<std::string>& resultLines);

// The mark before the first word: "⚠" in UTF-8 for the window and --utf8,
// "※" in CP932 for the default Shift_JIS output.
inline constexpr std::string_view kWarningMarkUtf8 = "\xE2\x9A\xA0";
inline constexpr std::string_view kWarningMarkCp932 = "\x81\xA6";

// The cell text: mark, first word, and "(N)" when N > 1 answers warn; empty
// without a warning. word and mark in the same encoding.
std::string WarningLabel(std::string_view mark, std::string_view word, int posts);
// The same in CP932 with "※".
std::string WarningLabelCp932(const WarningSummary& summary);

// The hover text: each warning line after its post number ("40: ..."),
// lines joined by CR LF; CP932.
std::string WarningTooltip(const WarningSummary& summary);

}  // namespace tavorin
