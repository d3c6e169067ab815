#pragma once
// The command line as both programs read it: the launcher, which runs the
// batch scan itself, and the window's program, which it starts for the rest.
#include <cstddef>
#include <string>
#include <vector>

#include "base/AppDirRule.h"

namespace tavorin::cli {

enum class Mode { Window, Scan, Text, History, Help, Version, Wrong };

struct Command {
    Mode mode = Mode::Window;
    std::vector<std::string> scanArgs;  // after "scan", "text" or "history"
    std::string wrong;                  // the argument that made no sense
};

// Our own arguments; Qt's (-platform and the like) are gone by the time the
// window's arguments are looked at.
inline Command ParseArguments(const std::vector<std::string>& args)
{
    Command command;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return {Mode::Help, {}, {}};
        if (arg == "--version") return {Mode::Version, {}, {}};
        if (const base::HomeOption home = base::HomeOptionAt(args, i); home.length > 0) {
            if (!home.complete) return {Mode::Wrong, {}, arg};
            i += home.length - 1;
        } else if (arg == "scan" || arg == "text" || arg == "history") {
            command.mode = arg == "scan" ? Mode::Scan : arg == "text" ? Mode::Text : Mode::History;
            command.scanArgs.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            return command;
        } else {
            return {Mode::Wrong, {}, arg};
        }
    }
    return command;
}

// The program's directory for the batch mode, chosen from the whole command
// line (argv[0] included) by the window's rule, without Qt: the home option's
// DIR made absolute, else the executable's directory when writable, else
// $XDG_DATA_HOME/Tavorin/; created when missing. Ends with "/". Throws Error
// when the home option has no directory or the directory cannot be created.
std::string BatchAppDir(const std::vector<std::string>& arguments);

// The window's program, beside the launcher in the same directory.
inline constexpr const char* kWindowProgramName = "tavorin-window";

}  // namespace tavorin::cli
