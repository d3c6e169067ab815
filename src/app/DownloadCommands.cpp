// The main window's handlers of the download list and the casting-net page.
#include "app/Unit1.h"
#include "download/CastingNetPage.h"
#include "download/DownloadListFile.h"
#include "platform/StringGrid.h"

void TForm1::ReadDownloadHashes(tavorin::StringList& hashes) { DownloadList->ReadHashes(hashes); }

void TForm1::AppendToDownloadList(const tavorin::StringList& lines) { DownloadList->Append(lines); }

void TForm1::AddRowsToDownloadList(int firstRow, int lastRow)
{
    DownloadList->AddRows(*Grd, firstRow, lastRow);
}

void TForm1::BtnAddClick(QObject*)
{
    const StringGrid::Rect selection = Grd->Selection();
    AddRowsToDownloadList(selection.top, selection.bottom);
}

void TForm1::BtnAllClick(QObject*) { AddRowsToDownloadList(1, Grd->RowCount() - 1); }

void TForm1::BtnToamiMakeClick(QObject*) { CastingNet->Make(); }

void TForm1::BtnToamiDownAddClick(QObject*) { CastingNet->AddToDownloadList(); }

void TForm1::CmbToamiKeyDown(QObject* Sender, int& Key) { CastingNet->KeyDown(TagOf(Sender), Key); }
