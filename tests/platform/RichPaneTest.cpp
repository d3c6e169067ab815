#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "platform/Cp932Codec.h"
#include "platform/RichPane.h"

namespace tavorin::platform {
namespace {

const std::string kNamae = "\x96\xbc\x91\x4f";  // 名前

// The characters of the pane shown in the colour, in order, and "|" where a
// coloured run ends.
QString ColouredText(const RichPane& pane, const QColor& color)
{
    QString out;
    for (QTextBlock b = pane.document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().hasProperty(QTextFormat::ForegroundBrush) &&
                f.charFormat().foreground().color() == color) {
                out += f.text() + QStringLiteral("|");
            }
        }
    }
    return out;
}

TEST(RichPane, KeepsItsTextAndCountsLines)
{
    RichPane pane;
    pane.AddLines("ab" + kNamae + "\r\ncd");
    pane.AddLines("");
    pane.AddLines("x\r\n");
    EXPECT_EQ(pane.Text(), "ab" + kNamae + "\r\ncd\r\n\r\nx\r\n");
    EXPECT_EQ(pane.LineCount(), 5);
    EXPECT_EQ(pane.toPlainText(), QString::fromUtf8("ab名前\ncd\n\nx\n"));
    pane.Clear();
    EXPECT_EQ(pane.Text(), "");
    EXPECT_EQ(pane.LineCount(), 0);
    EXPECT_EQ(pane.toPlainText(), QString());
}

// Every byte offset of the CP932 text colours exactly the characters it
// names, whatever stands before it: double-byte characters, line ends and
// bytes that are no valid character.
TEST(RichPane, ByteRangesColourExactlyTheirCharacters)
{
    const std::string word = "W" + kNamae;
    const std::string prefixes[] = {
        "",
        kNamae + kNamae,
        "a\r\nb\r\n\r\n",
        "\x81\x20x",              // a lead byte without its trail byte
        "\x85\x40",               // a pair CP932 does not map
        "\xff\x80\xa0",           // single bytes outside the table
        "\x81",                   // a lead byte at the end of a line...
        std::string("\x00z", 2),  // ... and a NUL
    };
    for (const std::string& prefix : prefixes) {
        RichPane pane;
        pane.AddLines(prefix);
        pane.AddLines(word + "z" + word);
        const std::size_t first = pane.Text().find(word);
        ASSERT_NE(first, std::string::npos);
        {
            RichPane::ColoringScope scope(&pane);
            pane.ColorBytes(first, word.size(), Qt::red);
            pane.ColorBytes(first + word.size() + 1, word.size(), Qt::blue);
        }
        EXPECT_EQ(ColouredText(pane, Qt::red), QString::fromUtf8("W名前|")) << prefix;
        EXPECT_EQ(ColouredText(pane, Qt::blue), QString::fromUtf8("W名前|")) << prefix;
        EXPECT_EQ(pane.ColorAtByte(first + 1), QColor(Qt::red));
        EXPECT_FALSE(pane.ColorAtByte(first + word.size()).isValid());
        EXPECT_FALSE(pane.document()->isUndoAvailable());
    }
}

TEST(RichPane, ColouringChangesOnlyTheColourAndClearDropsIt)
{
    RichPane pane;
    pane.AddLines("abc");
    const QFont before = pane.document()->begin().begin().fragment().charFormat().font();
    pane.ColorBytes(0, 2, Qt::red);
    pane.ColorBytes(1, 99, Qt::blue);  // clipped at the end of the text
    pane.ColorBytes(5, 1, Qt::green);  // beyond it: nothing
    EXPECT_EQ(ColouredText(pane, Qt::red), QStringLiteral("a|"));
    EXPECT_EQ(ColouredText(pane, Qt::blue), QStringLiteral("bc|"));
    EXPECT_EQ(pane.document()->begin().begin().fragment().charFormat().font(), before);
    EXPECT_TRUE(pane.updatesEnabled());

    pane.Clear();
    pane.AddLines("abc");
    EXPECT_EQ(ColouredText(pane, Qt::red), QString());
    EXPECT_EQ(ColouredText(pane, Qt::blue), QString());
}

TEST(RichPane, ScrollsByLinesAndStartsWithOneScrollBar)
{
    RichPane pane;
    pane.resize(200, 60);
    pane.show();
    std::string text = "0";
    for (int i = 1; i < 200; ++i) text += "\r\n" + std::to_string(i);
    pane.AddLines(text);
    EXPECT_EQ(pane.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    pane.ScrollLines(50);
    EXPECT_GT(pane.verticalScrollBar()->value(), 0);
    pane.ScrollLines(-pane.LineCount());
    EXPECT_EQ(pane.verticalScrollBar()->value(), 0);
    pane.ShowBothScrollBars();
    EXPECT_EQ(pane.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

}  // namespace
}  // namespace tavorin::platform

// A line of megabytes is shown cut on a character boundary with "…", the
// lines around it whole, and colouring still maps onto what is shown.
TEST(RichPaneLongLine, IsShownCutAndTheOtherLinesWhole)
{
    using tavorin::platform::RichPane;
    RichPane pane;
    const std::size_t limit = RichPane::kMaxShownLineBytes;
    // 'a' then double-byte 'あ' (0x82 0xA0) repeated: the cut falls mid-pair
    // unless it respects the boundary.
    std::string huge = "a";
    while (huge.size() < 3 * limit) huge += "\x82\xa0";
    pane.AddLines("first\r\n" + huge + "\r\nlast");
    const std::string& text = pane.Text();
    EXPECT_EQ(pane.LineCount(), 3);
    ASSERT_LT(text.size(), limit + 64);
    EXPECT_EQ(text.substr(0, 7), "first\r\n");
    const std::size_t cutEnd = text.find("\r\nlast");
    ASSERT_NE(cutEnd, std::string::npos);
    EXPECT_EQ(text.substr(cutEnd - 2, 2), "\x81\x63");  // the ellipsis
    EXPECT_LE(cutEnd - 7 - 2, limit);
    EXPECT_EQ((cutEnd - 7 - 2 - 1) % 2, 0u) << "a double-byte character was split";
    EXPECT_EQ(pane.toPlainText().right(4), QStringLiteral("last"));
    pane.ColorBytes(cutEnd + 2, 4, Qt::red);  // "last" after the cut line
    EXPECT_EQ(pane.ColorAtByte(cutEnd + 3), QColor(Qt::red));
}
