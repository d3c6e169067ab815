/*
 * Cuts a capture into lines and posts once, in the constructor, and answers every later query from
 * the tables built there. The lines are views into the stored bytes or into cleaned copies, and
 * posts, anchors and lookups refer to them by index, so nothing may change the bytes or lines
 * afterwards. AnchorTooltip works on top of this: it resolves post numbers through FindPost, takes
 * each text from PostText and then shortens it.
 */
#include "text/PostIndex.h"

#include <algorithm>

#include "base/Cp932.h"
#include "text/PostHeader.h"

namespace tavorin::text {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kEllipsis = "\x81\x63";  // …

// The longest prefix of text of at most max bytes that ends on a character
// boundary.
std::size_t CutAtCharacter(std::string_view text, std::size_t max)
{
    // With max 3, two double-byte characters give 2, since the second would end at 4. A lead byte
    // as the very last byte steps one past the end, which the final min brings back.
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t next =
            i + (base::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1);
        if (next > max) break;
        i = next;
    }
    return std::min(i, text.size());
}

}  // namespace

PostIndex::PostIndex(std::string bytes, std::string_view headerRule) : bytes_(std::move(bytes))
{
    // The views must point into the member, not the parameter, which has been moved from by now.
    const std::string_view all = std::string_view(bytes_).substr(0, bytes_.find('\x1a'));
    const WordRule rule(headerRule);
    std::vector<std::size_t> lineStart;
    std::vector<std::size_t> lineEnd;
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::size_t lf = all.find('\n', pos);
        const std::size_t stop = lf == std::string_view::npos ? all.size() : lf;
        std::string_view raw = all.substr(pos, stop - pos);
        if (raw.find('\r') == std::string_view::npos) {
            lines_.push_back(raw);
        } else {
            std::string clean;
            for (char c : raw)
                if (c != '\r') clean += c;
            // A deque leaves its elements in place as it grows, so views of earlier cleaned lines
            // stay valid; a vector would move them.
            cleaned_.push_back(std::move(clean));
            lines_.push_back(cleaned_.back());
        }
        lineStart.push_back(pos);
        // Only the CR of a CR LF pair is left out; a CR ending an unterminated last line still
        // counts in the length.
        lineEnd.push_back(
            stop > pos && all[stop - 1] == '\r' && lf != std::string_view::npos ? stop - 1 : stop);
        pos = stop + 1;
    }

    // Numbering starts from 0, so a leading header numbered 0 stays in this post instead of
    // starting another.
    posts_.push_back({0, false, 0, 0, 0, 0});
    postOfLine_.reserve(lines_.size());
    lineAnchor_.reserve(lines_.size() + 1);
    int number = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const int n = rule.PostNumberOf(number, lines_[i]);
        if (n != number) {
            posts_.push_back({n, true, i, 0, lineStart[i], 0});
            number = n;
        }
        Post& post = posts_.back();
        if (post.lineCount == 0) post.offset = lineStart[i];
        ++post.lineCount;
        post.length = lineEnd[i] - post.offset;
        postOfLine_.push_back(posts_.size() - 1);
        lineAnchor_.push_back(anchors_.anchors.size());
        ReadAnchors(lines_[i], anchors_);
    }
    // The closing entry lets AnchorsOf subtract neighbours for the last line too.
    lineAnchor_.push_back(anchors_.anchors.size());
    // emplace keeps the first entry: headers 5, 6, 5 make three posts, and 5 finds the earliest.
    for (std::size_t p = 0; p < posts_.size(); ++p)
        if (posts_[p].lineCount > 0) firstPost_.emplace(posts_[p].number, p);
}

std::size_t PostIndex::FindPost(int number) const noexcept
{
    const auto it = firstPost_.find(number);
    return it == firstPost_.end() ? npos : it->second;
}

std::span<const AnchorSpan> PostIndex::AnchorsOf(std::size_t line) const noexcept
{
    // line must be below LineCount(), as nothing is checked here.
    return std::span<const AnchorSpan>(anchors_.anchors)
        .subspan(lineAnchor_[line], lineAnchor_[line + 1] - lineAnchor_[line]);
}

std::span<const PostRange> PostIndex::RangesOf(const AnchorSpan& anchor) const noexcept
{
    return std::span<const PostRange>(anchors_.ranges)
        .subspan(anchor.firstRange, anchor.rangeCount);
}

const AnchorSpan* PostIndex::AnchorAt(std::size_t line, std::size_t offset) const noexcept
{
    for (const AnchorSpan& a : AnchorsOf(line))
        if (offset >= a.offset && offset < a.offset + a.length) return &a;
    return nullptr;
}

std::string PostIndex::PostText(std::size_t post) const
{
    const Post& p = posts_[post];
    std::string text;
    bool lastEmpty = false;
    for (std::size_t i = p.firstLine; i < p.firstLine + p.lineCount; ++i) {
        const std::string_view line = lines_[i];
        if (line.empty() && lastEmpty) continue;
        // Testing the index rather than the text keeps the line break after an empty first line.
        if (i != p.firstLine) text += kCrLf;
        text += line;
        lastEmpty = line.empty();
    }
    return text;
}

std::string AnchorTooltip(const PostIndex& index, std::span<const PostRange> ranges,
                          const TooltipLimits& limits)
{
    std::vector<std::size_t> shown;
    for (const PostRange& r : ranges) {
        // The wider counter lets a range ending at the largest int finish without overflow.
        for (long long n = r.first; n <= r.last && shown.size() < limits.maxPosts; ++n) {
            const std::size_t post = index.FindPost(static_cast<int>(n));
            if (post != PostIndex::npos &&
                std::find(shown.begin(), shown.end(), post) == shown.end())
                shown.push_back(post);
        }
    }
    std::string out;
    for (std::size_t post : shown) {
        std::string text = index.PostText(post);
        // Trailing empty lines go first, so that they neither use up the line limit nor cause an
        // ellipsis.
        while (text.size() >= 2 && text.compare(text.size() - 2, 2, kCrLf) == 0)
            text.erase(text.size() - 2);
        std::size_t cut = text.size();
        std::size_t from = 0;
        for (std::size_t lines = 1; from != std::string::npos; ++lines) {
            const std::size_t end = text.find(kCrLf, from);
            if (end == std::string::npos) break;
            // With maxLines 2, "a", "b", "c" is cut at the second break, while a text of exactly
            // two lines has no second break and stays whole.
            if (lines == limits.maxLines) {
                cut = end;
                break;
            }
            from = end + 2;
        }
        // The byte limit applies after the line limit, and the ellipsis comes on top of it.
        if (cut > limits.maxBytes) cut = CutAtCharacter(text, limits.maxBytes);
        const bool longer = cut < text.size();
        text.erase(cut);
        if (longer) text += kEllipsis;
        if (!out.empty()) {
            out += kCrLf;
            out += kCrLf;
        }
        out += text;
    }
    return out;
}

}  // namespace tavorin::text
