// The main window's handlers of the download list and the casting-net page.
#include "app/MainWindow.h"
#include "download/CastingNetPage.h"
#include "download/DownloadListFile.h"
#include "platform/StringGrid.h"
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
    downloadList->AddRows(*winnyGrid, firstRow, lastRow);
}

void MainWindow::addSelectedRows(QObject*)
{
    const StringGrid::Rect selection = winnyGrid->Selection();
    addRowsToDownloadList(selection.top, selection.bottom);
}

void MainWindow::addAllRows(QObject*) { addRowsToDownloadList(1, winnyGrid->RowCount() - 1); }

void MainWindow::makeNetLines(QObject*) { castingNet->Make(); }

void MainWindow::addNetLines(QObject*) { castingNet->AddToDownloadList(); }

void MainWindow::netKeyDown(QObject* Sender, int& Key) { castingNet->KeyDown(TagOf(Sender), Key); }

}  // namespace tavorin::app
