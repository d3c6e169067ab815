#include "text/FileRoutines.h"

#include "base/FileSystem.h"
#include "base/FileWrite.h"

namespace tavorin {

void CreateFileIfMissing(const std::string& path, const std::string& content)
{
    if (FileExists(path)) return;
    WriteFileAtomic(path, content + "\r\n");
}

void ListFilesRecursive(const std::string& dir, StringList& list)
{
    const std::string parent = WithTrailingSlash(dir);
    if (parent.empty()) return;
    for (const DirEntry& e : ListDirectory(parent)) {
        if (e.name.front() == '.') continue;
        if (e.isDirectory) {
            ListFilesRecursive(parent + e.name, list);
        } else {
            list.push_back(parent + e.name);
        }
    }
}

void ListDirsRecursive(const std::string& dir, StringList& list, bool withParent)
{
    const std::string parent = WithTrailingSlash(dir);
    if (parent.empty()) return;
    for (const DirEntry& e : ListDirectory(parent)) {
        if (e.name.front() == '.' || !e.isDirectory) continue;
        list.push_back(withParent ? e.name + "," + parent : parent + e.name);
        ListDirsRecursive(parent + e.name, list, withParent);
    }
}

}  // namespace tavorin
