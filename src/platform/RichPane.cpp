#include "platform/RichPane.h"

#include <QFont>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <algorithm>

#include "base/Cp932.h"
#include "platform/Cp932Codec.h"

namespace tavorin::platform {

namespace {

bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The byte length of the character at i as the codec counts characters: a
// lead byte with a trail byte after it is two bytes, anything else one.
std::size_t CharLength(std::string_view bytes, std::size_t i)
{
    if (IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() &&
        IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
        return 2;
    }
    return 1;
}

bool IsCrLf(std::string_view bytes, std::size_t i)
{
    return bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
}

// "…" in CP932.
constexpr std::string_view kEllipsisCp932 = "\x81\x63";

std::string ShortenLongLines(std::string_view text, std::size_t maxLineBytes)
{
    std::string out;
    out.reserve(std::min(text.size(), maxLineBytes * 4));
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find("\r\n", start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.size() <= maxLineBytes) {
            out.append(line);
        } else {
            // Cut on a character boundary, so no half character is shown.
            std::size_t cut = 0;
            while (cut < line.size()) {
                const std::size_t len = CharLength(line, cut);
                if (cut + len > maxLineBytes) break;
                cut += len;
            }
            out.append(line.substr(0, cut));
            out.append(kEllipsisCp932);
        }
        if (last) break;
        out.append("\r\n");
        start = end + 2;
    }
    return out;
}

}  // namespace

RichPane::RichPane(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    // Colouring is never undone; keeping undo steps would cost time and memory.
    document()->setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font;
    font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
}

void RichPane::Clear()
{
    coloring_ = QTextCursor();
    clear();
    // clear() brings back the default format of the document: colours go too.
    text_.clear();
    positions_.assign(1, 0);
    lineCount_ = 0;
}

void RichPane::AddLines(std::string_view cp932)
{
    // The new lines follow the last one after a line end, as in Text().
    // A line of megabytes would keep the pane laying it out for minutes; it
    // is shown shortened (the capture itself is never changed).
    std::string chunk;
    if (lineCount_ > 0) chunk = "\r\n";
    if (cp932.size() > kMaxShownLineBytes) {
        chunk.append(ShortenLongLines(cp932, kMaxShownLineBytes));
    } else {
        chunk.append(cp932);
    }

    const int base = positions_.back();
    std::vector<int> positions;
    positions.reserve(chunk.size());
    int pos = base;
    int lines = 1;
    for (std::size_t i = 0; i < chunk.size();) {
        const bool crlf = IsCrLf(chunk, i);
        const std::size_t len = crlf ? 2 : CharLength(chunk, i);
        if (crlf && !(i == 0 && lineCount_ > 0)) ++lines;
        positions.push_back(pos);
        if (len == 2) positions.push_back(pos);
        ++pos;
        i += len;
    }

    QString shown = FromCp932(chunk);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (shown.size() != pos - base) {
        // The codec counted characters otherwise: convert character by
        // character so that every position is the one really shown.
        shown.clear();
        positions.clear();
        pos = base;
        for (std::size_t i = 0; i < chunk.size();) {
            const bool crlf = IsCrLf(chunk, i);
            const std::size_t len = crlf ? 2 : CharLength(chunk, i);
            const QString piece =
                crlf ? QStringLiteral("\n") : FromCp932(std::string_view(chunk).substr(i, len));
            for (std::size_t k = 0; k < len; ++k) {
                positions.push_back(pos);
            }
            shown += piece;
            pos += static_cast<int>(piece.size());
            i += len;
        }
    }

    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(shown, QTextCharFormat());

    text_ += chunk;
    positions_.pop_back();
    positions_.insert(positions_.end(), positions.begin(), positions.end());
    positions_.push_back(pos);
    lineCount_ += lines;
}

int RichPane::LineCount() const { return lineCount_; }

int RichPane::PositionOfByte(std::size_t offset) const
{
    return positions_[std::min(offset, positions_.size() - 1)];
}

void RichPane::ColorBytes(std::size_t offset, std::size_t length, const QColor& color)
{
    if (offset >= text_.size() || length == 0) return;
    ColoringScope scope(this);
    const int start = PositionOfByte(offset);
    // The range ends after the character that holds its last byte.
    const int end = PositionOfByte(offset + std::min(length, text_.size() - offset) - 1) + 1;
    coloring_.setPosition(start);
    coloring_.setPosition(end, QTextCursor::KeepAnchor);
    // Only the colour changes; font and style stay.
    QTextCharFormat format;
    format.setForeground(color);
    coloring_.mergeCharFormat(format);
}

QColor RichPane::ColorAtByte(std::size_t offset) const
{
    if (offset >= text_.size()) return QColor();
    QTextCursor cursor(document());
    // A cursor reports the format of the character before it.
    cursor.setPosition(PositionOfByte(offset) + 1);
    const QTextCharFormat format = cursor.charFormat();
    if (!format.hasProperty(QTextFormat::ForegroundBrush)) return QColor();
    return format.foreground().color();
}

void RichPane::BeginColoring()
{
    if (coloringDepth_++ > 0) return;
    setUpdatesEnabled(false);
    coloring_ = QTextCursor(document());
    coloring_.beginEditBlock();
}

void RichPane::EndColoring()
{
    if (--coloringDepth_ > 0) return;
    coloring_.endEditBlock();
    setUpdatesEnabled(true);
}

void RichPane::ScrollCaretIntoView() { ensureCursorVisible(); }

void RichPane::ScrollLines(int lines)
{
    QScrollBar* bar = verticalScrollBar();
    const long long target = static_cast<long long>(bar->value()) +
                             static_cast<long long>(lines) * fontMetrics().lineSpacing();
    bar->setValue(static_cast<int>(std::clamp<long long>(target, bar->minimum(), bar->maximum())));
}

void RichPane::ShowBothScrollBars() { setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn); }

}  // namespace tavorin::platform
