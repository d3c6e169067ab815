#include "text/AnswerWarnings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <queue>
#include <unordered_set>

#include "base/Cp932.h"
#include "base/Error.h"
#include "text/PostExtract.h"
#include "text/ResultFields.h"
#include "text/TextFields.h"

namespace tavorin::text {

namespace {

// Byte classes for the hash runs: 1 a letter or digit, 2 a lead byte.
constexpr std::array<unsigned char, 256> kClass = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) t[b] = 1;
        if (base::IsLeadByte(static_cast<unsigned char>(b))) t[b] = 2;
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

std::size_t ViewTable::Find(std::string_view key) const noexcept
{
    if (slots_.empty()) return npos;
    const std::size_t code = std::hash<std::string_view>{}(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = code & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.value == npos) return npos;
        if (slot.code == code && slot.size == key.size() &&
            std::memcmp(slot.data, key.data(), key.size()) == 0)
            return slot.value;
    }
}

std::pair<std::size_t, bool> ViewTable::Insert(std::string_view key, std::size_t value)
{
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t code = std::hash<std::string_view>{}(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = code & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.value == npos) {
            slot = {code, key.data(), key.size(), value};
            ++size_;
            return {value, true};
        }
        if (slot.code == code && slot.size == key.size() &&
            std::memcmp(slot.data, key.data(), key.size()) == 0)
            return {slot.value, false};
    }
}

