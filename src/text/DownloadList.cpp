/*
 * Reads the hash field out of download list lines and builds, filters and appends new ones. A new
 * batch flows from DownloadLineForRow through LeaveOutKnownHashes, which blanks repeats, to
 * JoinDownloadLines, which drops the blanks, and AppendDownloadLines, which writes the bytes. The
 * hash set passed in is the only state carried between these steps, so it must be filled from the
 * list before filtering.
 */
#include "text/DownloadList.h"

#include <unordered_set>

#include "base/Error.h"
#include "base/FileWrite.h"
#include "base/TextFile.h"
#include "text/TextFields.h"

namespace tavorin::text {
namespace {

// Counted from 1: in "NAME,,0,0,HASH,1" the hash is field 5.
constexpr int kHashField = 5;

// The reason from the layer below already names the path and the cause; the
// user also needs to know which file of theirs it is.
[[noreturn]] void ThrowListError(const char* what, const std::string& path,
                                 const base::Error& cause)
{
    if (path.empty())
        throw base::Error(std::string(what) +
                          "\nダウンロードリスト（DownLoad.TXT）の場所が設定されていません。"
                          "設定画面で指定してください。");
    throw base::Error(std::string(what) + "\n" + cause.what());
}

}  // namespace

std::string DownloadLineHash(std::string_view line) { return NthField(line, kHashField); }

void ReadDownloadListHashes(const std::string& path, base::StringList& hashes)
{
    // Collected apart from the caller's list, so a read that fails halfway leaves that list
    // unchanged.
    base::StringList read;
    try {
        // The empty text is never shown: the handler below sees the empty path and words its own
        // message.
        if (path.empty()) throw base::Error(std::string());
        base::TextFileReader reader(path);
        std::string line;
        while (reader.ReadLine(line)) read.push_back(DownloadLineHash(line));
    } catch (const base::Error& e) {
        ThrowListError("ダウンロードリストを読み込めません。", path, e);
    }
    if (hashes.empty()) {
        hashes = std::move(read);
    } else {
        hashes.insert(hashes.end(), std::make_move_iterator(read.begin()),
                      std::make_move_iterator(read.end()));
    }
}

void DownloadListHashesOf(std::string_view bytes, base::StringList& hashes)
{
    for (const std::string& line : base::SplitTextFileLines(bytes))
        hashes.push_back(DownloadLineHash(line));
}

std::string DownloadLineForRow(std::string_view fileName, std::string_view hash)
{
    std::string line;
    // The 8 is ",,0,0," (6 bytes) plus ",1" (2). A comma in the name would shift the hash out of
    // field 5.
    line.reserve(fileName.size() + hash.size() + 8);
    line.append(fileName).append(",,0,0,").append(hash).append(",1");
    return line;
}

void LeaveOutKnownHashes(base::StringList& newLines, base::StringList& hashSet)
{
    std::unordered_set<std::string> known(hashSet.begin(), hashSet.end());
    for (std::string& line : newLines) {
        std::string hash = DownloadLineHash(line);
        if (known.count(hash) != 0) {
            // Blanked, not erased, so the other lines keep their indexes. With A known, lines
            // hashed A, B, B become blank, kept, blank, and the set ends as A, B.
            line.clear();
        } else {
            known.insert(hash);
            hashSet.push_back(std::move(hash));
        }
    }
}

std::string JoinDownloadLines(const base::StringList& lines)
{
    std::string bytes;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        bytes.append(line).append("\r\n");
    }
    return bytes;
}

void AppendDownloadLines(const std::string& path, const base::StringList& lines)
{
    const std::string bytes = JoinDownloadLines(lines);
    try {
        if (path.empty()) throw base::Error(std::string());
        base::AppendToExistingFile(path, bytes, /*prependLineBreakIfNeeded=*/true);
    } catch (const base::Error& e) {
        ThrowListError("ダウンロードリストに追加できません。", path, e);
    }
}

}  // namespace tavorin::text
