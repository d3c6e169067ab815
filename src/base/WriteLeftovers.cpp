#include "base/WriteLeftovers.h"

#include "base/FileSystem.h"

namespace tavorin::base {

namespace {

// One or more decimal digits from pos up to the end or to the next '-';
// the position after them, or npos.
std::size_t Digits(std::string_view s, std::size_t pos)
{
    const std::size_t start = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    return pos == start ? std::string_view::npos : pos;
}

}  // namespace

bool IsAtomicWriteLeftover(std::string_view name)
{
    constexpr std::string_view kTmp = ".tmp-";
    if (name.size() < 2 || name[0] != '.') return false;
    const std::size_t tmp = name.rfind(kTmp);
    if (tmp == std::string_view::npos || tmp < 2) return false;  // NAME is not empty
    std::size_t pos = tmp + kTmp.size();
    for (int field = 0; field < 3; ++field) {
        pos = Digits(name, pos);
        if (pos == std::string_view::npos) return false;
        if (field < 2) {
            if (pos == name.size() || name[pos] != '-') return false;
            ++pos;
        }
    }
    return pos == name.size();
}

void RemoveAtomicWriteLeftovers(const std::string& dir, bool recursive)
{
    const std::string parent = WithTrailingSlash(dir);
    if (parent.empty()) return;
    for (const DirEntry& e : ListDirectory(parent)) {
        if (e.isDirectory) {
            if (recursive) RemoveAtomicWriteLeftovers(parent + e.name, true);
        } else if (IsAtomicWriteLeftover(e.name)) {
            DeleteFileNoThrow(parent + e.name);
        }
    }
}

}  // namespace tavorin::base
