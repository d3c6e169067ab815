#pragma once
#include <string>
#include <string_view>

#include "base/StringList.h"

// Saved result sets live as directories directly under AppDir "File/". A set
// name comes from the user and becomes one path component, so it is checked
// here before it ever reaches the file system.
namespace tavorin::text {

enum class SetNameProblem {
    None,
    Empty,        // nothing but blanks
    Backslash,    // "\"
    Slash,        // "/": would reach into or out of another directory
    DotName,      // "." or "..": the directory itself or its parent
    LeadingDot,   // hidden, and passed over by the file listers
    ControlChar,  // C0, DEL or C1 control characters
    // Refused on every system, so that a set saved on Linux opens on Windows:
    WindowsChar,         // < > : " | ? *
    DeviceName,          // CON, PRN, AUX, NUL, COM0..9, LPT0..9, also with an extension
    TrailingDotOrSpace,  // Windows drops them, and the set would not be found again
};

// name: the name as typed, in the file system's encoding (UTF-8). The name is
// used unchanged when it passes; only the emptiness test looks at it trimmed
// (blanks, control characters and the full-width space at both ends).
SetNameProblem CheckSetName(std::string_view name);

// The names of the saved sets: every directory directly under fileDir that
// holds a file "List.TXT", by its whole name, in the order the file system
// returns them. Names beginning with "." are passed over; a missing fileDir
// gives none.
base::StringList ListSavedSetNames(const std::string& fileDir);

// The first entry of a set's directory that deleting its files would leave
// behind (a subdirectory, or a file whose name begins with "." other than a
// half-written file of our atomic writer, which the delete removes), or
// empty when the directory can be emptied and removed.
std::string FirstEntryLeftBehind(const std::string& setDir);

}  // namespace tavorin::text
