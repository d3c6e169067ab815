// The command line as both programs read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Error.h"
#include "cli/Arguments.h"

namespace tavorin::cli {
namespace {

TEST(Arguments, TheHomeOptionTakesItsDirectoryWhereverItIsWritten)
{
    const struct {
        std::vector<std::string> args;
        Mode mode;
        std::vector<std::string> rest;  // scanArgs, or the wrong argument
    } cases[] = {
        {{"tavorin", "--home", "d"}, Mode::Window, {}},
        {{"tavorin", "--home=d", "scan", "f"}, Mode::Scan, {"f"}},
        {{"tavorin", "--home=", "text", "f"}, Mode::Text, {"f"}},  // refused by the directory
        {{"tavorin", "--home", "scan", "history", "w"}, Mode::History, {"w"}},  // "scan" is the DIR
        {{"tavorin", "--home"}, Mode::Wrong, {"--home"}},
        {{"tavorin", "--homely"}, Mode::Wrong, {"--homely"}},
        {{"tavorin", "scan", "--home", "d"}, Mode::Scan, {"--home", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Command command = ParseArguments(c.args);
        EXPECT_EQ(command.mode, c.mode);
        if (c.mode == Mode::Wrong) {
            EXPECT_EQ(std::vector<std::string>{command.wrong}, c.rest);
        } else {
            EXPECT_EQ(command.scanArgs, c.rest);
        }
    }
    // Everywhere among the arguments, the last one winning; one without a
    // DIR is an error, never a fall back to another directory.
    EXPECT_EQ(base::HomeOptionValue({"tavorin", "--home=a", "scan", "--home", "b"}), "b");
    EXPECT_EQ(base::HomeOptionValue({"tavorin", "--homely", "x"}), std::nullopt);
    EXPECT_THROW(base::HomeOptionValue({"tavorin", "--home", "", "--home", "b"}), base::Error);
    EXPECT_EQ(base::HomeOptionValues({"tavorin", "--home", "a", "--home"}),
              (std::vector<std::string>{"a", ""}));
}

}  // namespace
}  // namespace tavorin::cli
