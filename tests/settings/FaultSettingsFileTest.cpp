// Faults of Tavorin.INI, one row of the table each: the window starts with
// what it can read, says so when it cannot read the file, still works, and
// its save at close leaves the old file or the new one, never half of one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/sysmacros.h>
#endif

#include <QPushButton>
#include <filesystem>
#include <functional>
#include <optional>

#include "base/Cp932.h"
#include "base/ProfileFile.h"
#include "base/StringList.h"
#include "settings/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/ResultGrids.h"
#include "support/TempDir.h"

namespace tavorin::testing {

namespace {

namespace fs = std::filesystem;

struct IniFault {
    const char* name;
    // Writes the file (or whatever stands in its place) given the home and
    // the download list's path; returns a reason to skip the row.
    std::function<std::string(TempHome&, const std::string& list)> make;
    bool saysCannotRead;  // the start shows that the settings could not be read
    int gridWidth0;       // what the window took from the file (34: the default)
    // When set, the disk is full that many bytes into the save at close.
    std::optional<rlim_t> roomLeft = std::nullopt;
};

std::string Good(const std::string& list)
{
    return "[Main]\r\nDFileName=" + list + "\r\n\r\n[Window]\r\nGridWidth0=50\r\nResHeight=150\r\n";
}

class SettingsFileFault : public ::testing::TestWithParam<IniFault> {};

TEST_P(SettingsFileFault, StartsWithWhatItCanReadAndLosesNothing)
{
    const IniFault& fault = GetParam();
    FormFixture f;
    const std::string list = f.home.PrepareDownloadList("x.avi,,0,0," + kH2 + ",1\r\n");
    const std::string ini = f.home.Path("Tavorin.INI");
    fs::remove(ini);
#ifdef _WIN32
    if (fault.roomLeft) GTEST_SKIP() << kNoFileSizeLimit;
#endif
    const std::string skip = fault.make(f.home, list);
    if (!skip.empty()) GTEST_SKIP() << skip;
    const bool wasFile = fs::is_regular_file(ini);
    const fs::file_type kindBefore = fs::status(ini).type();
    const bool wasLink = fs::is_symlink(ini);
    const std::string before = wasFile ? ReadBytes(ini) : std::string();

    f.Start();
    WindowDriver form(f);
    const QStringList messages = f.dialogs.script.Messages();
    const bool said = !messages.isEmpty() && messages.front().contains(Q("設定を読み込めない"));
    EXPECT_EQ(said, fault.saysCannotRead) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.settings->gridWidth(0), fault.gridWidth0);
    EXPECT_LE(form.settings->warningWords.size(), 2047u);
    EXPECT_FALSE(
        base::IsSecondByteAt(form.settings->warningWords + " ", form.settings->warningWords.size()))
        << "a value cut inside a double-byte character";

    // The window works all the same.
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\n"));
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1}));

    f.dialogs.script.calls.clear();
    {
        std::optional<FileSizeLimit> full;
        if (fault.roomLeft) full.emplace(*fault.roomLeft);
        f.Close();
    }

    // A link stays a link, and a device or a FIFO stays what it was.
    EXPECT_EQ(fs::is_symlink(ini), wasLink) << fault.name;
    EXPECT_EQ(fs::status(ini).type(), kindBefore) << fault.name;
    if (!wasFile) {
        // Whatever stood there is still there; the save said it could not.
        EXPECT_TRUE(fs::exists(ini)) << fault.name;
        EXPECT_FALSE(f.dialogs.script.Messages().isEmpty()) << fault.name;
        return;
    }
    const std::string after = ReadBytes(ini);
    if (fault.roomLeft) {
        EXPECT_FALSE(f.dialogs.script.Messages().isEmpty()) << "a silent failure";
    }
    if (after == before) return;  // the old file, whole
    // Or the new one, whole: it reads back as the window left it, with every
    // line it does not own still in it.
    ASSERT_FALSE(fault.roomLeft) << "a failed save changed the file";
    const base::ProfileFile saved(ini);
    EXPECT_EQ(saved.ReadString("Main", "DFileName", "<absent>"), form.settings->downloadListPath);
    EXPECT_EQ(saved.ReadInteger("Window", "GridWidth0", -1), fault.gridWidth0);
    for (const std::string& line : base::SplitStringList(before)) {
        if (line.find('=') != std::string::npos || line.empty()) continue;
        EXPECT_NE(after.find(line), std::string::npos) << "lost: " << line.substr(0, 60);
    }
    for (const auto& entry : fs::directory_iterator(f.home.Dir()))
        EXPECT_EQ(entry.path().filename().string().find("Tavorin.INI."), std::string::npos)
            << "left behind: " << entry.path();
}

