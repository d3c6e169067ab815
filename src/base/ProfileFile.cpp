/*
 * Keeps an INI file as its raw lines and parses a line anew whenever it is looked at, so there is
 * no second model to hold in step. FindSection and FindKey turn names into line indexes; reads
 * take the value from that line, and writes replace or insert lines. Changes stay in memory until
 * Save joins the lines and writes the file.
 */
#include "base/ProfileFile.h"

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "base/Cp932.h"
#include "base/FileWrite.h"
#include "base/NativeFile.h"
#include "base/StringList.h"
#include "base/TextFile.h"

namespace tavorin::base {

namespace {

// GetPrivateProfileString reads into the caller's buffer of 2048 bytes.
constexpr std::size_t kMaxValueBytes = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, whatever the locale, so other bytes must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// name and value are views into the line given to Parse, so they must not outlive it or be used
// after it changes.
struct ParsedLine {
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;
    std::string_view value;
};

ParsedLine Parse(std::string_view line)
{
    ParsedLine p;
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') return p;
    if (t.front() == '[') {
        // The last "]" closes the name: "[a]b]" is section "a]b", and text after it is ignored.
        // Without a "]" the line can still be a key, so "[a=b" has the key "[a".
        auto close = t.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            p.kind = ParsedLine::Section;
            p.name = Trim(t.substr(1, close - 1));
            return p;
        }
    }
    // The first "=" splits the line: "a=b=c" is key "a" with value "b=c". A line such as "=x" has
    // no name and stays Other.
    auto eq = t.find('=');
    if (eq == std::string_view::npos) return p;
    p.name = Trim(t.substr(0, eq));
    if (p.name.empty()) return p;
    p.kind = ParsedLine::Key;
    p.value = Trim(t.substr(eq + 1));
    return p;
}

std::string Unquote(std::string_view v)
{
    // The size test keeps a lone quote from counting as both ends of a pair. The quotes go before
    // the length limit is applied, so they do not use up any of it.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    if (v.size() > kMaxValueBytes) {
        // v is longer than cut, so index 2047 exists. If a second byte stands there, its first
        // byte at 2046 is dropped as well and 2046 bytes remain.
        std::size_t cut = kMaxValueBytes;
        // Never hand back half of a double-byte character.
        if (IsSecondByteAt(v, cut)) --cut;
        v = v.substr(0, cut);
    }
    return std::string(v);
}

std::string WithoutLineBreaks(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

// The reader trims blanks and strips one pair of matching quotes, so a value
// that would lose something that way is written inside double quotes.
std::string FormatValue(const std::string& v)
{
    // front() and back() below are undefined on an empty string.
    if (v.empty()) return v;
    bool blankAtEdge = IsBlank(v.front()) || IsBlank(v.back());
    bool looksQuoted =
        v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
    // Unquote takes off just the outer pair, so a value that has its own quotes keeps them when
    // read back.
    return (blankAtEdge || looksQuoted) ? "\"" + v + "\"" : v;
}

bool IsBlankLine(const std::string& line) { return Trim(line).empty(); }

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path))
{
    native::FileInfo info;
    // Only ENOENT counts as an empty file. Any other failure goes on to ReadWholeFile; taken as
    // empty, the file's contents would be lost at the next Save.
    if (!native::Stat(path_, info) && errno == ENOENT) return;
    lines_ = SplitStringList(ReadWholeFile(path_));
}

