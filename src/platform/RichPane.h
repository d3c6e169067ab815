#pragma once
#include <QColor>
#include <QTextEdit>
#include <string>
#include <string_view>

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
    // Adds text as lines; CR LF inside it starts new lines.
    void AddLines(std::string_view cp932);
    int LineCount() const;
    // The whole text, lines joined by CR LF, as CP932 bytes.
    const std::string& Text() const { return text_; }

    // Colours the byte range [offset, offset + length) of Text().
    void ColorBytes(std::size_t offset, std::size_t length, const QColor& color);

protected:
    std::string text_;
};

}  // namespace tavorin::platform
