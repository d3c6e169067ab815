#include "app/Unit1.h"

// Placeholder until this subsystem lands.
void TForm1::BtnToamiMakeClick(QObject*) {}
void TForm1::BtnToamiDownAddClick(QObject*) {}
void TForm1::CmbToamiKeyDown(QObject*, int&) {}
