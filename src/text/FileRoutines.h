#pragma once
#include <string>

#include "base/StringList.h"

namespace tavorin::text {

// When no file exists at the path, writes the content (bytes unchanged) and a
// CR LF as a new file; an existing file is left alone. Throws Error when the
// file cannot be created or written (a directory of that name, a read-only
// folder).
void CreateFileIfMissing(const std::string& path, const std::string& content);

// Appends the full path of every file under the directory, at any depth, in
// the order the file system returns the entries; a subdirectory's files come
// where the subdirectory is met. Names beginning with "." are passed over,
// and so is everything below such a directory. A missing or unreadable
// directory adds nothing.
void ListFilesRecursive(const std::string& dir, base::StringList& list);

// Appends an entry for every directory under the directory, at any depth:
// "NAME,PARENT/" with withParent set, else "PARENT/NAME". Same order and
// leading-dot rule as ListFilesRecursive.
void ListDirsRecursive(const std::string& dir, base::StringList& list, bool withParent);

}  // namespace tavorin::text
