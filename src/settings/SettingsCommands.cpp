#include "app/Unit1.h"

// Placeholder until this subsystem lands.
void TForm1::OptionClick(QObject*) {}
void TForm1::RefreshTripMenu() {}
void TForm1::MenuTripClick(QObject*) {}
void TForm1::MenuTripAddClick(QObject*) {}
void TForm1::MenuTripHelpClick(QObject*) {}
