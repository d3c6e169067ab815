// The batch mode: the same scan as the window, from files, to a stream.
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "base/FileSystem.h"
#include "base/StringList.h"
#include "cli/Arguments.h"
#include "cli/BatchScan.h"
#include "memory/HashMemory.h"
#include "platform/AppDir.h"
#include "platform/Cp932Codec.h"
#include "support/BatchThread.h"
#include "support/FormFixture.h"

using tavorin::cli::RunBatchScan;
using tavorin::testing::FormFixture;
using tavorin::testing::TempHome;
using tavorin::testing::WriteBytes;

namespace {

const std::string& kHash = tavorin::testing::kBatchHash;
const std::string& kHeaderTail = tavorin::testing::kBatchHeaderTail;

struct ScanRun {
    int code;
    std::string out;
    std::string err;
};

ScanRun Scan(const TempHome& home, const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunBatchScan(home.Dir(), args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace

TEST(BatchScan, ExitCodesAndOutput)
{
    TempHome home;
    const std::string hit = home.Path("thread.txt");
    WriteBytes(hit, "12" + kHeaderTail + "\r\nx.avi 123 " + kHash + "\r\n");
    const std::string none = home.Path("empty.txt");
    WriteBytes(none, "no hash here\r\n");
    const std::string missing = home.Path("missing.txt");
    const std::string line = "012,,x.avi,,123," + kHash + ",thread.txt,1";

    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
        bool message;
    };
    const Case cases[] = {
        {{hit}, 0, line + "\r\n", false},
        {{"--utf8", hit}, 0, line + "\n", false},
        {{none}, 1, "", false},
        {{none, hit}, 0, line + "\r\n", false},
        {{missing}, 2, "", true},
        {{missing, hit}, 2, line + "\r\n", true},  // the others are still scanned
        {{}, 2, "", true},
        {{"--bogus", hit}, 2, "", true},
    };
    for (const Case& c : cases) {
        const ScanRun run = Scan(home, c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(run.code, c.code) << what;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(!run.err.empty(), c.message) << what << ": " << run.err;
    }
    EXPECT_NE(Scan(home, {missing}).err.find("missing.txt"), std::string::npos);
}

TEST(BatchScan, Utf8OutputConvertsTheText)
{
    TempHome home;
    // 作品.avi in CP932
    WriteBytes(home.Path("t.txt"), "\x8d\xec\x95\x69.avi 5 " + kHash + "\r\n");
    const ScanRun run = Scan(home, {"--utf8", home.Path("t.txt")});
    EXPECT_EQ(run.out, "000,," + std::string("作品") + ".avi,,5," + kHash + ",t.txt,1\n");
}

// The batch mode converts without Qt: its UTF-8 and its capture names must
// be the window's codec's, broken bytes and characters CP932 lacks included.
TEST(BatchScan, ConvertsAsTheWindowsCodec)
{
    TempHome home;
    struct Case {
        std::string fileName;  // UTF-8
        std::string name;      // field 2 of the line, CP932
    };
    const Case cases[] = {
        {"plain.txt", "x.avi"},
        {"作品.txt", "\x8d\xec\x95\x69.avi"},           // 作品
        {"€ü😀〜.txt", "\xb1\xb2\x85\x40\x81\x60.avi"},  // half-width kana, unmapped, U+FF5E
        {"a\xff\xc3"
         "b.txt",
         "\x80\xa0\xfd\xfe\xff\x82 .avi"},      // stray bytes, a lead without trail
        {"x.txt", "\x81\x40\x87\x40\x81.avi"},  // ideographic space, ①, cut lead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
#ifdef _WIN32
        // Names are UTF-16 there: bytes that are no UTF-8 name no file.
        if (c.fileName.find('\xff') != std::string::npos) continue;
#endif
        const std::string path = home.Path(c.fileName);
        WriteBytes(path, c.name + " 5 " + kHash + "\r\n");
        const ScanRun cp932 = Scan(home, {path});
        const ScanRun utf8 = Scan(home, {"--utf8", path});
        ASSERT_EQ(cp932.code, 0) << cp932.err;
        const std::vector<std::string> lines = tavorin::base::SplitStringList(cp932.out);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("," + tavorin::platform::Cp932FromNativePath(c.fileName) + ",1"),
                  std::string::npos);
        EXPECT_EQ(utf8.out, tavorin::platform::FromCp932(lines[0]).toStdString() + "\n");
    }
}

// The scan chooses the program's directory as the window does, without Qt.
TEST(BatchScan, ChoosesTheWindowsDirectory)
{
    TempHome home;
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(home.Dir());
    const std::vector<std::vector<std::string>> cases = {
        {"tavorin", "scan", "x"},
        {"tavorin", "--home", home.Path("a/b/../c/")},
        {"tavorin", "--home", home.Path("作品")},
        {"tavorin", "--home=rel//d/.", "scan"},
        {"tavorin", "--home", "one", "--home", "two"},
        {"tavorin", "scan", "--home", "late"},
    };
    for (const std::vector<std::string>& args : cases) {
        QStringList raw;
        for (const std::string& a : args) raw << QString::fromStdString(a);
        EXPECT_EQ(tavorin::cli::BatchAppDir(args), tavorin::platform::ResolveAppDir(raw))
            << args.back();
    }
    EXPECT_THROW(tavorin::cli::BatchAppDir({"tavorin", "--home"}), std::exception);
    EXPECT_THROW(tavorin::cli::BatchAppDir({"tavorin", "--home="}), std::exception);
    std::filesystem::current_path(cwd);
}

// A big file is scanned while its form is still being told; a UTF-8 text
// must come out as its conversion, with nothing of the scan as Shift_JIS.
TEST(BatchScan, ABigFileInAnotherFormGivesItsConvertedLines)
{
    TempHome home;
    std::string utf8;
    for (int post = 1; utf8.size() < (3u << 20); ++post) {
        utf8 += std::to_string(post) + " 名前：名無し 投稿日：2005/01/01 ID:abc\n";
        utf8 += "[アニメ] 第" + std::to_string(post) + "話.avi 123 " + kHash + "\n\n";
    }
    tavorin::base::CreateDirectories(home.Path("u"));
    tavorin::base::CreateDirectories(home.Path("s"));
    WriteBytes(home.Path("u/t.txt"), utf8);
    WriteBytes(home.Path("s/t.txt"), tavorin::platform::Cp932FromUtf8(utf8));
    for (const char* form : {"", "--utf8"}) {
        std::vector<std::string> options;
        if (*form) options.push_back(form);
        options.push_back(home.Path("u/t.txt"));
        const ScanRun converted = Scan(home, options);
        options.back() = home.Path("s/t.txt");
        const ScanRun plain = Scan(home, options);
        EXPECT_EQ(converted.code, 0) << converted.err;
        EXPECT_GT(plain.out.size(), 1u << 20);
        EXPECT_TRUE(converted.out == plain.out) << form;
    }
}

// A reader of a pipe on standard output that takes small pieces and pauses
// must get every byte as a file gets them, also with more output than the
// pipe holds.
TEST(BatchScan, APipeOnStandardOutputGetsTheSameBytes)
{
    TempHome home;
    std::vector<std::string> args;
    for (int i = 0; i < 40; ++i) {
        std::string text;
        const int posts = i == 7 ? 40000 : 200 + i;  // one file over a megabyte
        for (int p = 1; p <= posts; ++p) {
            text += std::to_string(p) + kHeaderTail + "\r\n";
            text += "f" + std::to_string(i) + "_" + std::to_string(p) + ".avi 9 " + kHash + "\r\n";
        }
        args.push_back(home.Path("t" + std::to_string(i) + ".txt"));
        WriteBytes(args.back(), text);
    }
    const ScanRun expected = Scan(home, args);
    ASSERT_GT(expected.out.size(), 2u << 20);

    int fds[2];
#ifdef _WIN32
    ASSERT_EQ(::_pipe(fds, 65536, _O_BINARY), 0);
#else
    ASSERT_EQ(::pipe(fds), 0);
#endif
    std::cout.flush();
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    std::string got;
    std::thread reader([&] {
        char buf[70000];
        std::size_t step = 1;
        for (ssize_t n; (n = ::read(fds[0], buf, step)) > 0;) {
            got.append(buf, static_cast<std::size_t>(n));
            step = step * 7 % sizeof buf + 1;
            if (got.size() % 13 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::ostringstream err;
    const int code = RunBatchScan(home.Dir(), args, std::cout, err);
    std::cout.flush();
    ::dup2(saved, STDOUT_FILENO);  // the last writer of the pipe closes: the reader ends
    ::close(saved);
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_EQ(got.size(), expected.out.size());
    EXPECT_TRUE(got == expected.out);
}

TEST(BatchScan, HeaderRuleComesFromTheSettings)
{
    TempHome home;
    WriteBytes(home.Path("t.txt"), "7 head\r\n9 other\r\nx.avi 1 " + kHash + "\r\n");
    EXPECT_EQ(Scan(home, {home.Path("t.txt")}).out.substr(0, 3), "000");
    WriteBytes(home.Path("Tavorin.INI"), "[Main]\r\nResName=head\r\n");
    EXPECT_EQ(Scan(home, {home.Path("t.txt")}).out.substr(0, 3), "007");
    EXPECT_EQ(tavorin::testing::ReadBytes(home.Path("Tavorin.INI")), "[Main]\r\nResName=head\r\n")
        << "the batch mode only reads the settings";
}

TEST(BatchScan, GivesTheWindowsLinesForTheSameCapture)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    tavorin::app::MainWindow& form = f.Start();
    const QString thread = tavorin::platform::FromCp932(
        "3" + kHeaderTail + "\r\n" + "a.avi 700 abcdefghij\r\n" + kHash + "\r\n" + "4" +
        kHeaderTail + "\r\n" + "b.rar 9 " + kHash + "01234567\r\n" + "c.zip 1,234 " + kHash);
    f.Search(thread);
    ASSERT_EQ(form.resultLines.size(), 3u);
    const std::string capture = form.resultLines[0].substr(form.resultLines[0].size() - 20, 18);

    const ScanRun run = Scan(f.home, {form.tempDir() + capture});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(tavorin::base::SplitStringList(run.out), form.resultLines);
}

TEST(BatchScan, ManyFilesPrintInArgumentOrder)
{
    // Small files are scanned side by side and a big one in chunks; the
    // output must still be each file's lines in the order given, with the
    // failures reported in that order too. More small files than may be in
    // flight at once (eight for each of at most sixteen workers), so that
    // the later ones wait for the earlier ones to be printed.
    TempHome home;
    std::vector<std::string> args;
    std::string expectedOut;
    std::string expectedErr;
    for (int i = 0; i < 140; ++i) {
        const std::string path = home.Path("t" + std::to_string(i) + ".txt");
        if (i == 17 || i == 41) {
            args.push_back(path);  // missing
            const ScanRun alone = Scan(home, {path});
            expectedErr += alone.err;
            continue;
        }
        std::string text;
        const int posts = i == 30 ? 20000 : 1 + i % 7;  // file 30 is over a megabyte
        for (int p = 1; p <= posts; ++p) {
            text += std::to_string(p) + kHeaderTail + "\r\n";
            text += "f" + std::to_string(i) + "_" + std::to_string(p) + ".avi\r\n" + kHash + "\r\n";
        }
        WriteBytes(path, text);
        args.push_back(path);
        expectedOut += Scan(home, {path}).out;
    }
    ASSERT_GT(expectedOut.size(), 1u << 20);
    const ScanRun all = Scan(home, args);
    EXPECT_EQ(all.code, 2);
    EXPECT_EQ(all.out, expectedOut);
    EXPECT_EQ(all.err, expectedErr);
}

TEST(BatchScan, ManyFilesOfEveryFormGiveWhatEachGivesAlone)
{
    // Side by side each file is read once for its form and its scan: every
    // form, the end-of-file byte, an empty file and a folder among them must
    // still give their lines and messages as when scanned alone.
    TempHome home;
    const std::string data = TAVORIN_TEST_DATA "/import/";
    std::vector<std::string> sources;
    for (const char* name :
         {"thread-copied.txt", "thread-sjis-lf.txt", "thread-utf8.txt", "thread-utf8-bom.txt",
          "thread-utf16le.txt", "thread-dtdd.html", "thread-posts.html", "thread.dat"})
        sources.push_back(tavorin::testing::ReadBytes(data + name));
    const std::string post = "1" + kHeaderTail + "\r\na.avi 1 " + kHash + "\r\n";
    sources.push_back(post + "\x1A" + post);  // only the lines before 0x1A count
    sources.push_back("");
    sources.push_back("\xFF\xFE\x00");  // an odd UTF-16 text: the import refuses it
    for (const std::string options : {"", "--utf8", "--warnings"}) {
        std::vector<std::string> args;
        if (!options.empty()) args.push_back(options);
        const std::size_t first = args.size();
        std::string expectedOut;
        std::string expectedErr;
        for (std::size_t i = 0; i < 3 * sources.size(); ++i) {
            const std::string path = home.Path("f" + std::to_string(i) + ".txt");
            WriteBytes(path, sources[i % sources.size()]);
            args.push_back(path);
        }
        tavorin::base::CreateDirectories(home.Path("folder"));
        args.insert(args.begin() + static_cast<std::ptrdiff_t>(first) + 5, home.Path("folder"));
        for (std::size_t i = first; i < args.size(); ++i) {
            std::vector<std::string> alone(args.begin(), args.begin() + first);
            alone.push_back(args[i]);
            const ScanRun one = Scan(home, alone);
            expectedOut += one.out;
            expectedErr += one.err;
        }
        const ScanRun all = Scan(home, args);
        EXPECT_EQ(all.code, 2) << options;
        EXPECT_EQ(all.out, expectedOut) << options;
        EXPECT_EQ(all.err, expectedErr) << options;
        EXPECT_NE(all.out.find("a.avi"), std::string::npos) << options;
    }
}

TEST(BatchScan, WarningsAddTheSummaryAsTheLastField)
{
    // Post 3 holds two hashes; post 5 answers it with a warning word, post 4
    // answers it harmlessly; post 6 holds a hash nobody answers.
    TempHome home;
    const std::string virus = "\x83\x45\x83\x43\x83\x8b\x83\x58";  // ウイルス
    const std::string thread = "3" + kHeaderTail + "\r\n" + "a.avi 700 " + kHash + "\r\n" +
                               "b.avi 800 " + kHash.substr(0, 31) + "0\r\n" + "4" + kHeaderTail +
                               "\r\n>>3 thanks\r\n" + "5" + kHeaderTail + "\r\n>>3 " + virus +
                               "\r\n" + "6" + kHeaderTail + "\r\n" + "c.avi 900 " +
                               kHash.substr(0, 31) + "1\r\n";
    WriteBytes(home.Path("t.txt"), thread);
    const ScanRun plain = Scan(home, {home.Path("t.txt")});
    const std::vector<std::string> lines = tavorin::base::SplitStringList(plain.out);
    ASSERT_EQ(lines.size(), 3u);

    const ScanRun sjis = Scan(home, {"--warnings", home.Path("t.txt")});
    EXPECT_EQ(sjis.code, 0);
    EXPECT_EQ(sjis.out, lines[0] + ",\x81\xa6" + virus + "\r\n" + lines[1] + ",\x81\xa6" + virus +
                            "\r\n" + lines[2] + ",\r\n");

    // Whatever the window's switch says, and in UTF-8 with the warning sign.
    WriteBytes(home.Path("Tavorin.INI"), "[Extension]\r\nWarnSummary=0\r\n");
    const ScanRun utf8 = Scan(home, {"--utf8", "--warnings", home.Path("t.txt")});
    const ScanRun utf8Plain = Scan(home, {"--utf8", home.Path("t.txt")});
    const std::vector<std::string> utf8Lines = tavorin::base::SplitStringList(utf8Plain.out);
    ASSERT_EQ(utf8Lines.size(), 3u);
    EXPECT_EQ(utf8.out,
              utf8Lines[0] + ",⚠ウイルス\n" + utf8Lines[1] + ",⚠ウイルス\n" + utf8Lines[2] + ",\n");

    // The words are the window's.
    WriteBytes(home.Path("Tavorin.INI"), "[Color]\r\nNetuZoWord=thanks\r\n");
    const ScanRun own = Scan(home, {"--warnings", home.Path("t.txt")});
    EXPECT_EQ(own.out, lines[0] + ",\x81\xa6thanks\r\n" + lines[1] + ",\x81\xa6thanks\r\n" +
                           lines[2] + ",\r\n");
}

TEST(BatchScan, WarningsKeepTheOrderOfManyFiles)
{
    // Files scanned side by side and one big one in chunks: each line still
    // comes with its own file's summary, files in the order given.
    TempHome home;
    std::vector<std::string> args{"--warnings"};
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        const std::string path = home.Path("w" + std::to_string(i) + ".txt");
        const int posts = i == 5 ? 30000 : 2 + i;
        std::string text;
        char hash[40];
        for (int p = 1; p <= posts; ++p) {
            std::snprintf(hash, sizeof hash, "%s%05d", kHash.substr(0, 27).c_str(), p);
            text += std::to_string(p) + kHeaderTail + "\r\n";
            text += "f" + std::to_string(i) + "_" + std::to_string(p) + ".avi 1 " + hash + "\r\n";
        }
        // The last post calls the first hash fake in file i only when i is odd.
        text += std::to_string(posts + 1) + kHeaderTail + "\r\n" + kHash.substr(0, 27) + "00001 " +
                (i % 2 ? "\x8b\x55" : "ok") + "\r\n";  // 偽
        WriteBytes(path, text);
        args.push_back(path);
        const std::string one = Scan(home, {"--warnings", path}).out;
        expected += one;
        EXPECT_EQ(one.find("\x81\xa6\x8b\x55") != std::string::npos, i % 2 == 1) << i;
    }
    const ScanRun all = Scan(home, args);
    EXPECT_EQ(all.code, 0);
    EXPECT_EQ(all.out, expected);
}

TEST(BatchScan, RemembersOnlyWhenAskedAndTheSwitchIsOn)
{
    TempHome home;
    const std::string thread = home.Path("thread.txt");
    WriteBytes(thread, "12" + kHeaderTail + "\r\nx.avi 123 " + kHash + "\r\n");
    const std::string line = "012,,x.avi,,123," + kHash + ",thread.txt,1\r\n";
    const std::string db = home.Path("Tavorin.db");
    auto remembered = [&] {
        auto memory = tavorin::memory::HashMemory::Open(home.Dir());
        tavorin::memory::HistoryQuery q = memory->Search(kHash);
        return q.Next(10).size();
    };

    // Without --remember, or with the switch off, the database is never made.
    ScanRun run = Scan(home, {thread});
    EXPECT_EQ(run.out, line);
    EXPECT_EQ(run.err, "");
    run = Scan(home, {"--remember", thread});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, line);
    EXPECT_NE(run.err.find("記録しません"), std::string::npos) << run.err;
    EXPECT_FALSE(tavorin::base::FileExists(db));

    WriteBytes(home.Path("Tavorin.INI"), "[Extension]\r\nHashMemory=1\r\n");
    run = Scan(home, {thread});
    EXPECT_FALSE(tavorin::base::FileExists(db));
    run = Scan(home, {"--remember", thread});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, line);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(remembered(), 1u);

    // A database it cannot use: said, and the scan still prints its lines.
    tavorin::base::DeleteFileNoThrow(db);
    tavorin::base::DeleteFileNoThrow(db + "-wal");
    tavorin::base::DeleteFileNoThrow(db + "-shm");
    tavorin::base::CreateDirectories(db);
    run = Scan(home, {"--remember", thread});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, line);
    EXPECT_NE(run.err.find("記録せずに"), std::string::npos) << run.err;
}
