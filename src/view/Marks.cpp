// The comment column of the Winny grid after a rebuild: repeats of a hash
// posted in an earlier row and hashes that the download list already holds.
#include <QScopeGuard>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/TextFile.h"
#include "download/DownloadListFile.h"
#include "platform/Cp932Codec.h"
#include "platform/ProgressMeter.h"
#include "platform/StringGrid.h"
#include "text/DownloadList.h"
#include "text/RepeatMarks.h"
#include "text/ResultColumns.h"
#include "text/ResultFields.h"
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
        if (!grid->Cell(text::kCommentCol, r).empty()) grid->SetCell(text::kCommentCol, r, "");
    }

    base::StringList hashes;
    downloadList_.ReadHashes(hashes);

    std::vector<text::MarkRow> rows;
    rows.reserve(static_cast<std::size_t>(rowCount - 1));
    for (int r = 1; r < rowCount; ++r)
        rows.push_back({grid->Cell(text::kPostCol, r), grid->Cell(text::kHashCol, r)});
    const std::string repeat = p::Cp932FromUtf8("で既出");
    const std::string added = p::Cp932FromUtf8(download::kAddedMark);
    // The views into the grid die with the first cell written below.
    const std::vector<std::string> comments =
        text::ComputeRepeatMarks(rows, hashes, {repeat, added});
    rows.clear();

    meter_.Start(static_cast<std::size_t>(rowCount));
    for (int r = 1; r < rowCount; ++r) {
        meter_.Step();
        const std::string& comment = comments[static_cast<std::size_t>(r - 1)];
        if (!comment.empty()) grid->SetCell(text::kCommentCol, r, comment);
    }
}

text::RepeatMarkCache::RowOf ResultView::RowOfLine() const
{
    const text::ResultFilter* split = filter_.get();
    return [split](std::uint32_t line) {
        // The numbering and the download list read the hash alone.
        return text::MarkRow{{}, split->HashOf(line)};
    };
}

void ResultView::UpdateDownloadHashes()
{
    std::string bytes;
    try {
        bytes = base::ReadWholeFile(downloadList_.Path());
    } catch (const base::Error&) {
        // ReadHashes says why in the user's words; should the file have come
        // back meanwhile, its hashes count, but not as the bytes known.
        downloadKnown_ = false;
        base::StringList hashes;
        downloadList_.ReadHashes(hashes);
        marks_.SetDownloadHashes(hashes, RowOfLine());
        return;
    }
    // Winny or the user may change the list at any time: only the same bytes
    // are the same hashes.
    if (downloadKnown_ && marks_.HasDownloadHashes() && bytes == downloadBytes_) return;
    base::StringList hashes;
    text::DownloadListHashesOf(bytes, hashes);
    marks_.SetDownloadHashes(hashes, RowOfLine());
    downloadBytes_ = std::move(bytes);
    downloadKnown_ = true;
}

void ResultView::MarkFilledRows(const base::StringList& results)
{
    const auto forget = qScopeGuard([this] {
        std::vector<std::uint32_t>().swap(winnyRowLines_);
        std::vector<std::pair<int, std::uint32_t>>().swap(winnyWrittenOver_);
    });
    p::StringGrid* const grid = w_.winny;
    const int rowCount = grid->RowCount();
    // The rows show no comment until marked (ClearView forgot the last
    // marks), so a download list that cannot be read leaves them empty.
    for (const auto& [row, line] : winnyWrittenOver_) grid->SetCell(text::kCommentCol, row, "");

    const text::RepeatMarkCache::RowOf rowOf = RowOfLine();
    if (marksSerial_ != filterSerial_) {
        marks_.SetLines(filter_->LineCount(), rowOf);
        marksSerial_ = filterSerial_;
    }
    UpdateDownloadHashes();

    const std::string repeat = p::Cp932FromUtf8("で既出");
    const std::string added = p::Cp932FromUtf8(download::kAddedMark);
    // The post numbers of the texts made later come from the lines shown,
    // which outlive the split.
    const base::StringList* lines = &results;
    marks_.Mark(winnyRowLines_,
                [lines](std::uint32_t line) {
                    text::ResultFields fields;
                    fields.Split((*lines)[line]);
                    return text::MarkRow{fields.field[0], {}};
                },
                {repeat, added});
    meter_.Start(static_cast<std::size_t>(rowCount));
    for (int r = 1; r < rowCount; ++r) meter_.Step();
    // Rows written over keep cells of their own, the comment too.
    for (const auto& [row, line] : winnyWrittenOver_)
        grid->SetCell(text::kCommentCol, row, marks_.CommentOf(line));
}

}  // namespace tavorin::view
