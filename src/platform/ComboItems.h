#pragma once
#include <string>

#include "base/StringList.h"

class QComboBox;

namespace tavorin::platform {

// Adds the CP932 text to the combo box's item list unless an item with the
// same bytes is there already (case matters): as the first item with atTop,
// else as the last. The box's edit text and current item stay as they were.
void AddUniqueItem(QComboBox* box, const std::string& cp932, bool atTop);

// The CP932 bytes of item i, exactly as they were added when this file added
// them (the shown text cannot hold every byte sequence).
std::string ItemBytes(const QComboBox* box, int i);

// A history box: its items replaced by the CP932 lines, each keeping its
// bytes (its edit text stays as it was; Qt would put the first new item
// there), and its items as lines: the kept bytes of an item the user did not
// change, else its text converted.
void ReplaceItems(QComboBox* box, const base::StringList& items);
base::StringList ItemsOf(const QComboBox* box);

}  // namespace tavorin::platform
