// Handing rows of the Winny grid to Winny through its download list. The
// file is Winny's: it is read whole or appended to, never rewritten.
#include "text/DownloadList.h"

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "settings/Unit3.h"
#include "view/GridColumns.h"

using namespace tavorin::view;

namespace p = tavorin::platform;

namespace {

std::string DownloadListPath(const TiniUnit3& settings)
{
    return p::NativePathFromCp932(settings.DFileName);
}

}  // namespace

void TForm1::ReadDownloadHashes(tavorin::StringList& hashes)
{
    tavorin::ReadDownloadListHashes(DownloadListPath(*iniUnit3), hashes);
}

void TForm1::AppendToDownloadList(const tavorin::StringList& lines)
{
    tavorin::AppendDownloadLines(DownloadListPath(*iniUnit3), lines);
}

void TForm1::AddRowsToDownloadList(int firstRow, int lastRow)
{
    constexpr int kNameCol = 2;

    tavorin::StringList hashSet;
    ReadDownloadHashes(hashSet);

    tavorin::StringList lines;
    std::vector<int> marked;
    for (int r = std::max(firstRow, 1); r <= lastRow && r < Grd->RowCount(); ++r) {
        const std::string_view hash = Grd->Cell(kHashCol, r);
        if (hash.empty()) continue;
        lines.push_back(tavorin::DownloadLineForRow(Grd->Cell(kNameCol, r), hash));
        marked.push_back(r);
    }
    tavorin::LeaveOutKnownHashes(lines, hashSet);
    AppendToDownloadList(lines);

    // Only now: a row says "added" when its hash really is in the file.
    const std::string added = p::Cp932FromUtf8("追加済");
    for (int r : marked)
        Grd->SetCell(kCommentCol, r, std::string(Grd->Cell(kCommentCol, r)) + added);
}

void TForm1::BtnAddClick(QObject*)
{
    const StringGrid::Rect selection = Grd->Selection();
    AddRowsToDownloadList(selection.top, selection.bottom);
}

void TForm1::BtnAllClick(QObject*) { AddRowsToDownloadList(1, Grd->RowCount() - 1); }
