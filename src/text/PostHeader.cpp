#include "text/PostHeader.h"

#include <climits>

#include "text/TextFields.h"

namespace tavorin::text {

WordRule::WordRule(std::string_view rule) : empty_(rule.empty())
{
    while (true) {
        std::string_view word = PopWord(rule);
        if (word.empty()) break;
        if (word.front() == '-') {
            // A lone "-" leaves the empty text, which occurs nowhere.
            if (word.size() > 1) words_.push_back({std::string(word.substr(1)), true});
        } else {
            words_.push_back({std::string(word), false});
        }
    }
}

bool WordRule::Matches(std::string_view line) const noexcept
{
    if (line.empty() && !empty_) return false;
    for (const Word& w : words_) {
        if ((AnsiPos(w.text, line) != 0) == w.exclude) return false;
    }
    return true;
}

int WordRule::PostNumberOf(int previous, std::string_view line) const noexcept
{
    // Only a header whose leading digits convert changes the number, so most
    // lines are settled by their first byte without testing the rule.
    long long value = 0;
    std::size_t i = 0;
    bool converts = true;
    for (; i < line.size() && IsDigitOrComma(line[i]); ++i) {
        if (line[i] == ',') {
            converts = false;
        } else if (converts) {
            value = value * 10 + (line[i] - '0');
            if (value > INT_MAX) converts = false;
        }
    }
    if (i == 0 || !converts || !Matches(line)) return previous;
    return static_cast<int>(value);
}

bool MatchesWords(std::string_view line, std::string_view rule)
{
    return WordRule(rule).Matches(line);
}

int PostNumberOf(int previous, std::string_view line, std::string_view headerRule)
{
    return WordRule(headerRule).PostNumberOf(previous, line);
}

}  // namespace tavorin::text
