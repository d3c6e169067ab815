#pragma once
// CP932 to and from Unicode without Qt: the window's codec wraps these for
// QString, the command-line program uses them as they are. 0x8160 is U+FF5E
// and 0x8740 is "①", as on Windows; nothing here is ever an error.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavorin::base {

// CP932 to UTF-16 or UTF-8, appended to out. A byte pair CP932 has no
// character for, a stray byte or a lead byte cut off at the end is one
// U+FFFD, a lead byte taking its trail byte with it, so that every character
// still counts as one (and a UTF-16 text is never longer than its bytes).
void AppendUtf16FromCp932(std::string_view cp932, std::u16string& out);
void AppendUtf8FromCp932(std::string_view cp932, std::string& out);
std::string Utf8FromCp932(std::string_view cp932);

// UTF-16 or UTF-8 to CP932. A character CP932 cannot hold is one "?", as
// Windows writes it; so is a broken surrogate, and so is each byte that is
// not part of a UTF-8 character.
std::string Cp932FromUtf16(std::u16string_view utf16);
std::string Cp932FromUtf8(std::string_view utf8);

// The length of the well-formed UTF-8 sequence at p, left bytes long
// (Unicode's table of well-formed byte sequences), or 0 when none begins
// there.
std::size_t Utf8SequenceAt(const unsigned char* p, std::size_t left);

}  // namespace tavorin::base
