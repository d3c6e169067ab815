#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "base/Cp932Convert.h"  // Utf8SequenceAt

// Which encoding a text file is in, and the conversions of imported text to
// UTF-8 and from there to CP932: through glibc's iconv, on Windows by the
// same rules through the shared CP932 converter.
namespace tavorin::import {

enum class TextEncoding { Cp932, Utf8, Utf16Le, Utf16Be };

struct DetectedEncoding {
    TextEncoding encoding = TextEncoding::Cp932;
    std::size_t bomLength = 0;  // bytes of the byte order mark at the start
};

// A byte order mark decides; then the NULs of UTF-16 without one; then a
// charset the page declares (XML declaration or <meta>) that its bytes do
// not contradict; otherwise uchardet, backed by a count of valid
// UTF-8 sequences (a short text can leave the detector unsure). Anything not
// clearly UTF-8 is Shift_JIS (CP932), as a Japanese Windows system reads it.
DetectedEncoding DetectEncoding(std::string_view bytes);

// How often DetectEncoding on this thread has asked the detector: a text whose
// bytes already say Shift_JIS is told without it, and a test can see so.
std::size_t DetectorRunsOnThisThread();

// The user's name for the encoding: "Shift_JIS", "UTF-8", "UTF-16".
const char* EncodingName(TextEncoding encoding);

// Sequences that could not be read, with the line of the first one.
struct InvalidBytes {
    std::size_t count = 0;
    std::size_t firstLine = 0;  // 1-based; 0 when count is 0
};

// The result of a conversion: what could not be converted became a
// replacement character.
struct Converted {
    std::string text;
    InvalidBytes invalid;
};

// bytes (without a byte order mark) in encoding to UTF-8; invalid sequences
// become U+FFFD.
Converted DecodeToUtf8(std::string_view bytes, TextEncoding encoding);

// UTF-8 to CP932, for the text of an imported thread. A character CP932
// cannot hold becomes a numeric character reference ("&#128518;"), as the
// board's own Shift_JIS logs keep it; U+FFFD (bytes that could not be read)
// and a broken byte become "?"; a no-break space becomes a space, as a
// browser copies it; U+203E OVERLINE becomes ￣, whose stand-in it is.
std::string Utf8ToCp932(std::string_view utf8);

// Sequences of CP932 bytes that no CP932 reader accepts (a lead byte without
// a trail byte, or a byte that begins no character), with the first's line.
InvalidBytes CountInvalidCp932(std::string_view bytes);

}  // namespace tavorin::import
