// Handing rows of the Winny grid to Winny through its download list.
#include "download/DownloadListFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "text/DownloadList.h"
#include "text/ResultColumns.h"

namespace tavorin::download {

namespace p = tavorin::platform;

DownloadListFile::DownloadListFile(const settings::Settings& settings) : settings_(settings) {}

std::string DownloadListFile::Path() const
{
    return p::NativePathFromCp932(settings_.downloadListPath);
}

void DownloadListFile::ReadHashes(base::StringList& hashes) const
{
    text::ReadDownloadListHashes(Path(), hashes);
}

void DownloadListFile::Append(const base::StringList& lines) const
{
    text::AppendDownloadLines(Path(), lines);
    if (onAppended && !lines.empty()) onAppended(lines);
}

DownloadListFile::AddCounts DownloadListFile::AddRows(p::StringGrid& grid, int firstRow,
                                                      int lastRow) const
{
    base::StringList hashSet;
    ReadHashes(hashSet);

    base::StringList lines;
    std::vector<int> marked;
    for (int r = std::max(firstRow, 1); r <= lastRow && r < grid.RowCount(); ++r) {
        const std::string_view hash = grid.Cell(text::kHashCol, r);
        if (hash.empty()) continue;
        lines.push_back(text::DownloadLineForRow(grid.Cell(text::kFileCol, r), hash));
        marked.push_back(r);
    }
    text::LeaveOutKnownHashes(lines, hashSet);  // a known hash's line is left empty
    Append(lines);
    const auto added = static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); }));

    // Only now: a row says "added" when its hash really is in the file.
    const std::string mark = p::Cp932FromUtf8(kAddedMark);
    for (int r : marked)
        grid.SetCell(text::kCommentCol, r, std::string(grid.Cell(text::kCommentCol, r)) + mark);
    return {added, static_cast<int>(lines.size()) - added};
}

}  // namespace tavorin::download
