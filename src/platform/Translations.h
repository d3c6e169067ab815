#pragma once

namespace tavorin::platform {

// Loads Qt's own translation (qtbase) for the system's locale, or the
// Japanese one when the locale has none (the window speaks Japanese), so
// that the standard dialogs and context menus speak it too. Installed on the
// application once; true when a translation was installed.
bool InstallQtTranslation();

}  // namespace tavorin::platform
