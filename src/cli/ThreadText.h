#pragma once
// The text command: the capture the window takes from a thread file.
#include <iosfwd>
#include <string>
#include <vector>

namespace tavorin::cli {

// "tavorin text [--utf8] FILE": writes the text that the window's
// スレッドファイルを開く… captures for FILE, CP932 with CR LF or with --utf8
// UTF-8 with LF, to out; what the conversion passed over goes to err as the
// scan says it. Exit codes as the scan's: the text holds a post (a page's or
// log's, or for a plain text a header line by postHeaderRule of appDir's
// Tavorin.INI), it holds none, the file could not be read.
int RunThreadText(const std::string& appDir, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err);

// The usage text of the command, for --help.
const char* ThreadTextUsage();

}  // namespace tavorin::cli
