#pragma once
#include <QColor>
#include <QTextCursor>
#include <QTextEdit>
#include <cstddef>
#include <functional>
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

    // What the pane shows when the mouse rests over a character: the byte
    // range of Text() it concerns (the tooltip goes when the mouse leaves it)
    // and the text, CP932 with lines joined by CR LF; an empty text shows no
    // tooltip.
    struct ByteTip {
        std::size_t offset = 0;
        std::size_t length = 0;
        std::string text;
    };
    // Asked with the byte offset of Text() under the mouse at Qt's tooltip
    // event.
    std::function<ByteTip(std::size_t offset)> OnByteTip;
    // Asked at a double click over a character; true when it handled the
    // double click, which then does nothing else (no word is selected).
    std::function<bool(std::size_t offset)> OnByteDoubleClick;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // The byte offset of Text() of the character under a point of the
    // viewport; npos when no character is there (beside or below the text).
    std::size_t ByteAtPoint(QPoint viewportPoint) const;
    // The first byte of the character at a pane position; npos at the end.
    std::size_t ByteOfPosition(int position) const;
    // A point of the viewport in the middle of the character at byte offset.
    QPoint PointOfByte(std::size_t offset) const;
    // The tooltip over a character as the pane shows it: plain text, kept as
    // written (no markup is read from it).
    static QString TipHtml(std::string_view cp932);
    // Counts Clear and AddLines: what a caller learnt of the text holds while
    // this stays.
    unsigned Revision() const { return revision_; }
    // Scrolls so that the line holding byte offset is the top line.
    void ScrollToByte(std::size_t offset);

    // Brings the caret into view.
    void ScrollCaretIntoView();
    // Scrolls by whole lines, negative upwards.
    void ScrollLines(int lines);
    // The pane starts with its vertical scroll bar only; this adds the
    // horizontal one.
    void ShowBothScrollBars();

protected:
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    std::string text_;

private:
    // positions_[b] is the character position of byte offset b; it has one
    // entry more than text_ (the end).
    std::vector<int> positions_{0};
    int lineCount_ = 0;
    int coloringDepth_ = 0;
    unsigned revision_ = 0;
    QTextCursor coloring_;
};

}  // namespace tavorin::platform
