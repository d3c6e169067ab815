#pragma once
#include <QString>
#include <string>
#include <string_view>

#include "base/Cp932Convert.h"

namespace tavorin::platform {

// The one crossing between CP932 bytes and Qt's Unicode, by the rules of
// base/Cp932Convert.h. 0x8160 is U+FF5E and 0x8740 is "①", as on Windows.
// Invalid bytes become U+FFFD; characters that CP932 cannot hold become "?",
// never an error.
QString FromCp932(std::string_view bytes);
std::string ToCp932(const QString& text);

// A UTF-8 literal of the source as CP932 bytes, for comparing UI texts with
// file data.
using tavorin::base::Cp932FromUtf8;

// Paths: settings and data files hold CP932 text, while the file system here
// speaks UTF-8. These turn one into the other.
std::string NativePathFromCp932(std::string_view cp932Path);
std::string Cp932FromNativePath(std::string_view nativePath);
QString QStringFromNativePath(std::string_view nativePath);
std::string NativePathFromQString(const QString& path);

}  // namespace tavorin::platform
