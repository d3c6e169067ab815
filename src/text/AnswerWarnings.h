#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "text/Anchors.h"
#include "text/PostIndex.h"

// The warning summary of result rows: which warning words occur in the posts
// the answers pane would show for each row, found for all rows of one capture
// in one pass over its index instead of one post extraction per row.
namespace tavorin::text {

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
    std::vector<WarningLine> lines;  // the lines of those that carry one, in file order
    std::size_t lineCount = 0;       // all such lines; lines may hold only the first of them
    bool Warns() const noexcept { return posts > 0; }
};

// No limit on the lines a summary keeps.
inline constexpr std::size_t kAllWarningLines = static_cast<std::size_t>(-1);

// The words of the warning setting (warningWords): cut at half-width spaces,
// empty words (two spaces in a row) left out.
std::vector<std::string> WarningWords(std::string_view setting);

// Strings to numbers by open addressing, for the many lookups of one
// rebuild; keys view memory that outlives the table.
class ViewTable {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t Find(std::string_view key) const noexcept;
    // The number of key, entered as value when new; second: whether it was.
    std::pair<std::size_t, bool> Insert(std::string_view key, std::size_t value);
    std::size_t Size() const noexcept { return size_; }

private:
    struct Slot {
        std::size_t code = 0;
        const char* data = nullptr;
        std::size_t size = 0;
        std::size_t value = npos;
    };
    void Grow();
    std::vector<Slot> slots_;  // a power of two of them, at most half in use
    std::size_t size_ = 0;
};

// The posts the answers pane shows for each row, and their warnings, with
// the header rule the index was built with and the given anchor rule. Rows
// must be rows of this capture; a row whose post number is empty or "000" or
// does not convert shows nothing, and so has nothing.
//
// Everything that does not depend on the row is found once: the lines and
// posts holding each hash, the numbers each line may answer and the warning
// lines of every post. A row then costs its own anchor chain, not the number
// of posts that mention its hash, so one finder serves every rebuild of the
// capture's rows.
class AnswerFinder {
public:
    AnswerFinder(const PostIndex& index, AnchorRule rule, std::vector<std::string> words);

    // Finds the hashes of these rows in the capture. The only call besides
    // Answers that changes the finder: after it, Summary of these rows only
    // reads and may run on several threads at once.
    void Prepare(const std::vector<AnswerRow>& rows);

    // The answers of the row: indices into index.Posts(), in file order.
    std::vector<std::size_t> Answers(std::string_view postNumber, std::string_view hash);

    // The summary of one row whose hash Prepare has seen (another is looked
    // up on the spot, slowly); at most maxLines of its warning lines are kept.
    WarningSummary Summary(const AnswerRow& row, std::size_t maxLines = kAllWarningLines) const;

    // Prepare, then the summary of every row, rows in order.
    std::vector<WarningSummary> Summaries(const std::vector<AnswerRow>& rows,
                                          std::size_t maxLines = kAllWarningLines);

    // For tests: the posts taken from the queue of later posts over all rows
    // so far, the work that grows with a row's anchor chain.
    std::size_t QueuedPosts() const noexcept { return queued_.load(std::memory_order_relaxed); }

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
        std::size_t firstWord = 0;  // index into words_
        std::vector<std::size_t> lines;
    };
    // What the rows need of each hash, all hashes' lists end to end in one
    // array per kind: the lines holding it (as AnsiPos finds it); the posts
    // holding it outside their header; of those, the ones that answer any
    // row of the hash after them by the hash alone (no line before the hash
    // may answer an anchor, their number is no other post's), and the rest,
    // which each row decides; the warned ones of posts and of simple, each
    // with the warning lines up to and including it.
    enum Kind {
        kLines,
        kPosts,
        kSimple,
        kOther,
        kWarned,
        kWarnedUpTo,
        kSimpleWarned,
        kSimpleWarnedUpTo,
        kKinds
    };
    struct HashStore {
        std::array<std::vector<std::size_t>, kKinds> lists;
        // Hash k's lists start at begins[k] and end at begins[k + 1].
        std::vector<std::array<std::size_t, kKinds>> begins{std::array<std::size_t, kKinds>{}};
    };
    struct HashView {
        std::array<std::span<const std::size_t>, kKinds> of;
    };
    // The three disjoint parts of a row's answers.
    struct Parts {
        bool shows = false;
        std::size_t selected = 0;          // npos: all posts holding the hash
        std::vector<std::size_t> decided;  // decided one by one, file order
    };

    void IndexLength(std::size_t length, const std::vector<std::string_view>* only);
    void AddHash(HashStore& store, std::span<const std::size_t> lines) const;
    static HashView ViewOf(const HashStore& store, std::size_t k);
    HashView Find(std::string_view hash) const;
    void FindParts(std::string_view postNumber, std::string_view hash, const HashView& info,
                   Parts& out) const;
    bool LineRefersTo(std::size_t line, const std::vector<int>& sorted, bool shortCut) const;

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
    std::vector<RangeRef> rangeRefs_;  // wider ranges, by first number
    std::vector<PostWarnings> warnings_;
    // Hash to its place in store_. Keys view the capture's lines or ownKeys_.
    ViewTable hashes_;
    std::deque<std::string> ownKeys_;
    HashStore store_;
    // Lengths whose every letter-and-digit hash of the capture is in hashes_,
    // and those too common in the capture for that (only the rows' are).
    std::unordered_set<std::size_t> wholeLengths_;
    std::unordered_set<std::size_t> rowLengths_;
    // The capture's runs of letters and digits (line, run) of runsFrom_ bytes
    // or more, read once for every length.
    std::vector<std::pair<std::size_t, std::string_view>> runs_;
    std::size_t runsFrom_ = static_cast<std::size_t>(-1);
    // Hashes Prepare did not see, found when a row asks.
    mutable std::mutex lateMutex_;
    mutable std::deque<std::string> lateKeys_;
    mutable ViewTable lateIndex_;
    mutable std::vector<std::unique_ptr<HashStore>> late_;
    mutable std::atomic<std::size_t> queued_{0};
};

// All rows of one capture at once: the index of the capture bytes, the finder
// and the summaries.
std::vector<WarningSummary> SummarizeWarnings(const PostIndex& index, AnchorRule rule,
                                              const std::vector<std::string>& words,
                                              const std::vector<AnswerRow>& rows,
                                              std::size_t maxLines = kAllWarningLines);

// The same from the capture's bytes, for a caller that keeps no index.
std::vector<WarningSummary> SummarizeWarnings(std::string captureBytes, std::string_view headerRule,
                                              AnchorRule rule,
                                              const std::vector<std::string>& words,
                                              const std::vector<AnswerRow>& rows,
                                              std::size_t maxLines = kAllWarningLines);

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
// lines joined by CR LF, then "…他N件" for the N lines the summary did not
// keep; CP932.
std::string WarningTooltip(const WarningSummary& summary);

}  // namespace tavorin::text
