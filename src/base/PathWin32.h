#pragma once
// Windows only: the bridge between our UTF-8 paths and the wide Win32 calls.
#ifdef _WIN32
#include <cstdint>
#include <string>
#include <string_view>

#include "base/WindowsApi.h"

namespace tavorin::base::win32 {

// UTF-8 to UTF-16, so that Japanese names survive whatever the ANSI code page
// is; false (errno EINVAL) for bytes that are not UTF-8.
bool Widen(std::string_view utf8, std::wstring& wide);
std::string Narrow(std::wstring_view wide);

// The errno value closest to a Win32 error, so that messages read as on Linux.
int ErrnoFrom(DWORD error);

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Where the last component begins: after the last "/" or "\", or after a
// drive letter ("C:name" is name in drive C's current directory).
std::size_t LastComponentStart(std::string_view path);

enum class Kind { Missing, Regular, Directory, Other };
// What the path names after following links; Missing with errno set when it
// cannot be examined.
Kind Classify(const std::string& path, std::int64_t* size = nullptr);

}  // namespace tavorin::base::win32
#endif
