#include "platform/RichPane.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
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
    if (base::IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() &&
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
    ++revision_;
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
    ++revision_;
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

std::size_t RichPane::ByteOfPosition(int position) const
{
    // positions_ never decreases: the first byte at the position is the
    // character's first.
    const auto it = std::lower_bound(positions_.begin(), positions_.end() - 1, position);
    if (it == positions_.end() - 1 || *it != position) return npos;
    return static_cast<std::size_t>(it - positions_.begin());
}

std::size_t RichPane::ByteAtPoint(QPoint viewportPoint) const
{
    const QPointF point(viewportPoint.x() + horizontalScrollBar()->value(),
                        viewportPoint.y() + verticalScrollBar()->value());
    const int near = document()->documentLayout()->hitTest(point, Qt::FuzzyHit);
    if (near < 0) return npos;
    const QTextBlock block = document()->findBlock(near);
    const QTextLayout* layout = block.layout();
    if (!block.isValid() || !layout) return npos;
    const QPointF local = point - layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (local.y() < line.y() || local.y() >= line.y() + line.height()) continue;
        // Beside the line's text is no character.
        if (local.x() < line.x() || local.x() >= line.x() + line.naturalTextWidth()) return npos;
        const int inBlock = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        if (inBlock >= line.textStart() + line.textLength() || inBlock >= block.length() - 1)
            return npos;
        return ByteOfPosition(block.position() + inBlock);
    }
    return npos;
}

QPoint RichPane::PointOfByte(std::size_t offset) const
{
    QTextCursor cursor(document());
    const int pos = PositionOfByte(offset);
    cursor.setPosition(pos);
    const QRect before = cursorRect(cursor);
    cursor.setPosition(std::min(pos + 1, document()->characterCount() - 1));
    const QRect after = cursorRect(cursor);
    // The next position may begin the next line; then half a character's
    // width is a guess from the font.
    const int right = after.top() == before.top() && after.left() > before.left()
                          ? after.left()
                          : before.left() + fontMetrics().averageCharWidth();
    return QPoint((before.left() + right) / 2, before.center().y());
}

QString RichPane::TipHtml(std::string_view cp932)
{
    QString text = FromCp932(cp932);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void RichPane::ScrollToByte(std::size_t offset)
{
    QTextCursor cursor(document());
    cursor.setPosition(PositionOfByte(offset));
    const QRect rect = cursorRect(cursor);
    QScrollBar* bar = verticalScrollBar();
    long long target = static_cast<long long>(bar->value()) + rect.top();
    // The first line keeps the document's margin above it.
    if (target <= static_cast<long long>(document()->documentMargin())) target = 0;
    bar->setValue(static_cast<int>(std::clamp<long long>(target, bar->minimum(), bar->maximum())));
}

bool RichPane::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && OnByteTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::size_t offset = ByteAtPoint(help->pos());
        ByteTip tip;
        if (offset != npos) tip = OnByteTip(offset);
        if (tip.text.empty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // The tooltip goes once the mouse leaves what it tells of.
        QRect area;
        if (tip.length > 0) {
            const QPoint first = PointOfByte(tip.offset);
            const QPoint last = PointOfByte(tip.offset + tip.length - 1);
            const int half = fontMetrics().lineSpacing() / 2 + 1;
            if (first.y() == last.y()) {
                area = QRect(QPoint(first.x() - half, first.y() - half),
                             QPoint(last.x() + half, last.y() + half));
            }
        }
        QToolTip::showText(help->globalPos(), TipHtml(tip.text), viewport(), area);
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

void RichPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnByteDoubleClick && event->button() == Qt::LeftButton) {
        const std::size_t offset = ByteAtPoint(event->position().toPoint());
        if (offset != npos && OnByteDoubleClick(offset)) {
            event->accept();
            return;
        }
    }
    QTextEdit::mouseDoubleClickEvent(event);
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
