#pragma once
// The posts one fill of the post panes shows, read from the capture once:
// the panes' lists as the post extraction makes them, the capture's index,
// and where every pane line comes from, for the panes' tooltips and their
// double click.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/Anchors.h"
#include "text/PostExtract.h"
#include "text/PostIndex.h"

namespace tavorin::view {

// Where the lines of one pane come from. The pane's text is its posts'
// texts joined by CR LF, as the post extraction gives them.
struct PaneSource {
    std::vector<std::size_t> posts;        // index posts, one per text, in pane order
    std::vector<std::size_t> postLine;     // the pane line each of them begins on
    std::vector<std::size_t> captureLine;  // index line shown by each pane line, or npos
    // Byte offset into the pane's text of each line and its length without
    // the line end, as the pane shows it (it may cut a very long line).
    std::vector<std::size_t> lineStart;
    std::vector<std::size_t> lineBytes;

    // Takes the line positions from the text the pane really shows.
    void SetPaneText(std::string_view paneText);
    // The pane line holding byte offset (its line end included), or npos
    // past the text.
    std::size_t LineOfByte(std::size_t offset) const noexcept;
};

struct ShownPosts {
    // Shared: the viewer keeps a capture's index while the file stays.
    std::shared_ptr<const text::PostIndex> index;
    text::PostLists lists;
    PaneSource left;   // the selected post and the five after it
    PaneSource right;  // the answers
};

// Reads the capture at path once and fills what the panes show for the
// post with this number and hash, exactly as ExtractPosts does, keeping the
// capture's index. Throws Error as ExtractPosts does (a number that does not
// convert before the file is opened).
ShownPosts ReadShownPosts(std::string_view postNumberText, std::string_view hash,
                          const std::string& path, std::string_view headerRule,
                          text::AnchorRule rule);

// The same over a capture's index, which index() gives (called once the
// number has been checked).
ShownPosts ShownPostsFromIndex(std::string_view postNumberText, std::string_view hash,
                               const std::function<std::shared_ptr<const text::PostIndex>()>& index,
                               std::string_view headerRule, text::AnchorRule rule);

// The same over capture bytes in memory.
ShownPosts ShownPostsFromBytes(std::string_view postNumberText, std::string_view hash,
                               std::string bytes, std::string_view headerRule,
                               text::AnchorRule rule);

// The anchor of the capture shown at byte offset of a pane's text, or nullptr
// (also where the pane shows the line cut and the anchor is not all there).
const text::AnchorSpan* AnchorAtPaneByte(const ShownPosts& shown, const PaneSource& pane,
                                         std::string_view paneText, std::size_t offset) noexcept;

// The hash token of a line at byte offset: the space- or comma-separated
// word holding it (a full-width space separates too) when it is a hash, as
// the thread scan takes it; empty otherwise.
std::string_view HashTokenAt(std::string_view line, std::size_t offset) noexcept;

}  // namespace tavorin::view
