#include "app/Unit1.h"

// Placeholder until this subsystem lands.
void TForm1::N7Click(QObject*) {}
void TForm1::utorial1Click(QObject*) {}
void TForm1::DownLoadTXT1Click(QObject*) {}
void TForm1::FileOutClick(QObject*) {}
