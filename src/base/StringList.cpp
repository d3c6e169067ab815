/*
 * Splits text into lines and joins them again, with file calls on top. A round trip turns each
 * line end into CR LF and adds one after the last line.
 */
#include "base/StringList.h"

#include "base/FileWrite.h"
#include "base/TextFile.h"

namespace tavorin::base {

StringList SplitStringList(std::string_view text)
{
    StringList items;
    std::size_t pos = 0;
    // "a", CR LF, LF, "b" gives "a", "" and "b". Empty text gives no items.
    while (pos < text.size()) {
        std::size_t stop = text.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) {
            items.emplace_back(text.substr(pos));
            break;
        }
        items.emplace_back(text.substr(pos, stop - pos));
        pos = stop + 1;
        if (text[stop] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return items;
}

std::string JoinCrLf(const StringList& items)
{
    std::size_t total = 0;
    // The 2 is for CR LF, so out is allocated once.
    for (const auto& s : items) total += s.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& s : items) {
        out += s;
        out += "\r\n";
    }
    return out;
}

StringList LoadStringList(const std::string& path) { return SplitStringList(ReadWholeFile(path)); }

void SaveStringList(const std::string& path, const StringList& items)
{
    WriteFileAtomic(path, JoinCrLf(items));
}

}  // namespace tavorin::base