std::optional<std::size_t> ProfileFile::FindSection(const std::string& section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        ParsedLine p = Parse(lines_[i]);
        if (p.kind == ParsedLine::Section && EqualNoCase(p.name, section)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> ProfileFile::FindKey(std::size_t sectionLine,
                                                const std::string& key) const
{
    // The search ends at the next section header, so keys under a later section of the same name
    // are not seen.
    for (std::size_t i = sectionLine + 1; i < lines_.size(); ++i) {
        ParsedLine p = Parse(lines_[i]);
        if (p.kind == ParsedLine::Section) break;
        if (p.kind == ParsedLine::Key && EqualNoCase(p.name, key)) return i;
    }
    return std::nullopt;
}

std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const
{
    auto sec = FindSection(section);
    if (!sec) return defaultValue;
    auto k = FindKey(*sec, key);
    if (!k) return defaultValue;
    return Unquote(Parse(lines_[*k]).value);
}

int ProfileFile::ReadInteger(const std::string& section, const std::string& key,
                             int defaultValue) const
{
    // An absent key and an empty value both arrive as empty text and both give the default.
    std::string text = ReadString(section, key, std::string());
    if (text.empty()) return defaultValue;
    return ParseProfileInteger(text).value_or(defaultValue);
}

void ProfileFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value)
{
    // Line breaks go before the lookup, so the search uses the very names that would be written.
    const std::string sec = WithoutLineBreaks(section);
    const std::string name = WithoutLineBreaks(key);
    // Quoting is decided on the text without breaks: a line feed followed by " x" becomes " x",
    // which then needs quotes.
    const std::string text = FormatValue(WithoutLineBreaks(value));

    auto secLine = FindSection(sec);
    if (!secLine) {
        // Sets the new section off with one empty line, unless the file is empty or already ends
        // in one.
        if (!lines_.empty() && !IsBlankLine(lines_.back())) lines_.emplace_back();
        lines_.push_back("[" + sec + "]");
        lines_.push_back(name + "=" + text);
        return;
    }
    // The line is rebuilt as name=value, so blanks before the key and around "=" are not kept.
    if (auto k = FindKey(*secLine, name)) {
        // Keep the file's own spelling of the key.
        lines_[*k] = std::string(Parse(lines_[*k]).name) + "=" + text;
        return;
    }
    // A new key goes right after the last non-empty line of its section, so
    // the empty line before the next section stays where it was.
    std::size_t last = *secLine;
    // last starts at the header, so in an empty section the key lands right below it. Comment
    // lines count as non-empty, so the key goes after them.
    for (std::size_t i = *secLine + 1; i < lines_.size(); ++i) {
        if (Parse(lines_[i]).kind == ParsedLine::Section) break;
        if (!IsBlankLine(lines_[i])) last = i;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1), name + "=" + text);
}

void ProfileFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void ProfileFile::Save() const { WriteFileAtomic(path_, JoinCrLf(lines_)); }

std::optional<int> ParseProfileInteger(const std::string& input)
{
    std::string_view t = input;
    std::string replaced;
    // A bare "0x" is left alone and fails further down for want of digits. A prefix after blanks
    // or a sign, as in "-0x1F", is handled by the later test.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        replaced = "$" + input.substr(2);
        t = replaced;
    }
    std::size_t i = 0;
    const std::size_t n = t.size();
    while (i < n && t[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < n && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Blanks, a sign or a prefix with no digit after them are no number.
    if (i == n) return std::nullopt;

    if (hex) {
        // As the run-time library's Val: up to 32 bits of hex digits, which
        // wrap into the negative range ($FFFFFFFF is -1).
        std::uint32_t v = 0;
        for (; i < n; ++i) {
            char c = t[i];
            unsigned d;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
            // Tested before the shift, which would push the top digit out. Leading zeros do not
            // count against the limit: "$000000001" is 1.
            if (v > 0x0FFFFFFFu) return std::nullopt;
            v = (v << 4) | d;
        }
        // Negated as unsigned, which wraps instead of overflowing: "-$1" becomes 0xFFFFFFFF, that
        // is -1.
        if (negative) v = 0u - v;
        return static_cast<int>(static_cast<std::int32_t>(v));
    }

    std::int64_t v = 0;
    for (; i < n; ++i) {
        char c = t[i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // Lets 2147483648 through because "-2147483648" is valid; without the minus sign the test
        // after the loop refuses it. Stopping here also keeps v from overflowing on long digit
        // strings.
        if (v > 2147483648LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace tavorin::base
