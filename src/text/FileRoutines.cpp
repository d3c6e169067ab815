/*
 * Creates a text file only where none exists, and walks directory trees depth first, appending
 * what it finds to the caller's list.
 */
#include "text/FileRoutines.h"

#include "base/FileSystem.h"
#include "base/FileWrite.h"

namespace tavorin::text {

void CreateFileIfMissing(const std::string& path, const std::string& content)
{
    if (base::FileExists(path)) return;
    base::WriteFileAtomic(path, content + "\r\n");
}

void ListFilesRecursive(const std::string& dir, base::StringList& list)
{
    const std::string parent = base::WithTrailingSlash(dir);
    if (parent.empty()) return;
    for (const base::DirEntry& e : base::ListDirectory(parent)) {
        // This also stops "." and "..", which would make the recursion endless.
        if (e.name.front() == '.') continue;
        if (e.isDirectory) {
            ListFilesRecursive(parent + e.name, list);
        } else {
            list.push_back(parent + e.name);
        }
    }
}

void ListDirsRecursive(const std::string& dir, base::StringList& list, bool withParent)
{
    const std::string parent = base::WithTrailingSlash(dir);
    if (parent.empty()) return;
    for (const base::DirEntry& e : base::ListDirectory(parent)) {
        if (e.name.front() == '.' || !e.isDirectory) continue;
        // Under "/a", a directory "b" gives "b,/a/" with the parent, else "/a/b". It is added
        // before its own subdirectories.
        list.push_back(withParent ? e.name + "," + parent : parent + e.name);
        ListDirsRecursive(parent + e.name, list, withParent);
    }
}

}  // namespace tavorin::text
