#include "text/SavedSetNames.h"

#include "base/FileSystem.h"
#include "base/WriteLeftovers.h"

namespace tavorin {

namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";  // U+3000 in UTF-8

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

}  // namespace

SetNameProblem CheckSetName(std::string_view name)
{
    if (TrimBlanks(name).empty()) return SetNameProblem::Empty;
    if (name.find('\\') != std::string_view::npos) return SetNameProblem::Backslash;
    if (name.find('/') != std::string_view::npos) return SetNameProblem::Slash;
    if (HasControlChar(name)) return SetNameProblem::ControlChar;
    if (name == "." || name == "..") return SetNameProblem::DotName;
    if (name.front() == '.') return SetNameProblem::LeadingDot;
    return SetNameProblem::None;
}

StringList ListSavedSetNames(const std::string& fileDir)
{
    StringList names;
    const std::string parent = WithTrailingSlash(fileDir);
    for (const DirEntry& e : ListDirectory(fileDir)) {
        if (!e.isDirectory || e.name.front() == '.') continue;
        if (FileExists(parent + e.name + "/List.TXT")) names.push_back(e.name);
    }
    return names;
}

std::string FirstEntryLeftBehind(const std::string& setDir)
{
    for (const DirEntry& e : ListDirectory(setDir)) {
        // A half-written file of ours goes with the set.
        if (!e.isDirectory && IsAtomicWriteLeftover(e.name)) continue;
        if (e.isDirectory || e.name.front() == '.') return e.name;
    }
    return std::string();
}

}  // namespace tavorin
