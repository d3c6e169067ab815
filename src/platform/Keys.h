#pragma once
// Keys as the key handlers know them: the Windows virtual-key codes, which
// the handlers were written against and the settings of old never store.
class QKeyEvent;

namespace tavorin::platform {

inline constexpr int kVkReturn = 13;
inline constexpr int kVkEscape = 27;

// The virtual-key code of a key; 0 for keys the handlers have no name for.
int VirtualKeyOf(const QKeyEvent* event);

}  // namespace tavorin::platform