// Garbage: every byte value but the line ends, lone lead bytes and NULs.
std::string Garbage()
{
    std::string bytes;
    for (int i = 0; i < 4096; ++i) {
        const char c = static_cast<char>((i * 73 + 11) & 0xFF);
        if (c != '\r' && c != '\n') bytes += c;
    }
    return bytes;
}

const IniFault kIniFaults[] = {
    {"intact",
     [](TempHome& h, const std::string& list) {
         WriteBytes(h.Path("Tavorin.INI"), Good(list));
         return std::string();
     },
     false, 50},
    {"read-only",
     [](TempHome& h, const std::string& list) {
         if (RunningAsRoot()) return std::string("root may write to a read-only file");
         WriteBytes(h.Path("Tavorin.INI"), Good(list));
         chmod(h.Path("Tavorin.INI").c_str(), 0444);
         return std::string();
     },
     false, 50},
    {"a directory",
     [](TempHome& h, const std::string&) {
         fs::create_directory(h.Path("Tavorin.INI"));
         return std::string();
     },
     true, 34},
    {"truncated within a line",
     [](TempHome& h, const std::string& list) {
         const std::string good = Good(list);
         WriteBytes(h.Path("Tavorin.INI"), good.substr(0, good.find("ResHeight") + 4));
         return std::string();
     },
     false, 50},
    {"garbage around the keys",
     [](TempHome& h, const std::string& list) {
         WriteBytes(h.Path("Tavorin.INI"), Garbage() + "\r\n" + Good(list) + Garbage());
         return std::string();
     },
     false, 50},
    {"10 MB long",
     [](TempHome& h, const std::string& list) {
         std::string big;
         const std::string comment = "; " + std::string(98, 'x') + "\r\n";
         while (big.size() < 10u * 1024 * 1024) big += comment;
         WriteBytes(h.Path("Tavorin.INI"), big + Good(list) + "[Other]\r\n" + big);
         return std::string();
     },
     false, 50},
    {"a value of 3000 bytes",
     [](TempHome& h, const std::string& list) {
         std::string words;
         while (words.size() < 3000) words += Cp("捏造") + " " + Cp("ｳｲﾙｽ") + " ";
         WriteBytes(h.Path("Tavorin.INI"), Good(list) + "[Color]\r\nNetuZoWord=x" + words + "\r\n");
         return std::string();
     },
     false, 50},
    {"a FIFO",
     [](TempHome& h, const std::string&) {
#ifdef _WIN32
         (void)h;
         return std::string("Windows has no FIFOs");
#else
         mkfifo(h.Path("Tavorin.INI").c_str(), 0644);
         return std::string();
#endif
     },
     true, 34},
    {"a link to a FIFO elsewhere",
     [](TempHome& h, const std::string&) {
#ifdef _WIN32
         (void)h;
         return std::string("Windows has no FIFOs");
#else
         fs::create_directory(h.Path("elsewhere"));
         mkfifo(h.Path("elsewhere/myfifo").c_str(), 0644);
         fs::create_symlink(h.Path("elsewhere/myfifo"), h.Path("Tavorin.INI"));
         return std::string();
#endif
     },
     true, 34},
    {"a link to a device elsewhere",
     [](TempHome& h, const std::string&) {
#ifdef _WIN32
         (void)h;
         return std::string("Windows has no device files");
#else
         fs::create_directory(h.Path("elsewhere"));
         // A null device of our own, so that nothing of the system is at stake.
         if (mknod(h.Path("elsewhere/mynull").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
             return std::string("no permission to make a device");
         fs::create_symlink(h.Path("elsewhere/mynull"), h.Path("Tavorin.INI"));
         return std::string();
#endif
     },
     true, 34},
    {"a link to a regular file elsewhere",
     [](TempHome& h, const std::string& list) {
#ifdef _WIN32
         (void)h;
         (void)list;
         return std::string("Windows links need a privilege, and Wine makes none at all");
#else
         fs::create_directory(h.Path("elsewhere"));
         WriteBytes(h.Path("elsewhere/Tavorin.INI"), Good(list));
         fs::create_symlink(h.Path("elsewhere/Tavorin.INI"), h.Path("Tavorin.INI"));
         return std::string();
#endif
     },
     false, 50},
    {"a disk full during the save",
     [](TempHome& h, const std::string& list) {
         WriteBytes(h.Path("Tavorin.INI"), Good(list));
         return std::string();
     },
     false, 50, 20},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsFileFault, ::testing::ValuesIn(kIniFaults),
                         [](const ::testing::TestParamInfo<IniFault>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
}  // namespace tavorin::testing
