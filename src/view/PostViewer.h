#pragma once
// The post viewer: the post that carries a row's hash with the five posts
// after it in the left pane, the posts that relate to it in the right one,
// coloured as the settings say.
#include <string>

class QColor;
class QFrame;
class TiniUnit3;

namespace tavorin::platform {
class RichPane;
class StringGrid;
}  // namespace tavorin::platform

namespace tavorin::view {

struct PostViewerWidgets {
    platform::RichPane* left;   // MemoRes1
    platform::RichPane* right;  // MemoRes2
    QFrame* panel;              // PnlBottom, the panel of both panes
};

class PostViewer {
public:
    // tempDir holds the captures (native, ending with "/"); while updating
    // is true the viewer shows nothing (the grids are being refilled).
    PostViewer(const PostViewerWidgets& widgets, const TiniUnit3& settings, std::string tempDir,
               const bool& updating);

    // Shows the posts of the grid's selected row.
    void Show(const platform::StringGrid& grid);
    void Clear();
    // Colours every occurrence of word (CP932) in the pane.
    static void HighlightWord(platform::RichPane* pane, const std::string& word,
                              const QColor& color);

private:
    PostViewerWidgets w_;
    const TiniUnit3& settings_;
    std::string tempDir_;
    const bool& updating_;
};

}  // namespace tavorin::view
