#pragma once
#include <string_view>

#include "import/ImportedThread.h"

// The .dat log of a thread: one post per line,
// "name<>mail<>date and ID<>body<>title", the title on the first line only,
// body lines separated by "<br>", references and links in the fields.
namespace tavorin::import {

// True when most of the first lines (up to five that are not empty) hold at
// least the four fields of a post.
bool LooksLikeDat(std::string_view utf8);

// utf8 is the log converted to UTF-8. Line N is post N; a line with fewer
// than four fields is skipped with a warning naming displayName and the line.
ImportedThread ParseDat(std::string_view utf8, std::string_view displayName);

}  // namespace tavorin::import