void ViewTable::Grow()
{
    std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.value == npos) continue;
        std::size_t i = slot.code & mask;
        while (slots_[i].value != npos) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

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
    std::stable_sort(
        rangeRefs_.begin(), rangeRefs_.end(),
        [](const RangeRef& a, const RangeRef& b) { return a.range.first < b.range.first; });

    // The warning lines of every post, and the first word of each. Most
    // lines hold none: the first two bytes of the words (the first one of a
    // one-byte word) rule them out in one pass before any word is searched.
    if (words_.empty()) return;
    std::vector<char> starts(1u << 16, 0);
    std::array<char, 256> single{};
    for (const std::string& word : words_) {
        const auto b0 = static_cast<unsigned char>(word[0]);
        if (word.size() == 1)
            single[b0] = 1;
        else
            starts[b0 << 8 | static_cast<unsigned char>(word[1])] = 1;
    }
    auto mayHold = [&](std::string_view line) {
        const auto* b = reinterpret_cast<const unsigned char*>(line.data());
        for (std::size_t j = 0; j < line.size(); ++j) {
            if (single[b[j]]) return true;
            if (j + 1 < line.size() && starts[b[j] << 8 | b[j + 1]]) return true;
        }
        return false;
    };
    for (std::size_t post = 0; post < warnings_.size(); ++post) {
        PostWarnings& w = warnings_[post];
        const PostIndex::Post& p = index_.Posts()[post];
        for (std::size_t i = p.firstLine; i < p.firstLine + p.lineCount; ++i) {
            const std::string_view line = index_.Line(i);
            if (!mayHold(line)) continue;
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

namespace {

// Every run of single-byte letters and digits of at least shortest bytes
// that starts on a character boundary, with its line: a hash of letters and
// digits only lies inside one of them.
std::vector<std::pair<std::size_t, std::string_view>> RunsOf(const PostIndex& index,
                                                             std::size_t shortest)
{
    std::vector<std::pair<std::size_t, std::string_view>> runs;
    for (std::size_t i = 0; i < index.LineCount(); ++i) {
        const std::string_view line = index.Line(i);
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
            if (j - start >= shortest) runs.emplace_back(i, line.substr(start, j - start));
        }
    }
    return runs;
}

// Above this many places for a hash of one length, the capture is mostly
// letters and digits: only the rows' hashes of that length are indexed.
constexpr std::size_t kMostPlaces = 1u << 19;

}  // namespace

// The lines of every hash of this length the capture holds (only: of those
// hashes), as AnsiPos finds them.
void AnswerFinder::IndexLength(std::size_t length, const std::vector<std::string_view>* only)
{
    const std::size_t firstNew = store_.begins.size() - 1;
    std::size_t next = firstNew;
    if (only) {
        for (std::string_view h : *only) {
            ownKeys_.emplace_back(h);
            if (hashes_.Insert(ownKeys_.back(), next).second)
                ++next;
            else
                ownKeys_.pop_back();
        }
    }
    // (hash, line) for every place, then grouped by hash; lines come in
    // order, so each hash's stay in order.
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (const auto& [line, run] : runs_) {
        if (run.size() < length) continue;
        for (std::size_t k = 0; k + length <= run.size(); ++k) {
            const std::string_view key = run.substr(k, length);
            std::size_t id;
            if (only) {
                id = hashes_.Find(key);
                if (id == ViewTable::npos) continue;
            } else {
                const auto [found, added] = hashes_.Insert(key, next);
                if (added) ++next;
                id = found;
            }
            if (id < firstNew) continue;
            if (places.empty() || places.back().first != id || places.back().second != line)
                places.emplace_back(id, line);
        }
    }
    std::vector<std::size_t> start(next - firstNew + 1, 0);
    for (const auto& place : places) ++start[place.first - firstNew + 1];
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<std::size_t> lines(places.size());
    std::vector<std::size_t> at(start.begin(), start.end() - 1);
    for (const auto& place : places) lines[at[place.first - firstNew]++] = place.second;
    for (std::size_t k = 0; k + 1 < start.size(); ++k) {
        std::span<const std::size_t> mine(lines.data() + start[k], start[k + 1] - start[k]);
        // The same line twice (two places in it, not in a row) counts once.
        std::vector<std::size_t> unique;
        if (std::adjacent_find(mine.begin(), mine.end(), std::greater_equal<>()) != mine.end()) {
            unique.assign(mine.begin(), mine.end());
            std::sort(unique.begin(), unique.end());
            unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
            mine = unique;
        }
        AddHash(store_, mine);
    }
}

void AnswerFinder::AddHash(HashStore& store, std::span<const std::size_t> lines) const
{
    auto& of = store.lists;
    const auto& posts = index_.Posts();
    auto addWarned = [&](Kind kind, Kind upTo, std::size_t from, std::size_t p) {
        const std::size_t n = warnings_[p].lines.size();
        if (n == 0) return;
        const std::size_t before = of[upTo].size() > from ? of[upTo].back() : 0;
        of[kind].push_back(p);
        of[upTo].push_back(before + n);
    };
    const std::array<std::size_t, kKinds> from = store.begins.back();
    of[kLines].insert(of[kLines].end(), lines.begin(), lines.end());
    for (std::size_t line : lines) {
        const std::size_t p = index_.PostOfLine(line);
        const PostIndex::Post& post = posts[p];
        if (post.hasHeader && post.firstLine == line) continue;
        if (of[kPosts].size() > from[kPosts] && of[kPosts].back() == p) continue;
        of[kPosts].push_back(p);
        addWarned(kWarned, kWarnedUpTo, from[kWarnedUpTo], p);
        const bool simple = post.hasHeader && index_.FindPost(post.number) == p &&
                            lineRef_[line + 1] == lineRef_[post.firstLine + 1];
        if (simple) {
            of[kSimple].push_back(p);
            addWarned(kSimpleWarned, kSimpleWarnedUpTo, from[kSimpleWarnedUpTo], p);
        } else {
            of[kOther].push_back(p);
        }
    }
    std::array<std::size_t, kKinds> end;
    for (int k = 0; k < kKinds; ++k) end[k] = of[k].size();
    store.begins.push_back(end);
}

AnswerFinder::HashView AnswerFinder::ViewOf(const HashStore& store, std::size_t k)
{
    HashView view;
    for (int kind = 0; kind < kKinds; ++kind) {
        const std::size_t from = store.begins[k][kind];
        view.of[kind] = std::span<const std::size_t>(store.lists[kind])
                            .subspan(from, store.begins[k + 1][kind] - from);
    }
    return view;
}

void AnswerFinder::Prepare(const std::vector<AnswerRow>& rows)
{
    std::vector<std::size_t> lengths;
    for (const AnswerRow& row : rows) {
        const std::size_t n = row.hash.size();
        if (n == 0 || std::find(lengths.begin(), lengths.end(), n) != lengths.end()) continue;
        lengths.push_back(n);
    }
    for (std::size_t length : lengths) {
        if (length < runsFrom_) {
            runs_ = RunsOf(index_, length);
            runsFrom_ = length;
        }
    }
    // Every hash of a length the capture holds, when the rows are as many
    // as its places (a later rebuild then only looks up); else only the
    // rows' hashes, as when the capture is mostly letters and digits.
    bool byRows = false;
    for (std::size_t length : lengths) {
        if (wholeLengths_.count(length)) continue;
        std::size_t places = 0;
        for (const auto& run : runs_)
            if (run.second.size() >= length) places += run.second.size() - length + 1;
        if (places <= kMostPlaces && places <= rows.size()) {
            IndexLength(length, nullptr);
            wholeLengths_.insert(length);
            rowLengths_.erase(length);
        } else {
            rowLengths_.insert(length);
            byRows = true;
        }
    }
    if (!byRows) return;
    std::unordered_map<std::size_t, std::vector<std::string_view>> wanted;
    std::unordered_set<std::string_view> seen;
    for (const AnswerRow& row : rows) {
        const std::string_view h = row.hash;
        if (!rowLengths_.count(h.size()) || !AllAlnum(h) || hashes_.Find(h) != ViewTable::npos ||
            !seen.insert(h).second)
            continue;
        wanted[h.size()].push_back(h);
    }
    for (const auto& [length, hashes] : wanted) IndexLength(length, &hashes);
}

AnswerFinder::HashView AnswerFinder::Find(std::string_view hash) const
{
    if (hash.empty()) return {};
    const std::size_t id = hashes_.Find(hash);
    if (id != ViewTable::npos) return ViewOf(store_, id);
    if (wholeLengths_.count(hash.size()) && AllAlnum(hash)) return {};
    // Not one Prepare saw: any other hash is searched line by line, once.
    const std::lock_guard<std::mutex> lock(lateMutex_);
    std::size_t late = lateIndex_.Find(hash);
    if (late == ViewTable::npos) {
        std::vector<std::size_t> lines;
        for (std::size_t i = 0; i < index_.LineCount(); ++i)
            if (AnsiPos(hash, index_.Line(i)) != 0) lines.push_back(i);
        late_.push_back(std::make_unique<HashStore>());
        AddHash(*late_.back(), lines);
        lateKeys_.emplace_back(hash);
        late = late_.size() - 1;
        lateIndex_.Insert(lateKeys_.back(), late);
    }
    return ViewOf(*late_[late], 0);
}

void AnswerFinder::FindParts(std::string_view postNumber, std::string_view hash,
                             const HashView& info, Parts& out) const
{
    out.shows = false;
    out.decided.clear();
    // The post viewer shows nothing for these rows.
    if (postNumber.empty() || postNumber == "000") return;
    int target = 0;
    try {
        target = PostNumberFromText(postNumber);
    } catch (const base::Error&) {
        return;
    }
    out.shows = true;
    const auto& posts = index_.Posts();

    // Before the selected post: the posts whose lines (not the header) hold
    // the hash; all of them when the capture has no such post.
    const std::size_t selected = target < 0 ? PostIndex::npos : index_.FindPost(target);
    out.selected = selected;
    if (selected == PostIndex::npos) return;

    // After it, in file order: the posts holding the hash answer, those that
    // do by the hash alone whatever the rest does; the others and those with
    // an anchor to a listed number are each decided once every post before
    // it is, so the list is as the viewer has it then.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> queue;
    const std::span<const std::size_t> other = info.of[kOther];
    for (auto it = std::upper_bound(other.begin(), other.end(), selected); it != other.end(); ++it)
        queue.push(*it);
    const std::span<const std::size_t> simple = info.of[kSimple];
    const std::span<const std::size_t> hashLines = info.of[kLines];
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
        // Ranges span fewer than 1,000 posts: only those starting that close
        // before the number can hold it.
        const long long from = static_cast<long long>(number) - 999;
        auto r = std::lower_bound(
            rangeRefs_.begin(), rangeRefs_.end(), from,
            [](const RangeRef& a, long long first) { return a.range.first < first; });
        for (; r != rangeRefs_.end() && r->range.first <= number; ++r)
            if (r->post > after && number <= r->range.last) queue.push(r->post);
    };
    pushRefs(target, selected);
    std::string numbers = std::to_string(target);
    std::vector<int> listed{target};
    std::string anchor;
    std::size_t last = PostIndex::npos;
    std::size_t taken = 0;
    while (!queue.empty()) {
        const std::size_t p = queue.top();
        queue.pop();
        if (p == last) continue;
        last = p;
        ++taken;
        const PostIndex::Post& post = posts[p];
        if (post.number == target) continue;  // the selected post's number is never searched
        if (std::binary_search(simple.begin(), simple.end(), p)) continue;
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
        out.decided.push_back(p);
        if (mark == LineMark::Anchor) {
            numbers += ' ';
            numbers += std::to_string(post.number);
            const auto at = std::lower_bound(listed.begin(), listed.end(), post.number);
            if (at == listed.end() || *at != post.number) listed.insert(at, post.number);
            pushRefs(post.number, p);
        }
    }
    queued_.fetch_add(taken, std::memory_order_relaxed);
}

