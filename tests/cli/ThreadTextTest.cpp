// The text command: the capture the window takes from a thread file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "base/StringList.h"
#include "cli/ThreadText.h"
#include "platform/Cp932Codec.h"
#include "support/FormFixture.h"

using tavorin::testing::FormFixture;
using tavorin::testing::TempHome;
using tavorin::testing::WriteBytes;

// `tavorin text` writes what スレッドファイルを開く… captures for the file,
// in every form, with the scan's messages and exit statuses.
TEST(ThreadText, WritesTheCaptureTheWindowsImportWrites)
{
    const std::string data = TAVORIN_TEST_DATA "/import/";
    const char* forms[] = {"thread-copied.txt",  "thread-sjis-lf.txt", "thread-utf8-bom.txt",
                           "thread-utf16be.txt", "thread-posts.html",  "thread-dtdd.html",
                           "thread.dat"};
    for (const char* file : forms) {
        SCOPED_TRACE(file);
        // A new home for each form keeps TEMP free of earlier captures, so the one file found
        // there belongs to this import.
        FormFixture f;
        f.home.PrepareDownloadList();
        tavorin::app::MainWindow& form = f.Start();
        form.importThreadFiles({QString::fromStdString(data + file)});
        // The listing is taken before the command runs on the same home, so it shows the window's
        // work alone.
        const std::vector<tavorin::base::DirEntry> captures =
            tavorin::base::ListDirectory(f.home.Path("TEMP"));
        ASSERT_EQ(captures.size(), 1u);
        const std::string capture = tavorin::testing::ReadBytes(form.tempDir() + captures[0].name);

        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(tavorin::cli::RunThreadText(f.home.Dir(), {data + file}, out, err), 0);
        EXPECT_EQ(err.str(), "");
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole captures.
        EXPECT_TRUE(out.str() == capture);

        std::ostringstream utf8;
        EXPECT_EQ(tavorin::cli::RunThreadText(f.home.Dir(), {"--utf8", data + file}, utf8, err), 0);
        std::string expected;
        // The UTF-8 form is the same capture decoded line by line from CP932, with each line ended
        // by LF alone.
        for (const std::string& line : tavorin::base::SplitStringList(capture))
            expected += tavorin::platform::FromCp932(line).toStdString() + "\n";
        EXPECT_TRUE(utf8.str() == expected);
    }

    // The remaining cases need no window, only a directory with small files.
    TempHome home;
    WriteBytes(home.Path("chat.txt"), "no post here\r\n");
    // A broken .dat line is passed over, and said with its line.
    WriteBytes(home.Path("broken.dat"),
               tavorin::testing::ReadBytes(data + "thread.dat") + "only<>two\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* inErr;  // empty: nothing on stderr
    };
    // Status 1 is a readable file without a post, and it is silent. Status 2 covers a missing
    // file, a directory, no file, an unknown option and two files, each with a message. The broken
    // .dat shows that a message can also go with status 0, because its good lines are still
    // written.
    const Case cases[] = {
        {{home.Path("chat.txt")}, 1, ""},
        {{home.Path("missing.txt")}, 2, "missing.txt"},
        {{home.Dir()}, 2, "tavorin text: "},
        {{home.Path("broken.dat")}, 0, "broken.dat"},
        {{}, 2, "tavorin text: "},
        {{"--bogus", home.Path("chat.txt")}, 2, "--bogus"},
        {{home.Path("chat.txt"), home.Path("chat.txt")}, 2, "tavorin text: "},
    };
    for (const Case& c : cases) {
        const std::string what = c.args.empty() ? "(none)" : c.args.front();
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(tavorin::cli::RunThreadText(home.Dir(), c.args, out, err), c.code) << what;
        // An empty inErr demands silence, since searching for an empty string would succeed on any
        // output.
        if (*c.inErr == '\0') {
            EXPECT_EQ(err.str(), "") << what;
        } else {
            EXPECT_NE(err.str().find(c.inErr), std::string::npos) << what << ": " << err.str();
        }
    }
}
