#include "app/Unit1.h"

// Placeholder until this subsystem lands.
void TForm1::GrdClick(QObject*) {}
void TForm1::GrdDblClick(QObject*) {}
void TForm1::GrdMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
