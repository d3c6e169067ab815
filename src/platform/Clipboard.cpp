#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/Cp932Codec.h"

namespace tavorin::platform {
namespace {

QClipboard* AppClipboard()
{
    // The batch mode runs without a GUI application; it has no clipboard.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    return QGuiApplication::clipboard();
}

}  // namespace

std::string ClipboardTextCp932()
{
    QClipboard* clipboard = AppClipboard();
    if (clipboard == nullptr) return std::string();
    // Plain text only: a picture or rich text without a text form gives nothing.
    QString text = clipboard->text();
    // The clipboard's text ends at its first NUL, as CF_TEXT does on Windows.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);
    return ToCp932(text);
}

void SetClipboardText(const QString& text)
{
    if (QClipboard* clipboard = AppClipboard()) clipboard->setText(text);
}

void ClearClipboard()
{
    if (QClipboard* clipboard = AppClipboard()) clipboard->clear();
}

void SetClipboardCp932(std::string_view cp932) { SetClipboardText(FromCp932(cp932)); }

}  // namespace tavorin::platform
