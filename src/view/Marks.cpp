// The comment column of the Winny grid after a rebuild: repeats of a hash
// posted in an earlier row and hashes that the download list already holds.
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "text/RepeatMarks.h"
#include "view/GridColumns.h"

using namespace tavorin::view;

namespace p = tavorin::platform;

void TForm1::MarkRepeatsAndAdded()
{
    const int rowCount = Grd->RowCount();

    // Old comments go first, so that a download list that cannot be read
    // leaves the column empty rather than half marked.
    for (int r = 1; r < rowCount; ++r) {
        if (!Grd->Cell(kCommentCol, r).empty()) Grd->SetCell(kCommentCol, r, "");
    }

    tavorin::StringList hashes;
    ReadDownloadHashes(hashes);

    std::vector<tavorin::MarkRow> rows;
    rows.reserve(static_cast<std::size_t>(rowCount - 1));
    for (int r = 1; r < rowCount; ++r) rows.push_back({Grd->Cell(0, r), Grd->Cell(5, r)});
    const std::string repeat = p::Cp932FromUtf8("で既出");
    const std::string added = p::Cp932FromUtf8("追加済");
    // The views into the grid die with the first cell written below.
    const std::vector<std::string> comments =
        tavorin::ComputeRepeatMarks(rows, hashes, {repeat, added});
    rows.clear();

    int count = 0;
    int lamp = 0;
    const int step = rowCount / 5;
    StepMeter(count, lamp, true, step);
    for (int r = 1; r < rowCount; ++r) {
        StepMeter(count, lamp, false, step);
        const std::string& comment = comments[static_cast<std::size_t>(r - 1)];
        if (!comment.empty()) Grd->SetCell(kCommentCol, r, comment);
    }
}
