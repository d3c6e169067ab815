#pragma once
// Literal texts of the source are UTF-8: this makes them Qt text.
#include <QString>

namespace tavorin::platform {

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace tavorin::platform
