/*
 * Checks that clipboard text is handed out as CP932 bytes by putting text, nothing or a picture on
 * the clipboard and reading it back.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <string>

#include "platform/Clipboard.h"

namespace tavorin::platform {
namespace {

using namespace std::string_literals;

TEST(Clipboard, TextComesAsCp932UpToTheFirstNul)
{
    // The explicit length 5 keeps the NUL and "cd" inside the QString, so the cut after "ab" is
    // really made by the code under test.
    const struct {
        QString text;
        std::string bytes;
    } cases[] = {
        {QStringLiteral("a\nb"), "a\nb"},
        {QStringLiteral("作品名"), "\x8d\xec\x95\x69\x96\xbc"s},
        {QString::fromUtf16(u"ab\0cd", 5), "ab"},
        {QStringLiteral("é①"), "?\x87\x40"s},
    };
    for (const auto& c : cases) {
        SetClipboardText(c.text);
        EXPECT_EQ(ClipboardTextCp932(), c.bytes) << c.text.toStdString();
    }
}

TEST(Clipboard, NoTextGivesEmpty)
{
    SetClipboardText(QStringLiteral("old"));
    ClearClipboard();
    EXPECT_EQ(ClipboardTextCp932(), "");

    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_EQ(ClipboardTextCp932(), "");
}

}  // namespace
}  // namespace tavorin::platform