std::vector<std::size_t> AnswerFinder::Answers(std::string_view postNumber, std::string_view hash)
{
    const HashView info = Find(hash);
    Parts parts;
    FindParts(postNumber, hash, info, parts);
    std::vector<std::size_t> answers;
    if (!parts.shows) return answers;
    const std::span<const std::size_t> posts = info.of[kPosts];
    const std::span<const std::size_t> simple = info.of[kSimple];
    if (parts.selected == PostIndex::npos) return {posts.begin(), posts.end()};
    const auto before = std::lower_bound(posts.begin(), posts.end(), parts.selected);
    answers.assign(posts.begin(), before);
    const std::size_t after = answers.size();
    answers.insert(answers.end(), std::upper_bound(simple.begin(), simple.end(), parts.selected),
                   simple.end());
    answers.insert(answers.end(), parts.decided.begin(), parts.decided.end());
    std::sort(answers.begin() + static_cast<std::ptrdiff_t>(after), answers.end());
    return answers;
}

WarningSummary AnswerFinder::Summary(const AnswerRow& row, std::size_t maxLines) const
{
    WarningSummary s;
    const HashView info = Find(row.hash);
    Parts parts;
    FindParts(row.postNumber, row.hash, info, parts);
    if (!parts.shows) return s;

    // The warned answers come from three disjoint lists, each in file order:
    // those before the selected post, those after it that answer by the
    // hash alone, and the ones decided one by one.
    const std::span<const std::size_t> all = info.of[kWarned];
    const std::span<const std::size_t> simple = info.of[kSimpleWarned];
    const std::size_t sel = parts.selected;
    const bool none = sel == PostIndex::npos;
    const auto beforeEnd = static_cast<std::size_t>(
        (none ? all.end() : std::lower_bound(all.begin(), all.end(), sel)) - all.begin());
    const auto simpleFrom = static_cast<std::size_t>(
        (none ? simple.end() : std::upper_bound(simple.begin(), simple.end(), sel)) -
        simple.begin());
    std::vector<std::size_t> decided;
    for (std::size_t p : parts.decided)
        if (!warnings_[p].lines.empty()) decided.push_back(p);

    s.posts = static_cast<int>(beforeEnd + (simple.size() - simpleFrom) + decided.size());
    if (s.posts == 0) return s;
    const std::span<const std::size_t> allUpTo = info.of[kWarnedUpTo];
    const std::span<const std::size_t> simpleUpTo = info.of[kSimpleWarnedUpTo];
    if (beforeEnd > 0) s.lineCount += allUpTo[beforeEnd - 1];
    if (simpleFrom < simple.size())
        s.lineCount += simpleUpTo.back() - (simpleFrom > 0 ? simpleUpTo[simpleFrom - 1] : 0);
    for (std::size_t p : decided) s.lineCount += warnings_[p].lines.size();

    struct Cursor {
        const std::size_t* at;
        const std::size_t* end;
    };
    Cursor cursors[3] = {{all.data(), all.data() + beforeEnd},
                         {simple.data() + simpleFrom, simple.data() + simple.size()},
                         {decided.data(), decided.data() + decided.size()}};
    for (;;) {
        Cursor* next = nullptr;
        for (Cursor& c : cursors)
            if (c.at != c.end && (!next || *c.at < *next->at)) next = &c;
        if (!next) break;
        const std::size_t p = *next->at++;
        const PostWarnings& w = warnings_[p];
        if (s.firstWord.empty()) s.firstWord = words_[w.firstWord];
        const int number = index_.Posts()[p].number;
        for (std::size_t line : w.lines) {
            if (s.lines.size() >= maxLines) break;
            s.lines.push_back({number, std::string(index_.Line(line))});
        }
        if (s.lines.size() >= maxLines) break;
    }
    return s;
}

