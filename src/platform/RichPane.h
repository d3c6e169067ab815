#pragma once
#include <QColor>
#include <QTextCursor>
#include <QTextEdit>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::platform {

// The rich-text pane stand-in: a read-only QTextEdit that keeps the CP932
// text it shows, so byte offsets into that text (a line end counting two)
// map exactly onto the pane's character positions.
class RichPane : public QTextEdit {
    Q_OBJECT
public:
    explicit RichPane(QWidget* parent = nullptr);

    int Tag = 0;

    void Clear();
    // Lines longer than this are shown cut, ending in "…".
    static constexpr std::size_t kMaxShownLineBytes = 64 * 1024;

    // Adds text as lines; CR LF inside it starts new lines.
    void AddLines(std::string_view cp932);
    int LineCount() const;
    // The whole text, lines joined by CR LF, as CP932 bytes.
    const std::string& Text() const { return text_; }

    // Colours the byte range [offset, offset + length) of Text().
    void ColorBytes(std::size_t offset, std::size_t length, const QColor& color);

    // The pane's character position of a byte offset into Text(): a
    // double-byte character is one position, CR LF one block break. Both
    // bytes of a character map to its position; offsets beyond the text map
    // to its end.
    int PositionOfByte(std::size_t offset) const;
    // The colour given to the character at a byte offset; invalid when it
    // keeps the pane's default colour.
    QColor ColorAtByte(std::size_t offset) const;

    // Between Begin and EndColoring the pane does not repaint and all
    // colouring goes into one edit block, which is far cheaper than one
    // block per range. Nests.
    void BeginColoring();
    void EndColoring();
    class ColoringScope {
    public:
        explicit ColoringScope(RichPane* pane) : pane_(pane) { pane_->BeginColoring(); }
        ~ColoringScope() { pane_->EndColoring(); }
        ColoringScope(const ColoringScope&) = delete;
        ColoringScope& operator=(const ColoringScope&) = delete;

    private:
        RichPane* pane_;
    };

    // Brings the caret into view.
    void ScrollCaretIntoView();
    // Scrolls by whole lines, negative upwards.
    void ScrollLines(int lines);
    // The pane starts with its vertical scroll bar only; this adds the
    // horizontal one.
    void ShowBothScrollBars();

protected:
    std::string text_;

private:
    // positions_[b] is the character position of byte offset b; it has one
    // entry more than text_ (the end).
    std::vector<int> positions_{0};
    int lineCount_ = 0;
    int coloringDepth_ = 0;
    QTextCursor coloring_;
};

}  // namespace tavorin::platform
