#pragma once
// The batch mode, "tavorin scan [--utf8] [--warnings] FILE...": each file is scanned as a
// capture, with the same scan the window uses, and the result lines go to
// the output. Needs no Qt at all: the program's launcher runs it without
// loading the window's libraries.
#include <iosfwd>
#include <string>
#include <vector>

namespace tavorin::cli {

// Exit codes: some file had a hit, no file had one, a file could not be read
// (or the arguments were wrong, or standard output could not take the lines,
// which is said on err with the reason).
constexpr int kBatchHit = 0;
constexpr int kBatchNoHit = 1;
constexpr int kBatchFailed = 2;

// args are the arguments after "scan". The post header rule is postHeaderRule of
// appDir's Tavorin.INI, read only (its default when the file or key is
// missing, and when the file cannot be read, which is said on err). Result lines are written CP932
// with CR LF, or with --utf8 as UTF-8 with LF. Files that cannot be read are reported on err and
// the others still scanned. --warnings adds each row's warning summary as
// one more field at the end of its line (empty when none).
int RunBatchScan(const std::string& appDir, const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err);

// "tavorin text [--utf8] FILE": writes the text that the window's
// スレッドファイルを開く… captures for FILE, CP932 with CR LF or with --utf8
// UTF-8 with LF, to out; what the conversion passed over goes to err as the
// scan says it. Exit codes as the scan's: the text holds a post (a page's or
// log's, or for a plain text a header line by postHeaderRule of appDir's
// Tavorin.INI), it holds none, the file could not be read.
int RunThreadText(const std::string& appDir, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err);

// The program's directory for the batch mode, chosen from the whole command
// line (argv[0] included) by the window's rule, without Qt: --home DIR made
// absolute, else the executable's directory when writable, else
// $XDG_DATA_HOME/Tavorin/; created when missing. Ends with "/". Throws Error
// when --home has no directory or the directory cannot be created.
std::string BatchAppDir(const std::vector<std::string>& arguments);

// The usage texts of the batch mode and of the text command, for --help.
const char* BatchScanUsage();
const char* ThreadTextUsage();

}  // namespace tavorin::cli
