#pragma once
#include <string>
#include <string_view>

namespace tavorin::base {

// True for the name of the sibling that AtomicFileWriter writes before its
// rename, ".NAME.tmp-PID-N-M" with decimal PID, N and M, and nothing else:
// a writer killed before its rename leaves exactly such a file.
bool IsAtomicWriteLeftover(std::string_view name);

// Deletes the files of that name in dir (and in its subdirectories when
// recursive). Only for a caller that knows no writer of ours is running on
// that directory. Never throws; a file that cannot go stays.
void RemoveAtomicWriteLeftovers(const std::string& dir, bool recursive);

}  // namespace tavorin::base
