#include "app/Unit1.h"

// Placeholder until this subsystem lands.
void TForm1::ShowPosts(StringGrid*) {}
void TForm1::HighlightWord(RichPane*, const std::string&, const QColor&) {}
void TForm1::N4Click(QObject*) {}
