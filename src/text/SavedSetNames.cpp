/*
 * Decides whether a name can serve as the directory name of a saved set, lists the sets a
 * directory holds, and finds what in a set's directory is not an ordinary visible file. A set is a
 * subdirectory with a List.TXT in it.
 */
#include "text/SavedSetNames.h"

#include "base/FileSystem.h"
#include "base/WriteLeftovers.h"

namespace tavorin::text {

namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";  // U+3000 in UTF-8

// Blanks are the bytes up to 0x20 and the full-width space, in any mixture, so each loop tries
// both until neither fits. Bytes of a multi-byte UTF-8 character are 0x80 or more, so the byte
// test never cuts into one.
std::string_view TrimBlanks(std::string_view s)
{
    for (;;) {
        if (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) {
            s.remove_prefix(1);
        } else if (s.starts_with(kFullWidthSpace)) {
            s.remove_prefix(kFullWidthSpace.size());
        } else {
            break;
        }
    }
    for (;;) {
        if (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) {
            s.remove_suffix(1);
        } else if (s.ends_with(kFullWidthSpace)) {
            s.remove_suffix(kFullWidthSpace.size());
        } else {
            break;
        }
    }
    return s;
}

bool HasControlChar(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080..U+009F are C2 80..C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < s.size()) {
            const auto next = static_cast<unsigned char>(s[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

// Windows opens a device for these names, whatever the directory and
// whatever follows a dot ("nul.txt", "COM1 .x").
bool IsDeviceName(std::string_view name)
{
    // "COM1 .x" is cut to "COM1 " and then to "COM1"; a name without a dot is taken whole.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    std::string upper(stem);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (upper == device) return true;
    }
    if (upper.starts_with("COM") || upper.starts_with("LPT")) {
        // Exactly one digit counts, so "COM" and "COM10" are not device names here.
        const std::string_view number = std::string_view(upper).substr(3);
        // A digit, or a superscript one, two or three (U+00B9, U+00B2, U+00B3).
        return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
               number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
    }
    return false;
}

}  // namespace

// Reports the first problem in the order of the tests. The blank test comes first because front()
// and back() below need a name that is not empty. The trimmed text serves that test alone: " a" is
// judged with its space and passes.
SetNameProblem CheckSetName(std::string_view name)
{
    if (TrimBlanks(name).empty()) return SetNameProblem::Empty;
    if (name.find('\\') != std::string_view::npos) return SetNameProblem::Backslash;
    if (name.find('/') != std::string_view::npos) return SetNameProblem::Slash;
    if (HasControlChar(name)) return SetNameProblem::ControlChar;
    // Before the leading dot test, which would otherwise claim both names.
    if (name == "." || name == "..") return SetNameProblem::DotName;
    if (name.front() == '.') return SetNameProblem::LeadingDot;
    if (name.find_first_of("<>:\"|?*") != std::string_view::npos)
        return SetNameProblem::WindowsChar;
    if (IsDeviceName(name)) return SetNameProblem::DeviceName;
    if (name.back() == '.' || name.back() == ' ') return SetNameProblem::TrailingDotOrSpace;
    return SetNameProblem::None;
}

base::StringList ListSavedSetNames(const std::string& fileDir)
{
    base::StringList names;
    const std::string parent = base::WithTrailingSlash(fileDir);
    for (const base::DirEntry& e : base::ListDirectory(fileDir)) {
        // CheckSetName refuses names with a leading dot, so such a directory is not listed as a
        // set.
        if (!e.isDirectory || e.name.front() == '.') continue;
        if (base::FileExists(parent + e.name + "/List.TXT")) names.push_back(e.name);
    }
    return names;
}

std::string FirstEntryLeftBehind(const std::string& setDir)
{
    for (const base::DirEntry& e : base::ListDirectory(setDir)) {
        // A half-written file of ours goes with the set.
        if (!e.isDirectory && base::IsAtomicWriteLeftover(e.name)) continue;
        // Ordinary files are passed over; the first subdirectory or dot name is returned, and an
        // empty string means there is none.
        if (e.isDirectory || e.name.front() == '.') return e.name;
    }
    return std::string();
}

}  // namespace tavorin::text
