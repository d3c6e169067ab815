#include "text/PostExtract.h"

#include <climits>
#include <cstring>
#include <utility>

#include "base/Cp932.h"
#include "base/Error.h"
#include "base/TextFile.h"
#include "text/TextFields.h"

namespace tavorin {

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
        throw Error("レス番号が数値ではありません: '" + Printable(text) + "'");
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            throw Error("レス番号が数値ではありません: '" + Printable(text) + "'");
        }
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            throw Error("レス番号が大きすぎます: '" + Printable(text) + "'");
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) {
        throw Error("レス番号が大きすぎます: '" + Printable(text) + "'");
    }
    return static_cast<int>(value);
}

PostExtractor::PostExtractor(std::string_view postNumberText, std::string hash,
                             std::string_view headerRule, PostLists& out)
    : rule_(headerRule),
      hash_(std::move(hash)),
      out_(out),
      target_(PostNumberFromText(postNumberText))
{
    numbers_ = std::to_string(target_);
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
    SearchAnswer(line);
}

// Tries every number of the list on the line, in list order, until a mark is
// set; a rejected anchor leaves the line reduced for the numbers after it.
void PostExtractor::SearchAnswer(std::string_view line)
{
    std::string work(line);
    std::string list = numbers_;
    std::string anchor;
    for (;;) {
        const std::string number = PopWord(list);
        if (number.empty()) return;

        anchor = ">" + number;
        if (AnsiPos(anchor, work) != 0) {
            mark_ = anchor;
        } else {
            anchor = std::string(kFullWidthGreater) + number;
            if (AnsiPos(anchor, work) != 0) mark_ = anchor;
        }

        if (!mark_.empty()) {
            std::string rest = ReplaceAll(work, mark_, ",");
            rest = ReplaceAll(rest, ">", "");
            rest = ReplaceAll(rest, kFullWidthGreater, "");
            rest.erase(0, AnsiPos(",", rest));
            if (!rest.empty() && IsDigitOrComma(rest.front())) {
                // The number found was only the beginning of a longer one.
                mark_.clear();
            } else {
                numbers_ += ' ';
                numbers_ += std::to_string(number_);
            }
            work = std::move(rest);
        }

        if (AnsiPos(hash_, work) != 0) mark_ = "ok";
        if (!mark_.empty()) return;
    }
}

void PostExtractor::Finish() { FinishPost(taken_ <= 5); }

void ExtractPosts(std::string_view postNumberText, std::string_view hash, const std::string& path,
                  std::string_view headerRule, PostLists& lists)
{
    PostExtractor extractor(postNumberText, std::string(hash), headerRule, lists);
    TextFileReader reader(path);
    std::string line;
    while (reader.ReadLine(line)) extractor.Feed(line);
    extractor.Finish();
}

void ExtractPostsFromBytes(std::string_view postNumberText, std::string_view hash,
                           std::string_view bytes, std::string_view headerRule, PostLists& lists)
{
    PostExtractor extractor(postNumberText, std::string(hash), headerRule, lists);
    for (const std::string& line : SplitTextFileLines(bytes)) extractor.Feed(line);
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
            i += IsLeadByte(static_cast<unsigned char>(data[i])) ? 2 : 1;
        }
    }
    return table.size();
}

}  // namespace tavorin
