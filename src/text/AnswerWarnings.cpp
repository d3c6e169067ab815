#include "text/AnswerWarnings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_set>

#include "base/Cp932.h"
#include "base/Error.h"
#include "text/PostExtract.h"
#include "text/ResultFields.h"
#include "text/TextFields.h"

namespace tavorin {

namespace {

// Byte classes for the hash runs: 1 a letter or digit, 2 a lead byte.
constexpr std::array<unsigned char, 256> kClass = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) t[b] = 1;
        if (IsLeadByte(static_cast<unsigned char>(b))) t[b] = 2;
    }
    return t;
}();

bool IsAlnum(unsigned char b) { return kClass[b] == 1; }

bool AllAlnum(std::string_view s)
{
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return IsAlnum(static_cast<unsigned char>(c)); });
}

// The numbers that ">" or "＞" followed by them occurs for, anywhere in the
// line's bytes: every prefix of a digit run after such a mark that is a
// decimal without leading zeros. The plain rule can only find an anchor to
// one of these (it may still reject it), so a line without a listed one
// among them answers only by the hash. whole receives those that are a
// whole run, not followed by another digit.
void PlainCandidates(std::string_view line, std::vector<PostRange>& out,
                     std::vector<PostRange>& whole)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        std::size_t digits;
        if (line[i] == '>') {
            digits = i + 1;
        } else if (static_cast<unsigned char>(line[i]) == 0x81 && i + 1 < line.size() &&
                   static_cast<unsigned char>(line[i + 1]) == 0x84) {
            digits = i + 2;
        } else {
            continue;
        }
        long long value = 0;
        std::size_t j = digits;
        for (; j < line.size() && line[j] >= '0' && line[j] <= '9'; ++j) {
            value = value * 10 + (line[j] - '0');
            if (value > 2147483647LL) break;
            out.push_back({static_cast<int>(value), static_cast<int>(value)});
            if (value == 0) {  // "0" only: "01" is no number of the list
                ++j;
                break;
            }
        }
        if (j > digits && (j == line.size() || line[j] < '0' || line[j] > '9') &&
            value <= 2147483647LL)
            whole.push_back(out.back());
    }
}

// A line shorter than any hash of this length and without a comma. There a
// found anchor followed by another digit is always rejected, the line left
// without a mark for the later numbers, and the hash cannot be in what is
// left of it: only anchors to whole numbers can make it answer.
constexpr std::size_t kShortLine = 32;

bool IsShortPlainLine(std::string_view line)
{
    return line.size() < kShortLine && line.find(',') == std::string_view::npos;
}

}  // namespace

AnswerRow AnswerRowOf(std::string_view resultLine)
{
    ResultFields fields;
    fields.Split(resultLine);
    auto cell = [&](int i) { return i < fields.cells ? fields.field[i] : std::string_view(); };
    return {cell(0), cell(5), cell(6)};
}

std::vector<std::string> WarningWords(std::string_view setting)
{
    std::vector<std::string> words;
    while (!setting.empty()) {
        const std::string_view word = PopWord(setting);
        if (!word.empty()) words.emplace_back(word);
    }
    return words;
}

