// CP932 by Windows' own code page 932, giving the bytes and the replacements
// the iconv side gives: where the two tables differ, the iconv side's answer
// is written down here.
#include <algorithm>

#include "base/Cp932.h"
#include "base/Cp932Convert.h"
#include "base/WindowsApi.h"

namespace tavorin::base {
namespace {

constexpr UINT kCp932 = 932;
constexpr char16_t kReplacement = u'\uFFFD';

bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// What a CP932 character spans, as the lead-byte rule of the rest of the
// program counts it.
std::size_t Cp932CharacterAt(std::string_view in, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(in[i]);
    return IsLeadByte(lead) && i + 1 < in.size() &&
                   IsTrailByte(static_cast<unsigned char>(in[i + 1]))
               ? 2
               : 1;
}

// Bytes the Windows table gives a character for and iconv's CP932 does not.
bool IconvRefuses(std::string_view character)
{
    if (character.size() != 1) return false;
    const auto b = static_cast<unsigned char>(character[0]);
    return b == 0x80 || b == 0xA0 || b >= 0xFD;
}

// One CP932 character (one or two bytes), or U+FFFD when CP932 has none.
void AppendCharacter(std::string_view character, std::u16string& out)
{
    wchar_t units[2];
    const int n = IconvRefuses(character)
                      ? 0
                      : MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, character.data(),
                                            static_cast<int>(character.size()), units, 2);
    if (n <= 0) {
        out.push_back(kReplacement);
        return;
    }
    out.append(units, units + n);
}

bool HasRefusedByte(std::string_view cp932)
{
    for (std::size_t i = 0; i < cp932.size();) {
        const std::size_t n = Cp932CharacterAt(cp932, i);
        if (IconvRefuses(cp932.substr(i, n))) return true;
        i += n;
    }
    return false;
}

// Where the two tables part when writing CP932, in iconv's answer: the
// characters Shift_JIS converters write for "¢£¥¬—‖‾−〜", which iconv takes
// to their CP932 look-alikes and Windows refuses, and the characters Windows
// keeps for the bytes iconv reads as none, which iconv refuses ("?").
std::string_view IconvChoice(char32_t cp)
{
    switch (cp) {
        case 0x00A2:
            return "\x81\x91";
        case 0x00A3:
            return "\x81\x92";
        case 0x00A5:
            return "\x5C";
        case 0x00AC:
            return "\x81\xCA";
        case 0x2014:
            return "\x81\x5C";
        case 0x2016:
            return "\x81\x61";
        case 0x203E:
            return "\x7E";
        case 0x2212:
            return "\x81\x7C";
        case 0x301C:
            return "\x81\x60";
        case 0x0080:
        case 0xF8F0:
        case 0xF8F1:
        case 0xF8F2:
        case 0xF8F3:
            return "?";
        default:
            return {};
    }
}

// One character (a code point) to CP932, or "?" when CP932 has none.
void AppendBytes(std::u16string_view character, std::string& out)
{
    char32_t cp = character[0];
    if (character.size() == 2) cp = 0x10000 + ((cp - 0xD800) << 10) + (character[1] - 0xDC00);
    if (const std::string_view chosen = IconvChoice(cp); !chosen.empty()) {
        out.append(chosen);
        return;
    }
    const bool surrogate = character.size() == 1 && cp >= 0xD800 && cp <= 0xDFFF;
    char bytes[4];
    BOOL usedDefault = FALSE;
    const int n = surrogate
                      ? 0
                      : WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS,
                                            reinterpret_cast<const wchar_t*>(character.data()),
                                            static_cast<int>(character.size()), bytes,
                                            sizeof(bytes), "?", &usedDefault);
    if (n <= 0 || usedDefault) {
        out.push_back('?');
        return;
    }
    out.append(bytes, static_cast<std::size_t>(n));
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendUtf8(std::u16string_view utf16, std::string& out)
{
    if (utf16.empty()) return;
    const auto* wide = reinterpret_cast<const wchar_t*>(utf16.data());
    const int size = static_cast<int>(utf16.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    const std::size_t used = out.size();
    out.resize(used + static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, wide, size, out.data() + used, n, nullptr, nullptr);
}

}  // namespace

void AppendUtf16FromCp932(std::string_view cp932, std::u16string& out)
{
    if (IsAscii(cp932)) {
        out.append(cp932.begin(), cp932.end());
        return;
    }
    // The whole text at once when Windows finds nothing wrong in it; only a
    // text with a bad character goes character by character.
    if (!HasRefusedByte(cp932)) {
        const int size = static_cast<int>(cp932.size());
        const std::size_t used = out.size();
        out.resize(used + cp932.size());
        const int n = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, cp932.data(), size,
                                          reinterpret_cast<wchar_t*>(out.data() + used), size);
        if (n > 0) {
            out.resize(used + static_cast<std::size_t>(n));
            return;
        }
        out.resize(used);
    }
    for (std::size_t i = 0; i < cp932.size();) {
        const std::size_t n = Cp932CharacterAt(cp932, i);
        AppendCharacter(cp932.substr(i, n), out);
        i += n;
    }
}

void AppendUtf8FromCp932(std::string_view cp932, std::string& out)
{
    if (IsAscii(cp932)) {
        out.append(cp932);
        return;
    }
    std::u16string utf16;
    AppendUtf16FromCp932(cp932, utf16);
    AppendUtf8(utf16, out);
}

std::string Utf8FromCp932(std::string_view cp932)
{
    std::string out;
    AppendUtf8FromCp932(cp932, out);
    return out;
}

std::string Cp932FromUtf16(std::u16string_view utf16)
{
    std::string out;
    if (std::all_of(utf16.begin(), utf16.end(), [](char16_t c) { return c < 0x80; })) {
        out.assign(utf16.begin(), utf16.end());
        return out;
    }
    out.reserve(2 * utf16.size());
    for (std::size_t i = 0; i < utf16.size();) {
        // A surrogate pair is one character; a broken one is a "?" of its own.
        const std::size_t n =
            IsHighSurrogate(utf16[i]) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1]) ? 2
                                                                                              : 1;
        const char16_t u = utf16[i];
        if (n == 1 && u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else {
            AppendBytes(utf16.substr(i, n), out);
        }
        i += n;
    }
    return out;
}

std::string Cp932FromUtf8(std::string_view utf8)
{
    if (IsAscii(utf8)) return std::string(utf8);
    // To UTF-16 by Unicode's table of well-formed sequences, each byte
    // outside one becoming a lone surrogate, which is one "?" in CP932.
    std::u16string utf16;
    utf16.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = Utf8SequenceAt(p + i, utf8.size() - i);
        if (n == 0) {
            utf16.push_back(u'\xDC00');
            ++i;
            continue;
        }
        char32_t cp = n == 1 ? p[i] : p[i] & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
        if (cp >= 0x10000) {
            utf16.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            utf16.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return Cp932FromUtf16(utf16);
}

}  // namespace tavorin::base
