#pragma once
#include <string>
#include <string_view>
#include <vector>

// Post header lines and post numbers. A word rule is words separated by
// half-width spaces; a word beginning with "-" must not occur, every other
// word must occur; the first empty word ends the rule.
namespace tavorin::text {

// True when the line passes the rule.
bool MatchesWords(std::string_view line, std::string_view rule);

// The post number of the line given the number of the line before it: the
// number at its start when it is a header line by headerRule (the caller
// reads the rule from the settings for every scan), else previous.
int PostNumberOf(int previous, std::string_view line, std::string_view headerRule);

// A word rule cut into its words once, for callers that test many lines
// against the same rule. Gives exactly the answers of the two routines above.
class WordRule {
public:
    explicit WordRule(std::string_view rule);
    bool Matches(std::string_view line) const noexcept;
    int PostNumberOf(int previous, std::string_view line) const noexcept;

private:
    struct Word {
        std::string text;  // without the "-" of an exclusion word
        bool exclude;
    };
    std::vector<Word> words_;
    bool empty_;
};

}  // namespace tavorin::text