AnswerFinder::AnswerFinder(const PostIndex& index, AnchorRule rule, std::vector<std::string> words)
    : index_(index), rule_(rule), words_(std::move(words)), warnings_(index.Posts().size())
{
    const std::size_t lines = index_.LineCount();
    lineRef_.reserve(lines + 1);
    lineWhole_.reserve(lines + 1);
    shortLine_.reserve(lines);
    std::vector<PostRange> whole;
    for (std::size_t i = 0; i < lines; ++i) {
        lineRef_.push_back(lineRanges_.size());
        lineWhole_.push_back(wholeRanges_.size());
        const std::string_view line = index_.Line(i);
        const std::size_t post = index_.PostOfLine(i);
        shortLine_.push_back(rule_ == AnchorRule::Plain && IsShortPlainLine(line));
        const PostIndex::Post& p = index_.Posts()[post];
        if (p.hasHeader && p.firstLine == i) continue;  // a header line is never searched
        const std::size_t from = lineRanges_.size();
        if (rule_ == AnchorRule::Wide) {
            for (const AnchorSpan& a : index_.AnchorsOf(i))
                for (const PostRange& r : index_.RangesOf(a)) lineRanges_.push_back(r);
        } else {
            PlainCandidates(line, lineRanges_, wholeRanges_);
        }
        for (std::size_t k = from; k < lineRanges_.size(); ++k) {
            const PostRange& r = lineRanges_[k];
            if (r.first == r.last) {
                refs_.push_back({r.first, post});
                if (!shortLine_[i]) shortRefs_.push_back({r.first, post});
            } else {
                rangeRefs_.push_back({r, post});
            }
        }
        if (shortLine_[i])
            for (std::size_t k = lineWhole_[i]; k < wholeRanges_.size(); ++k)
                shortRefs_.push_back({wholeRanges_[k].first, post});
    }
    lineRef_.push_back(lineRanges_.size());
    lineWhole_.push_back(wholeRanges_.size());
    for (std::vector<Ref>* refs : {&refs_, &shortRefs_}) {
        std::sort(refs->begin(), refs->end(), [](const Ref& a, const Ref& b) {
            return a.number != b.number ? a.number < b.number : a.post < b.post;
        });
        refs->erase(std::unique(refs->begin(), refs->end(),
                                [](const Ref& a, const Ref& b) {
                                    return a.number == b.number && a.post == b.post;
                                }),
                    refs->end());
    }
}

bool AnswerFinder::LineRefersTo(std::size_t line, const std::vector<int>& sorted,
                                bool shortCut) const
{
    const bool whole = shortCut && shortLine_[line];
    const std::vector<PostRange>& ranges = whole ? wholeRanges_ : lineRanges_;
    const std::size_t from = whole ? lineWhole_[line] : lineRef_[line];
    const std::size_t to = whole ? lineWhole_[line + 1] : lineRef_[line + 1];
    for (std::size_t k = from; k < to; ++k) {
        const PostRange& r = ranges[k];
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), r.first);
        if (it != sorted.end() && *it <= r.last) return true;
    }
    return false;
}

// The lines holding each hash, as AnsiPos finds it. A hash of letters and
// digits only lies inside a run of single-byte letters and digits that starts
// on a character boundary, so the runs of the capture, read once, give every
// such hash of the rows; any other hash is searched line by line.
void AnswerFinder::IndexHashes(const std::vector<std::string_view>& hashes)
{
    std::unordered_map<std::size_t, std::unordered_map<std::string_view, std::vector<std::size_t>*>>
        byLength;
    hashLines_.reserve(hashLines_.size() + hashes.size());
    for (std::string_view h : hashes) {
        if (h.empty() || hashLines_.find(h) != hashLines_.end()) continue;
        auto& lines = hashLines_.emplace(std::string(h), std::vector<std::size_t>()).first->second;
        if (AllAlnum(h)) {
            auto& map = byLength[h.size()];
            if (map.empty()) map.reserve(hashes.size());
            map.emplace(h, &lines);
        } else {
            for (std::size_t i = 0; i < index_.LineCount(); ++i)
                if (AnsiPos(h, index_.Line(i)) != 0) lines.push_back(i);
        }
    }
    if (byLength.empty()) return;
    std::size_t shortest = SIZE_MAX;
    for (const auto& entry : byLength) shortest = std::min(shortest, entry.first);
    for (std::size_t i = 0; i < index_.LineCount(); ++i) {
        const std::string_view line = index_.Line(i);
        if (line.size() < shortest) continue;
        std::size_t j = 0;
        const std::size_t n = line.size();
        const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
        while (j < n) {
            const unsigned char c = kClass[bytes[j]];
            if (c != 1) {
                j += c;  // 0: one byte, 2: a double-byte character
                if (c == 0) ++j;
                continue;
            }
            const std::size_t start = j;
            while (j < n && kClass[bytes[j]] == 1) ++j;
            const std::string_view run = line.substr(start, j - start);
            if (run.size() < shortest) continue;
            for (auto& [length, map] : byLength) {
                for (std::size_t k = 0; k + length <= run.size(); ++k) {
                    const auto it = map.find(run.substr(k, length));
                    if (it != map.end() && (it->second->empty() || it->second->back() != i))
                        it->second->push_back(i);
                }
            }
        }
    }
}

