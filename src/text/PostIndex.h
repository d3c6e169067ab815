#pragma once
#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/Anchors.h"

// The posts of one capture, read once: where each post begins and ends, its
// lines, and the anchors of every line, for the panes' tooltips and the
// answers of every row at once.
namespace tavorin::text {

class PostIndex {
public:
    // A post as the post viewer divides a capture: a header line (by the
    // header rule) whose number differs from the post before it starts the
    // next post; the lines before the first header line form post 0, which
    // has no header and may be empty.
    struct Post {
        int number;
        bool hasHeader;         // false only for post 0 before the first header
        std::size_t firstLine;  // index into the lines
        std::size_t lineCount;  // the header line included
        std::size_t offset;     // bytes of the capture: first line's start
        std::size_t length;     // to the end of its last line, line end excluded
    };

    // bytes: the whole capture, cut by the text-file rule (0x1A ends it).
    PostIndex(std::string bytes, std::string_view headerRule);
    PostIndex(const PostIndex&) = delete;
    PostIndex& operator=(const PostIndex&) = delete;

    const std::string& Bytes() const noexcept { return bytes_; }
    const std::vector<Post>& Posts() const noexcept { return posts_; }
    std::size_t LineCount() const noexcept { return lines_.size(); }
    std::string_view Line(std::size_t i) const noexcept { return lines_[i]; }
    std::size_t PostOfLine(std::size_t line) const noexcept { return postOfLine_[line]; }

    // The post the post viewer shows for this number: the first non-empty post
    // with it. npos when the capture has none.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t FindPost(int number) const noexcept;

    // The anchors of line i (the reader's, whatever rule the answers use), and
    // the ranges of one of them.
    std::span<const AnchorSpan> AnchorsOf(std::size_t line) const noexcept;
    std::span<const PostRange> RangesOf(const AnchorSpan& anchor) const noexcept;
    // The anchor of line i covering byte offset (into the line), or nullptr.
    const AnchorSpan* AnchorAt(std::size_t line, std::size_t offset) const noexcept;

    // The post's text as the panes show it: its lines joined by CR LF, runs of
    // empty lines shortened to one.
    std::string PostText(std::size_t post) const;

private:
    std::string bytes_;
    std::vector<std::string_view> lines_;  // into bytes_, or cleaned_ for a line with a CR
    std::deque<std::string> cleaned_;
    std::vector<std::size_t> postOfLine_;
    std::vector<Post> posts_;
    std::unordered_map<int, std::size_t> firstPost_;
    // Line i's anchors are anchors_.anchors[lineAnchor_[i] .. lineAnchor_[i + 1]).
    std::vector<std::size_t> lineAnchor_;
    LineAnchors anchors_;
};

// Limits of a tooltip over an anchor.
struct TooltipLimits {
    std::size_t maxPosts = 5;
    std::size_t maxBytes = 800;  // of one post's text; longer ones are cut
    std::size_t maxLines = 20;   // of one post's text
};

// The tooltip over an anchor: the referenced posts of the capture (each
// once, in the order referred to, at most maxPosts of them), each its text
// (header and lines) without trailing empty lines, a long one cut at a
// character boundary and ended with "…"; posts separated by an empty line.
// CP932, lines joined by CR LF; empty when no referenced post is in the
// capture.
std::string AnchorTooltip(const PostIndex& index, std::span<const PostRange> ranges,
                          const TooltipLimits& limits = {});

}  // namespace tavorin::text
