#pragma once
// "tavorin history [--utf8] WORDS...": the hash memory's history search from
// the command line. Needs no Qt, and never creates the memory.
#include <iosfwd>
#include <string>
#include <vector>

namespace tavorin::cli {

// Exit codes: something matched, nothing matched (or there is no memory
// yet), the memory could not be read or the arguments were wrong.
constexpr int kHistoryFound = 0;
constexpr int kHistoryNone = 1;
constexpr int kHistoryFailed = 2;

// args are the arguments after "history": options, then the words of the
// rule (a word beginning with "-" must be absent; "--" ends the options). A
// single word that is a remembered hash finds that hash. One line per hash
// and name: hash, name, size, trip, first seen, last seen, appended or not,
// separated by commas; CP932 with CR LF, or UTF-8 with LF with --utf8.
int RunHistoryCommand(const std::string& appDir, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err);

// The usage text of the command, for --help.
const char* HistoryCommandUsage();

}  // namespace tavorin::cli
