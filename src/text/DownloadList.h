#pragma once
// Winny's download list as this program reads and appends to it. The file
// belongs to Winny: it is read whole or appended to, never created,
// truncated or rewritten.
#include <string>
#include <string_view>

#include "base/StringList.h"

namespace tavorin::text {

// Appends the hash of every line of the download list (field 5 of the line,
// or its last field when it has fewer), in file order, repeats and empty
// texts included. Lines follow the text-file rule. Throws Error in the
// program's own words, naming the path, when the file cannot be read; the
// list is then left as it was.
void ReadDownloadListHashes(const std::string& path, base::StringList& hashes);
// The same hashes of a download list whose bytes were read already.
void DownloadListHashesOf(std::string_view bytes, base::StringList& hashes);

// The line that hands one grid row to Winny: "NAME,,0,0,HASH,1".
// DownloadLineHash reads its hash back (field 5) from any download line.
std::string DownloadLineHash(std::string_view line);
std::string DownloadLineForRow(std::string_view fileName, std::string_view hash);

// Empties every new line whose hash (field 5) the hash set already holds and
// adds the hashes of the others to the set, so that neither a hash in the
// file nor a second row of the same batch gives a second line.
void LeaveOutKnownHashes(base::StringList& newLines, base::StringList& hashSet);

// The bytes of an append: every non-empty line followed by CR LF.
std::string JoinDownloadLines(const base::StringList& lines);

// Appends the non-empty lines to the existing download list in one write.
// When the file does not end with a line break a new line starts first, so
// no line that was in the file changes. The file is opened also when there
// is nothing to write, so a missing list is reported either way. Throws
// Error in the program's own words, naming the path.
void AppendDownloadLines(const std::string& path, const base::StringList& lines);

}  // namespace tavorin::text
