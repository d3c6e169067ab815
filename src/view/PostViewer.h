#pragma once
// The post viewer: the post that carries a row's hash with the five posts
// after it in the left pane, the posts that relate to it in the right one,
// coloured as the settings say.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RichPane.h"
#include "text/Anchors.h"

class QColor;
class QFrame;
namespace tavorin::settings {
class Settings;
}

namespace tavorin::text {
class PostIndex;
}  // namespace tavorin::text

namespace tavorin::platform {
class StringGrid;
}  // namespace tavorin::platform

namespace tavorin::view {

struct PaneSource;
struct ShownPosts;

struct PostViewerWidgets {
    platform::RichPane* left;   // postPane
    platform::RichPane* right;  // answerPane
    QFrame* panel;              // the panel of both panes
};

class PostViewer {
public:
    // tempDir holds the captures (native, ending with "/"); while updating
    // is true the viewer shows nothing (the grids are being refilled).
    PostViewer(const PostViewerWidgets& widgets, const settings::Settings& settings,
               std::string tempDir, const bool& updating);
    ~PostViewer();
    PostViewer(const PostViewer&) = delete;
    PostViewer& operator=(const PostViewer&) = delete;

    // Shows the posts of the grid's selected row. The answers pane reads
    // anchors by the wide rule while the setting WideAnchors is on.
    void Show(const platform::StringGrid& grid);
    void Clear();
    // Shows the same row again when the anchor rule changed since the panes
    // were filled (after the settings dialog).
    void SettingsChanged();

    // What a pane shows with the mouse over byte offset of its text: over an
    // anchor the posts of the capture it refers to, over a hash the file
    // name, size and trip of its first row in the grid whose posts the panes
    // show; nothing elsewhere.
    platform::RichPane::ByteTip TipAt(const platform::RichPane* pane, std::size_t offset) const;
    // A double click at byte offset of a pane: over an anchor the left pane
    // scrolls to the post it refers to when it shows it, and true; false
    // elsewhere.
    bool FollowAnchor(const platform::RichPane* pane, std::size_t offset);
    // The index of the capture the panes show (null when none); kept
    // between fills while the file stays.
    std::shared_ptr<const text::PostIndex> ShownIndex() const;
    // Colours every occurrence of word (CP932) in the pane.
    static void HighlightWord(platform::RichPane* pane, const std::string& word,
                              const QColor& color);

private:
    // Colours every occurrence of each header in the pane, as HighlightWord
    // would one after another.
    static void HighlightHeaders(platform::RichPane* pane, const std::vector<std::string>& headers);

    PostViewerWidgets w_;
    const settings::Settings& settings_;
    std::string tempDir_;
    const bool& updating_;

    const PaneSource* SourceOf(const platform::RichPane* pane) const;
    platform::RichPane::ByteTip HashTip(std::string_view hash) const;

    // The posts of the row in the capture at path, from the kept index and
    // the kept fill where they still hold.
    ShownPosts Read(const std::string& number, const std::string& hash, const std::string& path,
                    text::AnchorRule rule);
    // The capture's index, kept while its file stays as it was.
    std::shared_ptr<const text::PostIndex> IndexOf(const std::string& path);

    // The indexes of the last captures shown, newest last: a rebuild shows
    // the selected row again, and reading and dividing a big capture anew
    // would hold the window each time.
    struct KeptIndex;
    std::vector<KeptIndex> keptIndexes_;
    // The last fill as read, for the same row shown again.
    std::shared_ptr<const ShownPosts> lastRead_;
    std::string lastNumber_, lastHash_, lastPath_;
    text::AnchorRule lastRule_ = text::AnchorRule::Plain;

    // The last fill: its capture and where the panes' lines come from; null
    // while the panes show nothing of a capture.
    std::unique_ptr<ShownPosts> shown_;
    unsigned leftRevision_ = 0;
    unsigned rightRevision_ = 0;
    const platform::StringGrid* shownGrid_ = nullptr;  // the grid of the last fill
    text::AnchorRule shownRule_ = text::AnchorRule::Plain;
};

}  // namespace tavorin::view
