#include "app/Unit1.h"

// Placeholder until this subsystem lands.
void TForm1::N1Click(QObject*) {}
