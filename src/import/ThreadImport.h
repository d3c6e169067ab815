#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One door for thread files of every form: plain text in Shift_JIS, UTF-8 or
// UTF-16, a thread page saved from a browser (older <dt>/<dd> markup or the
// newer post blocks), or a .dat log. The form is told by the content, never
// by the file's name. The result is what a capture file holds: the text a
// browser's copy of the thread gives, in CP932, every line ended by CR LF.
// The window's capture and the batch scan both go through here.
namespace tavorin::import {

enum class ThreadFileFormat { Text, PageDtDd, PagePostBlocks, Dat };

// The user's name for a format, e.g. "保存したスレッドのページ（dt/dd 形式）".
const char* ThreadFileFormatName(ThreadFileFormat format);

// Larger files are refused before they are read: the biggest threads saved
// as pages are a few megabytes, and a capture must stay a size the scan and
// the post viewer handle at once.
constexpr std::size_t kThreadFileMaxBytes = std::size_t{64} << 20;

struct ImportResult {
    ThreadFileFormat format = ThreadFileFormat::Text;
    std::string encoding;  // of the file: "Shift_JIS", "UTF-8" or "UTF-16"
    std::string text;      // CP932, every line ended by CR LF
    std::size_t lineCount = 0;
    std::size_t postCount = 0;  // posts read from a page or a log; 0 for a text
    // What was passed over or repaired (posts skipped, bytes that were no
    // character), each naming the file and, where known, the line; UTF-8.
    // Skipped posts are listed up to twenty, then counted in one more line.
    std::vector<std::string> warnings;
};

// Converts the bytes of one file; displayName (UTF-8) only names it in
// messages. Throws Error with a Japanese message naming the file when
// nothing usable is in it: an empty or binary file, one over the limit, a
// page without any post, a log without any readable line. A drop of several
// files catches per file and goes on with the next.
ImportResult ImportThreadBytes(std::string_view bytes, std::string_view displayName);

// Whether a file beginning with these bytes (its first few kilobytes are
// enough) is a plain Shift_JIS text, which needs no conversion: no byte order
// mark, not UTF-8, no page markup, no .dat fields. An empty or binary head
// counts as plain text too, so that such a file is read as it always was.
bool IsPlainShiftJisText(std::string_view head);

// Reads the file at path (native, UTF-8) and converts it. Throws Error as
// above, and when the file cannot be opened or read, is a directory or is
// larger than kThreadFileMaxBytes (checked before reading).
ImportResult ImportThreadFile(const std::string& path, std::string_view displayName);

}  // namespace tavorin::import
