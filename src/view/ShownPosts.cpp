/*
 * Links what the post panes show back to the capture it came from. ShownPostsFromIndex runs the
 * post extraction over the index's lines, noting which index post each new text belongs to, and
 * then maps every text line to an index line. The other two entry points only differ in where the
 * index comes from. Once the pane is filled, SetPaneText must record the line positions of the
 * displayed text, because LineOfByte and AnchorAtPaneByte turn a byte offset into a capture line
 * through them. HashTokenAt stands apart and works on a single line alone.
 */
#include "view/ShownPosts.h"

#include <algorithm>
#include <utility>

#include "base/Cp932.h"
#include "base/TextFile.h"
#include "text/HashLine.h"

namespace tavorin::view {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t npos = text::PostIndex::npos;

// The index lines that a post's text shows, line by line: the text drops
// only empty lines of the post (runs shortened to one), so each of its lines
// is the next equal line of the post after at most some empty ones.
void MapPostLines(const text::PostIndex& index, std::size_t post, std::string_view text,
                  std::vector<std::size_t>& out)
{
    const text::PostIndex::Post& p = index.Posts()[post];
    std::size_t next = p.firstLine;
    const std::size_t end = p.firstLine + p.lineCount;
    std::size_t from = 0;
    for (;;) {
        const std::size_t stop = text.find(kCrLf, from);
        const std::string_view line = text.substr(
            from, stop == std::string_view::npos ? std::string_view::npos : stop - from);
        // The search moves its own cursor, so a line that finds no match leaves next where it was
        // and later lines can still match.
        std::size_t j = next;
        while (j < end && index.Line(j) != line && index.Line(j).empty()) ++j;
        if (j < end && index.Line(j) == line) {
            out.push_back(j);
            next = j + 1;
        } else {
            // The placeholder keeps out at one entry per text line; without it every later pane
            // line would point at the wrong source.
            out.push_back(npos);
        }
        if (stop == std::string_view::npos) break;
        from = stop + 2;
    }
}

void MapPane(const text::PostIndex& index, const base::StringList& texts, PaneSource& pane)
{
    for (std::size_t k = 0; k < texts.size() && k < pane.posts.size(); ++k) {
        // Taken before the text is mapped, so it counts the pane lines of the texts before it. An
        // empty text still adds one line.
        pane.postLine.push_back(pane.captureLine.size());
        MapPostLines(index, pane.posts[k], texts[k], pane.captureLine);
    }
}

// Feeds the index's lines to the extraction; a post ends while the line
// after it is fed (or at Finish), so the lists that grew then tell which
// index post each new text is.
void Extract(ShownPosts& shown, text::PostExtractor& extractor)
{
    const text::PostIndex& index = *shown.index;
    const auto record = [&](std::size_t post, std::size_t selected, std::size_t answers) {
        if (shown.lists.selectedTexts.size() > selected) shown.left.posts.push_back(post);
        if (shown.lists.answerTexts.size() > answers) shown.right.posts.push_back(post);
    };
    for (std::size_t i = 0; i < index.LineCount(); ++i) {
        const std::size_t selected = shown.lists.selectedTexts.size();
        const std::size_t answers = shown.lists.answerTexts.size();
        extractor.Feed(index.Line(i));
        record(i == 0 ? 0 : index.PostOfLine(i - 1), selected, answers);
    }
    const std::size_t selected = shown.lists.selectedTexts.size();
    const std::size_t answers = shown.lists.answerTexts.size();
    // No further line follows the last post, so Finish has to close it before its texts can be
    // recorded and the panes mapped.
    extractor.Finish();
    record(index.LineCount() == 0 ? 0 : index.PostOfLine(index.LineCount() - 1), selected, answers);
    MapPane(index, shown.lists.selectedTexts, shown.left);
    MapPane(index, shown.lists.answerTexts, shown.right);
}

bool IsSeparatorAt(std::string_view line, std::size_t i, std::size_t& length)
{
    // length is the width of the character at i even when the answer is false, as the caller
    // advances by it. Going byte by byte, the bytes 83 81 40 would seem to hold a full-width
    // space, though 81 is a trail byte there.
    length = 1;
    if (line[i] == ' ' || line[i] == ',') return true;
    if (base::IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
        length = 2;
        return line[i] == '\x81' && line[i + 1] == '\x40';  // full-width space
    }
    return false;
}

}  // namespace

