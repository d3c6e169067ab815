#pragma once
#include <string>
#include <string_view>

namespace tavorin {

// Replaces the file with the bytes atomically: a sibling is written, flushed
// and renamed over it, so a crash or a full disk leaves the old file or the
// new one, never half of one. Throws Error naming the path on failure.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// Appends to a file that belongs to another program (Winny's download.txt).
// Opens with O_APPEND only (never creates, truncates or renames), so the
// file keeps its identity. When prependLineBreakIfNeeded is set and the file
// is not empty and does not end with LF, a CR LF goes first so that no
// existing line changes. The whole batch is one write, checked for a short
// write and flushed to disk. Throws Error naming the path on failure.
void AppendToExistingFile(const std::string& path, std::string_view bytes,
                          bool prependLineBreakIfNeeded);

}  // namespace tavorin
