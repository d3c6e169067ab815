// Faults of Winny's download list while rows are added, one row of the table
// each: what the user sees, and that no byte the file held ever changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/TextFile.h"
#include "support/FileSizeLimit.h"
#include "support/ResultGrids.h"
#include "support/TempDir.h"
#include "text/DownloadList.h"
#include "text/TextFields.h"

namespace tavorin::testing {

namespace {

namespace fs = std::filesystem;

// Already in the list: the hash of b.avi, and a line without a final break
// in one of the rows below.
const std::string kBefore = "x.avi,,0,0," + kH2 + ",1\r\n" + Cp("作品") + ",,0,0,,1\r\n";

struct Fault {
    const char* name;
    std::string before;  // the file's bytes when the window starts
    // Done after the search and before "全て追加"; returns a reason to skip.
    std::function<std::string(const std::string& list)> apply;
    bool reported;  // a message names the list
    // When set, the disk is full that many bytes past the file's end.
    std::optional<rlim_t> roomLeft = std::nullopt;
};

class DownloadListFault : public ::testing::TestWithParam<Fault> {};

TEST_P(DownloadListFault, NothingIsLostAndTheMarksTellTheTruth)
{
    const Fault& fault = GetParam();
    FormFixture f;
    const std::string list = f.home.PrepareDownloadList(fault.before);
    f.Start();
    WindowDriver form(f);
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\nb.avi 2 " + kH2 + "\nc.avi 3 " + kH3 + "\n"));
    ASSERT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1, kH2, kH3}));
    f.dialogs.script.calls.clear();

#ifdef _WIN32
    if (fault.roomLeft) GTEST_SKIP() << kNoFileSizeLimit;
#endif
    const std::string skip = fault.apply(list);
    if (!skip.empty()) GTEST_SKIP() << skip;
    const bool regular = fs::is_regular_file(list);
    const std::string held = regular ? ReadBytes(list) : std::string();
    {
        std::optional<FileSizeLimit> full;
        if (fault.roomLeft) full.emplace(held.size() + *fault.roomLeft);
        form.press("addAllButton");
    }

    const QStringList messages = f.dialogs.script.Messages();
    if (fault.reported) {
        ASSERT_EQ(messages.size(), 1) << fault.name;
        EXPECT_TRUE(messages.front().contains(Q(list))) << messages.front().toStdString();
    } else {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }

    // What the file held is still there, byte for byte, at its start.
    base::StringList inFile;
    if (fs::is_regular_file(list)) {
        const std::string now = ReadBytes(list);
        EXPECT_EQ(now.substr(0, held.size()), held) << fault.name;
        // A failed add leaves no half line for Winny to take as a condition.
        if (fault.reported) {
            EXPECT_EQ(now, held) << fault.name;
        }
        text::ReadDownloadListHashes(list, inFile);
    } else {
        EXPECT_FALSE(fs::exists(list) && regular) << "the list was replaced by something else";
        for (const std::string& line : base::SplitTextFileLines(fault.before))
            inFile.push_back(text::NthField(line, 5));
    }
    // A row says 追加済 exactly when its hash is in Winny's file.
    const Strings comments = Column(form.winnyGrid(), 1);
    const Strings hashes = Column(form.winnyGrid(), 5);
    for (std::size_t r = 0; r < hashes.size(); ++r) {
        const bool added = comments[r].find("追加済") != std::string::npos;
        const bool there = std::find(inFile.begin(), inFile.end(), hashes[r]) != inFile.end();
        EXPECT_EQ(added, there) << fault.name << ": row " << r + 1 << " " << comments[r];
    }
}

std::string Nothing(const std::string&) { return {}; }

const Fault kFaults[] = {
    {"intact", kBefore, Nothing, false},
    {"without a final line break", "x.avi,,0,0," + kH2 + ",1", Nothing, false},
    {"missing", kBefore,
     [](const std::string& list) {
         fs::remove(list);
         return std::string();
     },
     true},
    {"read-only", kBefore,
     [](const std::string& list) {
         if (WritesReadOnlyFiles())
             return std::string("root (and Wine run by root) may write to a read-only file");
         chmod(list.c_str(), 0444);
         return std::string();
     },
     true},
    {"a directory", kBefore,
     [](const std::string& list) {
         fs::remove(list);
         fs::create_directory(list);
         return std::string();
     },
     true},
    // Winny rewrote its list after the window read it for the marks: the
    // new file is the one read and appended to.
    {"replaced between the read and the append", kBefore,
     [](const std::string& list) {
         fs::remove(list);
         WriteBytes(list, "y.avi,,0,0," + kH3 + ",1\r\n");
         return std::string();
     },
     false},
    {"on a full disk", kBefore, Nothing, true, 0},
    {"on a disk that fills up within the first line", kBefore, Nothing, true, 10},
    {"a device that never ends (/dev/zero)", kBefore,
     [](const std::string& list) {
#ifdef _WIN32
         (void)list;
         return std::string("Windows has no device files");
#else
         fs::remove(list);
         fs::create_symlink("/dev/zero", list);
         return std::string();
#endif
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Table, DownloadListFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
}  // namespace tavorin::testing
