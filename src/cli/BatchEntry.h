#pragma once
// What every entry of the program does first: the command line as UTF-8,
// and the commands that run without a window (the batch scan and the text
// command), run the same way by whichever executable was started.
#include <optional>
#include <string>
#include <vector>

#include "cli/Arguments.h"

namespace tavorin::cli {

// The whole command line, argv[0] included, as UTF-8: argv itself, or on
// Windows the wide command line (argv is in the ANSI code page there, which
// loses what it cannot hold).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Runs the scan or the text command of command (parsed from args) and gives
// its exit code; nothing for any other command.
std::optional<int> RunBatchCommand(const Command& command, const std::vector<std::string>& args);

}  // namespace tavorin::cli
