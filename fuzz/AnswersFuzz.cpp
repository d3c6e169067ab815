// The answers and warning summary of every row from one index of the capture,
// against the post viewer's own extraction of each row, for both anchor
// rules; and the index's lines against the text-file rule.
//
// Input: post number text 0xFF hash 0xFF header rule 0xFF warning words 0xFF
// capture bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "AnswersCheck.h"
#include "FuzzInput.h"
#include "base/Cp932.h"
#include "base/TextFile.h"
#include "text/AnswerWarnings.h"
#include "text/PostIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavorin;
    using namespace tavorin::base;
    using namespace tavorin::text;
    const auto parts = fuzz::SplitInput(data, size, 5);
    const std::string_view number = parts[0];
    const std::string_view hash = parts[1];
    const std::string_view rule = parts[2];
    const std::string bytes(parts[4]);

    // A settings value holds no line break. A word ending in a lone lead
    // byte throws the pane's walk off the character boundaries (see the
    // post extraction target); the summary follows the boundaries.
    std::vector<std::string> words;
    for (std::string& w : WarningWords(parts[3])) {
        if (w.find_first_of("\r\n") != std::string::npos) continue;
        if (IsSecondByteAt(w + ",", w.size())) continue;
        words.push_back(std::move(w));
    }

    const PostIndex index(bytes, rule);
    const std::vector<std::string> lines = SplitTextFileLines(bytes);
    FUZZ_CHECK(lines.size() == index.LineCount());
    for (std::size_t i = 0; i < lines.size(); ++i) FUZZ_CHECK(lines[i] == index.Line(i));
    for (const PostIndex::Post& p : index.Posts()) {
        FUZZ_CHECK(p.offset + p.length <= bytes.size());
        if (p.lineCount > 0) FUZZ_CHECK(index.FindPost(p.number) != PostIndex::npos);
    }

    // The row of the input and rows of the first posts with the same hash.
    std::vector<std::string> numbers{std::string(number)};
    for (std::size_t p = 0; p < index.Posts().size() && numbers.size() < 8; ++p)
        numbers.push_back(std::to_string(index.Posts()[p].number));
    std::vector<AnswerRow> rows;
    for (const std::string& n : numbers) rows.push_back({n, hash, ""});

    for (AnchorRule anchorRule : {AnchorRule::Plain, AnchorRule::Wide}) {
        AnswerFinder finder(index, anchorRule, words);
        const std::vector<WarningSummary> summaries = finder.Summaries(rows);
        FUZZ_CHECK(summaries.size() == rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::string diff = check::CompareRow(finder, index, bytes, rule, anchorRule,
                                                       words, rows[r], summaries[r]);
            if (!diff.empty()) std::fprintf(stderr, "%s\n", diff.c_str());
            FUZZ_CHECK(diff.empty());
        }
    }
    return 0;
}