std::vector<WarningSummary> AnswerFinder::Summaries(const std::vector<AnswerRow>& rows,
                                                    std::size_t maxLines)
{
    Prepare(rows);
    std::vector<WarningSummary> out;
    out.reserve(rows.size());
    for (const AnswerRow& row : rows) out.push_back(Summary(row, maxLines));
    return out;
}

std::vector<WarningSummary> SummarizeWarnings(const PostIndex& index, AnchorRule rule,
                                              const std::vector<std::string>& words,
                                              const std::vector<AnswerRow>& rows,
                                              std::size_t maxLines)
{
    return AnswerFinder(index, rule, words).Summaries(rows, maxLines);
}

std::vector<WarningSummary> SummarizeWarnings(std::string captureBytes, std::string_view headerRule,
                                              AnchorRule rule,
                                              const std::vector<std::string>& words,
                                              const std::vector<AnswerRow>& rows,
                                              std::size_t maxLines)
{
    const PostIndex index(std::move(captureBytes), headerRule);
    return SummarizeWarnings(index, rule, words, rows, maxLines);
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
    if (summary.lineCount > summary.lines.size()) {
        // …他N件
        out += "\r\n\x81\x63\x91\xbc";
        out += std::to_string(summary.lineCount - summary.lines.size());
        out += "\x8c\x8f";
    }
    return out;
}

}  // namespace tavorin::text
