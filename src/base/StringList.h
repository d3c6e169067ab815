#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::base {

using StringList = std::vector<std::string>;

// The string-list rule: a line ends at CR LF, a lone CR or a lone LF; a line
// break at the very end adds no empty line; empty lines stay.
StringList SplitStringList(std::string_view text);

// Every item followed by CR LF.
std::string JoinCrLf(const StringList& items);

// Loads a file by the string-list rule. Throws Error when it cannot be read.
StringList LoadStringList(const std::string& path);

// Writes every item followed by CR LF, replacing the file atomically.
void SaveStringList(const std::string& path, const StringList& items);

}  // namespace tavorin::base