const std::vector<std::size_t>& AnswerFinder::HashLines(std::string_view hash)
{
    static const std::vector<std::size_t> kNone;
    if (hash.empty()) return kNone;
    auto it = hashLines_.find(hash);
    if (it == hashLines_.end()) {
        IndexHashes({hash});
        it = hashLines_.find(hash);
    }
    return it->second;
}

std::vector<std::size_t> AnswerFinder::Answers(std::string_view postNumber, std::string_view hash)
{
    std::vector<std::size_t> answers;
    // The post viewer shows nothing for these rows.
    if (postNumber.empty() || postNumber == "000") return answers;
    int target = 0;
    try {
        target = PostNumberFromText(postNumber);
    } catch (const Error&) {
        return answers;
    }
    const auto& posts = index_.Posts();
    const std::vector<std::size_t>& hashLines = HashLines(hash);
    auto isHeader = [&](std::size_t line) {
        const PostIndex::Post& p = posts[index_.PostOfLine(line)];
        return p.hasHeader && p.firstLine == line;
    };

    // Before the selected post: the posts whose lines (not the header) hold
    // the hash; all of them when the capture has no such post.
    const std::size_t selected = target < 0 ? PostIndex::npos : index_.FindPost(target);
    std::size_t h = 0;
    for (; h < hashLines.size(); ++h) {
        const std::size_t p = index_.PostOfLine(hashLines[h]);
        if (selected != PostIndex::npos && p >= selected) break;
        if (isHeader(hashLines[h])) continue;
        if (answers.empty() || answers.back() != p) answers.push_back(p);
    }
    if (selected == PostIndex::npos) return answers;

    // After it, in file order: the posts that may answer are those holding
    // the hash and those with an anchor to a listed number; each is decided
    // once every post before it is, so the list is as the viewer has it then.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> queue;
    for (; h < hashLines.size(); ++h) {
        const std::size_t p = index_.PostOfLine(hashLines[h]);
        if (p > selected) queue.push(p);
    }
    // With a hash no short line can hold, short lines answer only by whole
    // numbers (see IsShortPlainLine).
    const bool shortCut = rule_ == AnchorRule::Plain && (hash.empty() || hash.size() >= kShortLine);
    const std::vector<Ref>& refs = shortCut ? shortRefs_ : refs_;
    auto pushRefs = [&](int number, std::size_t after) {
        auto it = std::lower_bound(
            refs.begin(), refs.end(), Ref{number, after + 1}, [](const Ref& a, const Ref& b) {
                return a.number != b.number ? a.number < b.number : a.post < b.post;
            });
        for (; it != refs.end() && it->number == number; ++it) queue.push(it->post);
        for (const RangeRef& r : rangeRefs_)
            if (r.post > after && r.range.first <= number && number <= r.range.last)
                queue.push(r.post);
    };
    pushRefs(target, selected);
    std::string numbers = std::to_string(target);
    std::vector<int> listed{target};
    std::string anchor;
    std::size_t last = PostIndex::npos;
    while (!queue.empty()) {
        const std::size_t p = queue.top();
        queue.pop();
        if (p == last) continue;
        last = p;
        const PostIndex::Post& post = posts[p];
        if (post.number == target) continue;  // the selected post's number is never searched
        LineMark mark = LineMark::None;
        for (std::size_t i = post.firstLine + 1; i < post.firstLine + post.lineCount; ++i) {
            const bool holdsHash = std::binary_search(hashLines.begin(), hashLines.end(), i);
            if (!LineRefersTo(i, listed, shortCut)) {
                if (holdsHash) mark = LineMark::Hash;
            } else if (rule_ == AnchorRule::Wide) {
                mark = LineMark::Anchor;
            } else {
                mark = SearchPlainAnswer(index_.Line(i), numbers, hash, anchor);
            }
            if (mark != LineMark::None) break;
        }
        if (mark == LineMark::None) continue;
        answers.push_back(p);
        if (mark == LineMark::Anchor) {
            numbers += ' ';
            numbers += std::to_string(post.number);
            const auto at = std::lower_bound(listed.begin(), listed.end(), post.number);
            if (at == listed.end() || *at != post.number) listed.insert(at, post.number);
            pushRefs(post.number, p);
        }
    }
    return answers;
}

