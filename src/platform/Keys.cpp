/*
 * Translates Qt key codes by a switch for the named keys, then by ranges for digits, letters and
 * function keys.
 */
#include "platform/Keys.h"

#include <QKeyEvent>

namespace tavorin::platform {

int VirtualKeyOf(const QKeyEvent* event)
{
    const int key = event->key();
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kVkReturn;
        case Qt::Key_Escape:
            return kVkEscape;
        // Qt reports Shift+Tab as Key_Backtab, so both must give the same code.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        default:
            break;
    }
    // Qt's letter codes are the capitals whatever the Shift state, so "a" gives 65.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;  // the same codes as Windows
    // Qt numbers the function keys consecutively: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    return 0;
}

}  // namespace tavorin::platform
