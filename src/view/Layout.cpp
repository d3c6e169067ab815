#include "app/Unit1.h"

// Placeholder until this subsystem lands.
void TForm1::FormResize(QObject*) {}
void TForm1::Veiw1Clik(QObject*) {}
void TForm1::SortClick(QObject*) {}
void TForm1::SortGridByColumn(StringGrid*, int) {}