const AnswerFinder::PostWarnings& AnswerFinder::WarningsOf(std::size_t post)
{
    PostWarnings& w = warnings_[post];
    if (w.known) return w;
    w.known = true;
    const PostIndex::Post& p = index_.Posts()[post];
    for (std::size_t i = p.firstLine; i < p.firstLine + p.lineCount; ++i) {
        const std::string_view line = index_.Line(i);
        std::size_t best = 0;  // 1-based position of the first word in the line
        std::size_t bestWord = 0;
        for (std::size_t k = 0; k < words_.size(); ++k) {
            const std::size_t at = AnsiPos(words_[k], line);
            if (at != 0 && (best == 0 || at < best)) {
                best = at;
                bestWord = k;
            }
        }
        if (best == 0) continue;
        if (w.lines.empty()) w.firstWord = bestWord;
        w.lines.push_back(i);
    }
    return w;
}

std::vector<WarningSummary> AnswerFinder::Summaries(const std::vector<AnswerRow>& rows)
{
    std::vector<std::string_view> hashes;
    std::unordered_set<std::string_view> seen;
    for (const AnswerRow& row : rows)
        if (seen.insert(row.hash).second) hashes.push_back(row.hash);
    IndexHashes(hashes);

    std::vector<WarningSummary> out(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        WarningSummary& s = out[r];
        for (std::size_t p : Answers(rows[r].postNumber, rows[r].hash)) {
            const PostWarnings& w = WarningsOf(p);
            if (w.lines.empty()) continue;
            if (s.posts++ == 0) s.firstWord = words_[w.firstWord];
            const int number = index_.Posts()[p].number;
            for (std::size_t line : w.lines)
                s.lines.push_back({number, std::string(index_.Line(line))});
        }
    }
    return out;
}

std::vector<WarningSummary> SummarizeWarnings(const PostIndex& index, AnchorRule rule,
                                              const std::vector<std::string>& words,
                                              const std::vector<AnswerRow>& rows)
{
    return AnswerFinder(index, rule, words).Summaries(rows);
}

std::vector<WarningSummary> SummarizeWarnings(std::string captureBytes, std::string_view headerRule,
                                              AnchorRule rule,
                                              const std::vector<std::string>& words,
                                              const std::vector<AnswerRow>& rows)
{
    const PostIndex index(std::move(captureBytes), headerRule);
    return SummarizeWarnings(index, rule, words, rows);
}

std::vector<CaptureRows> GroupByCapture(const std::vector<std::string>& resultLines)
{
    std::vector<CaptureRows> out;
    std::unordered_map<std::string_view, std::size_t> at;
    for (std::size_t i = 0; i < resultLines.size(); ++i) {
        const std::string_view capture = AnswerRowOf(resultLines[i]).capture;
        auto [it, fresh] = at.emplace(capture, out.size());
        if (fresh) out.push_back({std::string(capture), {}});
        out[it->second].lines.push_back(i);
    }
    return out;
}

std::string WarningLabel(std::string_view mark, std::string_view word, int posts)
{
    if (posts <= 0) return {};
    std::string out(mark);
    out += word;
    if (posts > 1) out += "(" + std::to_string(posts) + ")";
    return out;
}

std::string WarningLabelCp932(const WarningSummary& summary)
{
    return WarningLabel(kWarningMarkCp932, summary.firstWord, summary.posts);
}

std::string WarningTooltip(const WarningSummary& summary)
{
    std::string out;
    for (const WarningLine& l : summary.lines) {
        if (!out.empty()) out += "\r\n";
        out += std::to_string(l.post);
        out += ": ";
        out += l.line;
    }
    return out;
}

}  // namespace tavorin
