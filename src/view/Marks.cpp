// The comment column of the Winny grid after a rebuild: repeats of a hash
// posted in an earlier row and hashes that the download list already holds.
#include <string>
#include <vector>

#include "download/DownloadListFile.h"
#include "platform/Cp932Codec.h"
#include "platform/ProgressMeter.h"
#include "platform/StringGrid.h"
#include "text/RepeatMarks.h"
#include "text/ResultColumns.h"
#include "view/ResultView.h"

namespace tavorin::view {

namespace p = tavorin::platform;

void ResultView::MarkRepeatsAndAdded()
{
    p::StringGrid* const grid = w_.winny;
    const int rowCount = grid->RowCount();

    // Old comments go first, so that a download list that cannot be read
    // leaves the column empty rather than half marked.
    for (int r = 1; r < rowCount; ++r) {
        if (!grid->Cell(kCommentCol, r).empty()) grid->SetCell(kCommentCol, r, "");
    }

    StringList hashes;
    downloadList_.ReadHashes(hashes);

    std::vector<MarkRow> rows;
    rows.reserve(static_cast<std::size_t>(rowCount - 1));
    for (int r = 1; r < rowCount; ++r)
        rows.push_back({grid->Cell(kPostCol, r), grid->Cell(kHashCol, r)});
    const std::string repeat = p::Cp932FromUtf8("で既出");
    const std::string added = p::Cp932FromUtf8(download::kAddedMark);
    // The views into the grid die with the first cell written below.
    const std::vector<std::string> comments = ComputeRepeatMarks(rows, hashes, {repeat, added});
    rows.clear();

    meter_.Start(static_cast<std::size_t>(rowCount));
    for (int r = 1; r < rowCount; ++r) {
        meter_.Step();
        const std::string& comment = comments[static_cast<std::size_t>(r - 1)];
        if (!comment.empty()) grid->SetCell(kCommentCol, r, comment);
    }
}

}  // namespace tavorin::view
