#pragma once
#include <string>

class QComboBox;

// Adds the CP932 text to the combo box's item list unless an item with the
// same bytes is there already (case matters): as the first item with atTop,
// else as the last. The box's edit text and current item stay as they were.
void AddUniqueItem(QComboBox* box, const std::string& cp932, bool atTop);

// The CP932 bytes of item i, exactly as they were added when this file added
// them (the shown text cannot hold every byte sequence).
std::string ItemBytes(const QComboBox* box, int i);
