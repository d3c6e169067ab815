#include "app/Unit1.h"

// Placeholder until this subsystem lands.
void TForm1::ReadDownloadHashes(tavorin::StringList&) {}
void TForm1::AppendToDownloadList(const tavorin::StringList&) {}
void TForm1::AddRowsToDownloadList(int, int) {}
void TForm1::BtnAddClick(QObject*) {}
void TForm1::BtnAllClick(QObject*) {}
