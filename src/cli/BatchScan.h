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

// A device such as /dev/zero never ends and a FIFO may never send: only
// regular files are scanned, as the window reads only regular text files. A
// missing file or a directory is left to the scan, which names the reason.
void RefuseIfNotRegularFile(const std::string& path);

// The usage text of the batch mode, for --help.
const char* BatchScanUsage();

}  // namespace tavorin::cli
