#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace tavorin::platform {

// The clipboard's text as CP932 bytes, cut at its first NUL; empty when the
// clipboard offers no text.
std::string ClipboardTextCp932();

// Puts UTF-8/Unicode text on the clipboard (tests, and emptying it).
void SetClipboardText(const QString& text);
void ClearClipboard();
// Puts CP932 text on the clipboard, converted as the program converts it.
void SetClipboardCp932(std::string_view cp932);

}  // namespace tavorin::platform
