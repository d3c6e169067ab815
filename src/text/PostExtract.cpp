#include "text/PostExtract.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "base/Cp932.h"
#include "base/Error.h"
#include "base/TextFile.h"
#include "text/TextFields.h"

namespace tavorin::text {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kFullWidthGreater = "\x81\x84";  // ＞

// The value as the message can show it: the cell is CP932, the message UTF-8.
std::string Printable(std::string_view text)
{
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        out += (b >= 0x20 && b < 0x7F) ? c : '?';
    }
    return out;
}

}  // namespace

int PostNumberFromText(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        throw base::Error("レス番号が数値ではありません: '" + Printable(text) + "'");
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            throw base::Error("レス番号が数値ではありません: '" + Printable(text) + "'");
        }
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            throw base::Error("レス番号が大きすぎます: '" + Printable(text) + "'");
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) {
        throw base::Error("レス番号が大きすぎます: '" + Printable(text) + "'");
    }
    return static_cast<int>(value);
}

PostExtractor::PostExtractor(std::string_view postNumberText, std::string hash,
                             std::string_view headerRule, PostLists& out, AnchorRule anchorRule)
    : rule_(headerRule),
      hash_(std::move(hash)),
      out_(out),
      target_(PostNumberFromText(postNumberText)),
      anchorRule_(anchorRule)
{
    numbers_ = std::to_string(target_);
    answered_.push_back(target_);
}

void PostExtractor::Append(std::string_view line)
{
    // A run of empty lines leaves one, across the end of a post as well.
    if (line.empty() && lastAppendedEmpty_) return;
    if (!text_.empty()) text_ += kCrLf;
    text_ += line;
    lastAppendedEmpty_ = line.empty();
}

void PostExtractor::FinishPost(bool take)
{
    if (take) {
        out_.selectedTexts.push_back(text_);
        out_.selectedHeaders.push_back(header_);
        ++taken_;
    }
    if (!mark_.empty()) {
        out_.answerTexts.push_back(text_);
        out_.answerHeaders.push_back(header_);
    }
}

// A header line enters its post's text directly, without counting as the
// last appended line.
void PostExtractor::StartPost(int number, std::string_view header)
{
    number_ = number;
    header_.assign(header);
    text_.assign(header);
    mark_.clear();
}

void PostExtractor::Feed(std::string_view line)
{
    if (!secondPass_) {
        const int n = rule_.PostNumberOf(number_, line);
        if (n == target_) {
            FinishPost(false);
            StartPost(n, line);
            text_.clear();
            secondPass_ = true;
            // The second pass begins with this same line.
        } else if (n != number_) {
            FinishPost(false);
            StartPost(n, line);
            return;
        } else {
            Append(line);
            if (AnsiPos(hash_, line) != 0) mark_ = "ok";
            return;
        }
    }

    const int n = rule_.PostNumberOf(number_, line);
    if (n != number_) {
        FinishPost(taken_ <= 5);
        StartPost(n, line);
        return;  // a header line is not searched
    }
    Append(line);
    if (number_ == target_ || !mark_.empty()) return;
    if (anchorRule_ == AnchorRule::Wide) {
        SearchWideAnswer(line);
    } else {
        SearchAnswer(line);
    }
}

// An anchor to a listed number first, as the plain rule tries the anchors
// before the hash; only an anchor adds the post to the list.
void PostExtractor::SearchWideAnswer(std::string_view line)
{
    anchors_.Clear();
    ReadAnchors(line, anchors_);
    for (const AnchorSpan& anchor : anchors_.anchors) {
        for (std::size_t k = 0; k < anchor.rangeCount; ++k) {
            const PostRange& r = anchors_.ranges[anchor.firstRange + k];
            const auto it = std::lower_bound(answered_.begin(), answered_.end(), r.first);
            if (it != answered_.end() && *it <= r.last) {
                mark_.assign(line.substr(anchor.offset, anchor.length));
                const auto at = std::lower_bound(answered_.begin(), answered_.end(), number_);
                if (at == answered_.end() || *at != number_) answered_.insert(at, number_);
                return;
            }
        }
    }
    if (AnsiPos(hash_, line) != 0) mark_ = "ok";
}

void PostExtractor::SearchAnswer(std::string_view line)
{
    std::string anchor;
    switch (SearchPlainAnswer(line, numbers_, hash_, anchor)) {
        case LineMark::Anchor:
            mark_ = std::move(anchor);
            numbers_ += ' ';
            numbers_ += std::to_string(number_);
            break;
        case LineMark::Hash:
            mark_ = "ok";
            break;
        case LineMark::None:
            break;
    }
}

