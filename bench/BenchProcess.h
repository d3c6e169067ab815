#pragma once
// Running another program from a benchmark, timed as a user would time it.
#include <cstddef>
#include <string>
#include <vector>

namespace tavorin::bench {

// Runs args (args[0] looked up in PATH) with its standard output drained
// through a pipe; the wall time in seconds, or a negative value when the
// program cannot be started. output, when given, gets what it printed;
// bytes, when given, how much.
double RunDrained(const std::vector<std::string>& args, std::string* output = nullptr,
                  std::size_t* bytes = nullptr);

// Runs args with its standard output into the file at outPath (replaced);
// the wall time in seconds, or a negative value as above.
double RunIntoFile(const std::vector<std::string>& args, const std::string& outPath);

}  // namespace tavorin::bench
