#include "app/Unit1.h"

// Placeholder until this subsystem lands.
bool TForm1::ScanCapture(const std::string&, int) { return false; }
void TForm1::ShowResults(const std::string&, int) {}
void TForm1::ClearResultView() {}
void TForm1::BtnKensakuClick(QObject*) {}
void TForm1::CmbKensakuKeyDown(QObject*, int&) {}
void TForm1::BtnClearClick(QObject*) {}
void TForm1::PageControl2Change(QObject*) {}