// Tries every number of the list on the line, in list order, until a mark is
// set; a rejected anchor leaves the line reduced for the numbers after it.
LineMark SearchPlainAnswer(std::string_view line, std::string_view numbers, std::string_view hash,
                           std::string& anchor)
{
    std::string work(line);
    std::string_view list = numbers;
    for (;;) {
        const std::string_view number = PopWord(list);
        if (number.empty()) return LineMark::None;

        bool found = false;
        anchor = ">";
        anchor += number;
        if (AnsiPos(anchor, work) != 0) {
            found = true;
        } else {
            anchor = kFullWidthGreater;
            anchor += number;
            found = AnsiPos(anchor, work) != 0;
        }

        if (found) {
            std::string rest = ReplaceAll(work, anchor, ",");
            rest = ReplaceAll(rest, ">", "");
            rest = ReplaceAll(rest, kFullWidthGreater, "");
            rest.erase(0, AnsiPos(",", rest));
            // Digits or a comma next: the number found was only the beginning
            // of a longer one.
            if (rest.empty() || !IsDigitOrComma(rest.front())) return LineMark::Anchor;
            work = std::move(rest);
        }

        if (AnsiPos(hash, work) != 0) return LineMark::Hash;
    }
}

void PostExtractor::Finish() { FinishPost(taken_ <= 5); }

void ExtractPosts(std::string_view postNumberText, std::string_view hash, const std::string& path,
                  std::string_view headerRule, PostLists& lists, AnchorRule anchorRule)
{
    PostExtractor extractor(postNumberText, std::string(hash), headerRule, lists, anchorRule);
    base::TextFileReader reader(path);
    std::string line;
    while (reader.ReadLine(line)) extractor.Feed(line);
    extractor.Finish();
}

void ExtractPostsFromBytes(std::string_view postNumberText, std::string_view hash,
                           std::string_view bytes, std::string_view headerRule, PostLists& lists,
                           AnchorRule anchorRule)
{
    PostExtractor extractor(postNumberText, std::string(hash), headerRule, lists, anchorRule);
    for (const std::string& line : base::SplitTextFileLines(bytes)) extractor.Feed(line);
    extractor.Finish();
}

std::size_t FindAllOccurrences(std::string_view text, std::string_view word,
                               std::vector<std::size_t>& table)
{
    table.clear();
    const std::size_t len = word.size();
    if (len == 0) return 0;
    const std::size_t n = text.size();
    const char* data = text.data();
    std::size_t i = 0;
    while (i < n) {
        if (n - i >= len && data[i] == word[0] && std::memcmp(data + i, word.data(), len) == 0) {
            table.push_back(i);
            i += len;
        } else {
            i += base::IsLeadByte(static_cast<unsigned char>(data[i])) ? 2 : 1;
        }
    }
    return table.size();
}

namespace {

// Whether walking the word by characters ends exactly at its end: then a
// match of it ends on a character boundary of any text it is found in, and
// the one-pass search meets the positions the word's own search meets.
bool EndsOnCharacter(std::string_view word)
{
    std::size_t i = 0;
    while (i < word.size()) i += base::IsLeadByte(static_cast<unsigned char>(word[i])) ? 2 : 1;
    return i == word.size();
}

std::uint64_t KeyAt(const char* data, std::size_t length)
{
    std::uint64_t key = 0;
    std::memcpy(&key, data, length);
    return key;
}

}  // namespace

std::vector<Occurrence> FindOccurrencesOfEach(std::string_view text,
                                              const std::vector<std::string>& words)
{
    std::vector<Occurrence> found;
    std::vector<std::size_t> table;
    // Words are looked up by their first bytes; a word whose last character
    // is cut is searched alone, as it is rare and its matches may fall
    // between the characters the pass stops at.
    std::vector<std::string_view> keyed;
    for (const std::string& word : words) {
        if (word.empty()) continue;
        if (EndsOnCharacter(word)) {
            keyed.push_back(word);
            continue;
        }
        FindAllOccurrences(text, word, table);
        for (std::size_t offset : table) found.push_back({offset, word.size()});
    }
    if (!keyed.empty()) {
        std::size_t keyLength = 8;
        for (std::string_view word : keyed) keyLength = std::min(keyLength, word.size());
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byKey;
        byKey.reserve(keyed.size());
        for (std::uint32_t k = 0; k < keyed.size(); ++k) {
            byKey[KeyAt(keyed[k].data(), keyLength)].push_back(k);
        }
        // Each word's matches do not overlap each other, as in its own search.
        std::vector<std::size_t> nextAllowed(keyed.size(), 0);
        const std::size_t n = text.size();
        const char* data = text.data();
        for (std::size_t i = 0; i + keyLength <= n;
             i += base::IsLeadByte(static_cast<unsigned char>(data[i])) ? 2 : 1) {
            const auto it = byKey.find(KeyAt(data + i, keyLength));
            if (it == byKey.end()) continue;
            for (std::uint32_t k : it->second) {
                const std::string_view word = keyed[k];
                if (i >= nextAllowed[k] && n - i >= word.size() &&
                    std::memcmp(data + i, word.data(), word.size()) == 0) {
                    found.push_back({i, word.size()});
                    nextAllowed[k] = i + word.size();
                }
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.offset < b.offset; });
    return found;
}

}  // namespace tavorin::text