void PaneSource::SetPaneText(std::string_view paneText)
{
    lineStart.clear();
    lineBytes.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t stop = paneText.find(kCrLf, from);
        // "ab", CR LF, "cd" gives starts 0 and 4 with lengths 2 and 2; an empty text gives one
        // line of length 0.
        lineStart.push_back(from);
        lineBytes.push_back((stop == std::string_view::npos ? paneText.size() : stop) - from);
        if (stop == std::string_view::npos) break;
        from = stop + 2;
    }
    // The pane shows as many lines as the texts have; should it not, lines
    // without a source show no tooltip.
    captureLine.resize(lineStart.size(), npos);
}

std::size_t PaneSource::LineOfByte(std::size_t offset) const noexcept
{
    const auto it = std::upper_bound(lineStart.begin(), lineStart.end(), offset);
    if (it == lineStart.begin()) return npos;
    const std::size_t line = static_cast<std::size_t>(it - lineStart.begin()) - 1;
    if (offset >= lineStart[line] + lineBytes[line] + 2) return npos;
    return line;
}

ShownPosts ShownPostsFromIndex(std::string_view postNumberText, std::string_view hash,
                               const std::function<std::shared_ptr<const text::PostIndex>()>& index,
                               std::string_view headerRule, text::AnchorRule rule)
{
    ShownPosts shown;
    // The number is checked before the file is opened.
    text::PostExtractor extractor(postNumberText, std::string(hash), headerRule, shown.lists, rule);
    // Extract dereferences this unchecked, so index() must not return null.
    shown.index = index();
    Extract(shown, extractor);
    return shown;
}

ShownPosts ShownPostsFromBytes(std::string_view postNumberText, std::string_view hash,
                               std::string bytes, std::string_view headerRule,
                               text::AnchorRule rule)
{
    return ShownPostsFromIndex(
        postNumberText, hash,
        [&] { return std::make_shared<const text::PostIndex>(std::move(bytes), headerRule); },
        headerRule, rule);
}

ShownPosts ReadShownPosts(std::string_view postNumberText, std::string_view hash,
                          const std::string& path, std::string_view headerRule,
                          text::AnchorRule rule)
{
    return ShownPostsFromIndex(
        postNumberText, hash,
        [&] {
            return std::make_shared<const text::PostIndex>(base::ReadWholeFile(path), headerRule);
        },
        headerRule, rule);
}

// paneText must be the text last given to SetPaneText: the stored positions are offsets into it,
// and a substr starting past its end would throw out of a noexcept function.
const text::AnchorSpan* AnchorAtPaneByte(const ShownPosts& shown, const PaneSource& pane,
                                         std::string_view paneText, std::size_t offset) noexcept
{
    if (!shown.index) return nullptr;
    const std::size_t line = pane.LineOfByte(offset);
    if (line == npos || line >= pane.captureLine.size()) return nullptr;
    const std::size_t source = pane.captureLine[line];
    if (source == npos) return nullptr;
    const std::size_t inLine = offset - pane.lineStart[line];
    const text::AnchorSpan* anchor = shown.index->AnchorAt(source, inLine);
    // Anchor offsets count from the start of the line, so this rejects an anchor running past the
    // end of the line as displayed.
    if (!anchor || anchor->offset + anchor->length > pane.lineBytes[line]) return nullptr;
    // Only an anchor the pane shows whole, as it stands in the capture.
    const std::string_view shownBytes =
        paneText.substr(pane.lineStart[line] + anchor->offset, anchor->length);
    if (shownBytes != shown.index->Line(source).substr(anchor->offset, anchor->length))
        return nullptr;
    return anchor;
}

std::string_view HashTokenAt(std::string_view line, std::size_t offset) noexcept
{
    if (offset >= line.size()) return {};
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t length = 1;
        if (IsSeparatorAt(line, i, length)) {
            // This separator lies beyond offset, so the word from start to i is the one wanted. In
            // "ab,cd" offset 0 stops here with "ab", offset 2 is the comma itself and gives
            // nothing, and offset 3 runs on to the end and gives "cd".
            if (offset < i) break;
            if (offset < i + length) return {};
            start = i + length;
        }
        i += length;
    }
    const std::string_view token = line.substr(start, std::min(i, line.size()) - start);
    return text::HashKind(token) == '0' ? std::string_view() : token;
}

}  // namespace tavorin::view
