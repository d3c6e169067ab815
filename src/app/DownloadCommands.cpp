// The main window's handlers of the download list and the casting-net page.
#include "app/MainWindow.h"
#include "download/CastingNetPage.h"
#include "download/DownloadListFile.h"
#include "platform/StringGrid.h"
#include "platform/Utf8.h"
namespace tavorin::app {

void MainWindow::readDownloadHashes(tavorin::base::StringList& hashes)
{
    downloadList->ReadHashes(hashes);
}

void MainWindow::appendToDownloadList(const tavorin::base::StringList& lines)
{
    downloadList->Append(lines);
}

void MainWindow::addRowsToDownloadList(int firstRow, int lastRow)
{
    // The grid rows go straight to the list, which reports how many were new and how many it
    // already had; those two counts alone choose the message.
    const auto counts = downloadList->AddRows(*winnyGrid, firstRow, lastRow);
    using tavorin::platform::U;
    // With 3 added and 2 known the text reads 3件を追加しました（2件は追加済）; with 0 and 2 it is the fixed 0件
    // text, and with 0 and 0 it says there was no row to add.
    QString told;
    if (counts.added > 0 && counts.known > 0)
        told = U("%1件を追加しました（%2件は追加済）").arg(counts.added).arg(counts.known);
    else if (counts.added > 0)
        told = U("%1件を追加しました").arg(counts.added);
    else if (counts.known > 0)
        told = U("追加済のため0件");
    else
        told = U("追加する行がありません");
    tell(told);
}

void MainWindow::addSelectedRows(QObject*)
{
    // Only the top and bottom of the selection count, so selecting a single cell adds its row.
    const StringGrid::Rect selection = winnyGrid->Selection();
    addRowsToDownloadList(selection.top, selection.bottom);
}

// Row 0 is left out; a grid with one row gives the range 1 to 0, which is empty.
void MainWindow::addAllRows(QObject*) { addRowsToDownloadList(1, winnyGrid->RowCount() - 1); }

void MainWindow::makeNetLines(QObject*) { castingNet->Make(); }

void MainWindow::addNetLines(QObject*) { castingNet->AddToDownloadList(); }

void MainWindow::netKeyDown(QObject* Sender, int& Key) { castingNet->KeyDown(TagOf(Sender), Key); }

}  // namespace tavorin::app
