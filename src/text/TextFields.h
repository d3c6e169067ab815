#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The small routines with which the program cuts, searches and rebuilds CP932
// text. Positions are 1-based byte positions; no routine fails on any input.
namespace tavorin::text {

// The full-width space of CP932 (U+3000), which word rules take for a space.
inline constexpr std::string_view kFullWidthSpace = "\x81\x40";

// 1-based position of the first occurrence of sub in text that does not
// begin on the second byte of a double-byte character; 0 when there is none
// or when either text is empty. A NUL byte is an ordinary byte here.
std::size_t AnsiPos(std::string_view sub, std::string_view text) noexcept;

// Every occurrence of find (found by AnsiPos, never overlapping, the
// replacement never searched again) replaced. An empty find changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);

// The n-th comma field (n <= 1 gives the first; past the last gives the last).
std::string NthField(std::string_view line, int n);
// The same as a view into line, for loops that must not allocate.
std::string_view NthFieldView(std::string_view line, int n) noexcept;
// The n-th half-width-space word after full-width spaces became half-width.
std::string NthWord(std::string_view line, int n);

// Cut the first field / word / token off the line: the line loses it and its
// separator. A token ends at the first space or comma, whichever comes first.
std::string PopField(std::string& line);
std::string PopWord(std::string& line);
std::string PopToken(std::string& line);
// The same over views, for callers that walk a line without copying it.
std::string_view PopField(std::string_view& line) noexcept;
std::string_view PopWord(std::string_view& line) noexcept;
std::string_view PopToken(std::string_view& line) noexcept;

constexpr bool IsDigitOrComma(char c) noexcept { return (c >= '0' && c <= '9') || c == ','; }
bool AllDigitsOrCommas(std::string_view text) noexcept;
// True when some byte (second bytes included) lies in the CP932 lead-byte set.
bool HasDoubleByte(std::string_view text) noexcept;

}  // namespace tavorin::text
