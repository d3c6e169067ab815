/*
 * Rebuilds one row's expected result from the raw capture bytes and reports the first point where
 * the index disagrees. CompareRow extracts the row's answers, matches them in order against the
 * posts the finder names, then passes the same extracted texts to PaneWarnings and compares that
 * with the summary the caller supplies. The finder, index, bytes, words, header rule and anchor
 * rule must therefore all belong to the same capture and settings, or differences mean nothing.
 */
#pragma once
// The answers and warning summary of the index against the post viewer's own
// extraction, row by row: shared by the answers fuzz target and the property
// test of the normal suite.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "text/AnswerWarnings.h"
#include "text/PostExtract.h"
#include "text/PostHeader.h"

namespace tavorin::check {

// Cuts only at CR LF, so a lone CR or LF stays inside its line. The result has at least one
// element: empty text gives one empty line, and "a\r\n" gives "a" and "". The views point into the
// text, which must outlive them.
inline std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t end = text.find("\r\n");
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return out;
        text.remove_prefix(end + 2);
    }
}

// Dropping empty lines from both sides makes texts that differ only in blank lines compare equal;
// the order of the rest still counts.
inline std::vector<std::string_view> NonEmpty(std::vector<std::string_view> lines)
{
    lines.erase(std::remove(lines.begin(), lines.end(), std::string_view()), lines.end());
    return lines;
}

// The warnings of the answers pane the way the pane finds them: every
// occurrence of every word in each answer's text (FindAllOccurrences).
inline text::WarningSummary PaneWarnings(const text::PostLists& lists,
                                         const std::vector<std::string>& words,
                                         std::string_view headerRule)
{
    text::WarningSummary s;
    std::vector<std::size_t> table;
    for (std::size_t a = 0; a < lists.answerTexts.size(); ++a) {
        const std::string& text = lists.answerTexts[a];
        const std::vector<std::string_view> lines = Lines(text);
        // One flag per line lists a line once however many words hit it, and in text order rather
        // than word order.
        std::vector<bool> warns(lines.size());
        std::size_t first = std::string::npos, firstWord = 0;
        for (std::size_t w = 0; w < words.size(); ++w) {
            text::FindAllOccurrences(text, words[w], table);
            for (std::size_t offset : table) {
                // The leftmost hit wins; at equal offsets the strict comparison keeps the word
                // that comes earlier in the list.
                if (offset < first) {
                    first = offset;
                    firstWord = w;
                }
                std::size_t line = 0, start = 0;
                // The 2 is the CR LF that Lines removed. In "ab\r\ncd" offset 4 falls on the
                // second line, while offsets 2 and 3, the break itself, count to the first.
                while (line + 1 < lines.size() && start + lines[line].size() + 2 <= offset) {
                    start += lines[line].size() + 2;
                    ++line;
                }
                warns[line] = true;
            }
        }
        if (first == std::string::npos) continue;
        // Only the first answer with a hit sets the word; later ones just raise the count.
        if (s.posts++ == 0) s.firstWord = words[firstWord];
        const std::string& header = lists.answerHeaders[a];
        const int number = header.empty() ? 0 : text::PostNumberOf(0, header, headerRule);
        for (std::size_t l = 0; l < lines.size(); ++l)
            if (warns[l]) s.lines.push_back({number, std::string(lines[l])});
    }
    return s;
}

// Empty when the finder agrees with ExtractPostsFromBytes on the row, else
// what differs.
inline std::string CompareRow(text::AnswerFinder& finder, const text::PostIndex& index,
                              std::string_view bytes, std::string_view headerRule,
                              text::AnchorRule rule, const std::vector<std::string>& words,
                              const text::AnswerRow& row, const text::WarningSummary& summary)
{
    text::PostLists lists;
    // For these numbers the lists stay empty, so the finder must return no answers either.
    if (!row.postNumber.empty() && row.postNumber != "000") {
        try {
            text::ExtractPostsFromBytes(row.postNumber, row.hash, bytes, headerRule, lists, rule);
        } catch (const base::Error&) {
            // Discards anything collected before the throw; the row then counts as having no
            // answers.
            lists = text::PostLists();
        }
    }
    const std::vector<std::size_t> answers = finder.Answers(row.postNumber, row.hash);
    const std::string where =
        " (post '" + std::string(row.postNumber) + "', hash '" + std::string(row.hash) + "')";
    // Must come before the loop, which uses the finder's positions to index the extracted lists.
    if (answers.size() != lists.answerTexts.size())
        return "answer count " + std::to_string(answers.size()) +
               " != " + std::to_string(lists.answerTexts.size()) + where;
    for (std::size_t a = 0; a < answers.size(); ++a) {
        const text::PostIndex::Post& p = index.Posts()[answers[a]];
        std::vector<std::string_view> lines;
        // Starts at the header line when there is one, since the extracted text is expected to
        // contain it too.
        for (std::size_t i = p.firstLine; i < p.firstLine + p.lineCount; ++i)
            lines.push_back(index.Line(i));
        const std::string_view header = p.hasHeader ? index.Line(p.firstLine) : std::string_view();
        if (header != lists.answerHeaders[a])
            return "header of answer " + std::to_string(a) + where;
        if (NonEmpty(lines) != NonEmpty(Lines(lists.answerTexts[a])))
            return "text of answer " + std::to_string(a) + where;
    }
    const text::WarningSummary pane = PaneWarnings(lists, words, headerRule);
    if (pane.posts != summary.posts) return "warning posts" + where;
    if (pane.firstWord != summary.firstWord) return "first warning word" + where;
    if (pane.lines.size() != summary.lines.size()) return "warning line count" + where;
    for (std::size_t l = 0; l < pane.lines.size(); ++l) {
        if (pane.lines[l].line != summary.lines[l].line) return "warning line" + where;
        if (pane.lines[l].post != summary.lines[l].post) return "warning line's post" + where;
    }
    return {};
}

}  // namespace tavorin::check
