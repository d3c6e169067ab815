#pragma once
#include <string>
#include <vector>

namespace tavorin::base {

// True only when a regular file (not a directory) exists at the path.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Creates the directory with any missing parents; false when it could not.
bool CreateDirectories(const std::string& path);

struct DirEntry {
    std::string name;  // no directory part
    bool isDirectory = false;
};

// All entries of one directory except "." and "..", in the order the file
// system returns them; empty when the directory is missing or unreadable.
std::vector<DirEntry> ListDirectory(const std::string& dir);

// Copies src to dst, replacing dst. Throws Error naming the path on failure.
void CopyFileReplacing(const std::string& src, const std::string& dst);

// Deletes a file; true when it was deleted. Never throws.
bool DeleteFileNoThrow(const std::string& path);

// Removes an empty directory; true when it was removed. Never throws.
bool RemoveDirectoryNoThrow(const std::string& path);

// The path with a trailing "/" added when it has none.
std::string WithTrailingSlash(const std::string& dir);

}  // namespace tavorin::base
