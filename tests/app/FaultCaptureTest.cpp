// Faults of the capture and its input, one row each: what the user sees, and
// that the results already on screen and the files on disk stay whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "app/HomeLock.h"
#include "app/VersionDialog.h"
#include "base/FileSystem.h"
#include "cli/BatchScan.h"
#include "platform/Clipboard.h"
#include "platform/RichPane.h"
#include "support/ResultGrids.h"

namespace tavorin::testing {

namespace {

namespace fs = std::filesystem;

class CaptureFault : public WindowTest {
protected:
    WindowDriver& Start()
    {
        f.home.PrepareDownloadList();
        f.Start();
        f.dialogs.script.calls.clear();
        return form;
    }
    std::vector<fs::path> Captures()
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(f.home.Path("TEMP"))) files.push_back(e.path());
        return files;
    }
    QStringList Messages() const { return f.dialogs.script.Messages(); }
};

TEST_F(CaptureFault, TempThatCannotBeCreatedIsNamedAndTheResultsStay)
{
    WriteBytes(f.home.Path("TEMP"), "a file where the directory belongs");
    Start();
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\n"));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().front().contains(Q(f.home.Path("TEMP"))))
        << Messages().front().toStdString();
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{""}));
    EXPECT_EQ(ReadBytes(f.home.Path("TEMP")), "a file where the directory belongs");
    EXPECT_TRUE(form.searchButton()->isEnabled());
}

TEST_F(CaptureFault, CaptureDeletedBeforeItsPostsAreShownIsNamed)
{
    Start();
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\nb.avi 2 " + kH2 + "\n"));
    ASSERT_EQ(Captures().size(), 1u);
    const std::string capture = Captures().front().string();
    fs::remove(capture);
    form.winnyGrid()->SetRow(1);  // the click shows the row's posts
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_NE(Slashed(Messages().front().toStdString()).find(Slashed(capture)), std::string::npos)
        << Messages().front().toStdString();
    EXPECT_EQ(form.postPane()->Text(), "");
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1, kH2}));
}

TEST_F(CaptureFault, CaptureOf50MegabytesIsScannedWhole)
{
    Start();
    std::string text;
    text.reserve(51u * 1024 * 1024);
    const std::string filler = Cp("ｱｲｳｴｵ") + " filler text of a long thread, 1,234 words\n";
    int hits = 0;
    while (text.size() < 50u * 1024 * 1024) {
        text += Header(hits + 1);
        for (int i = 0; i < 5000; ++i) text += filler;
        text += "f" + std::to_string(hits) + ".avi 100 " + kH1.substr(0, 24) + "0000000" +
                std::to_string(hits % 10) + "\n";
        ++hits;
    }
    f.Search(platform::FromCp932(text));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    const Strings names = Column(form.winnyGrid(), 2);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(hits));
    EXPECT_EQ(names.back(), "f" + std::to_string(hits - 1) + ".avi");
    ASSERT_EQ(Captures().size(), 1u);
    EXPECT_GE(fs::file_size(Captures().front()), text.size());
}

// A line of 10 MB in a post without a hash, and as a file name of its own.
TEST_F(CaptureFault, SingleLineOf10MegabytesDoesNotHideTheHitsAroundIt)
{
    Start();
    const std::string huge(10u * 1024 * 1024, 'x');
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\n" + Header(2) + huge + "\n" + huge + ".avi\n" +
               Header(3) + "c.avi 3 " + kH3 + "\n"));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1, kH3}));
    EXPECT_EQ(Column(form.winnyGrid(), 0), (Strings{"001", "003"}));
    ASSERT_EQ(Captures().size(), 1u);
    EXPECT_GT(fs::file_size(Captures().front()), 2 * huge.size());
}

// The same line inside the post of a hit: the viewer shows it cut, at once.
TEST_F(CaptureFault, SingleLineOf10MegabytesInAShownPostIsShownCut)
{
    Start();
    const std::string huge(10u * 1024 * 1024, 'x');
    f.Search(Q(Header(1) + huge + "\n" + "a.avi 1 " + kH1 + "\n"));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1}));
    const std::string& shown = form.postPane()->Text();
    EXPECT_LT(shown.size(), 1024u * 1024);
    EXPECT_NE(shown.find("\x81\x63\r\na.avi 1 "), std::string::npos);
}

// A capture cannot carry invalid Shift_JIS from the clipboard (the codec
// writes whole characters), but a capture file can hold any bytes: a lone
// lead byte at the end of a line, and 0x1A, which ends the file as text.
TEST_F(CaptureFault, InvalidShiftJisInACaptureShowsWhatComesBeforeTheEnd)
{
    Start();
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\n" + Header(2) + "b.avi 2 " + kH2 + "\n"));
    const std::string capture = Captures().front().string();
    WriteBytes(capture, Header(1) + "a.avi 1 " + kH1 + "\x82\r\n" + "tail\x81\r\n" + "\x1a" +
                            Header(2) + "b.avi 2 " + kH2 + "\r\n");
    form.winnyGrid()->SetRow(1);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    const std::string shown = form.postPane()->Text();
    EXPECT_NE(shown.find("tail"), std::string::npos);
    EXPECT_EQ(shown.find("b.avi"), std::string::npos) << "read past the 0x1A";
    form.winnyGrid()->SetRow(2);  // its post lies behind the end: nothing to show
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1, kH2}));
}

TEST_F(CaptureFault, EndOfFileByteInTheClipboardEndsTheScanNotTheCapture)
{
    Start();
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\n\x1a\nb.avi 2 " + kH2 + "\n"));
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1}));
    ASSERT_EQ(Captures().size(), 1u);
    EXPECT_NE(ReadBytes(Captures().front().string()).find("b.avi"), std::string::npos);
}

TEST_F(CaptureFault, ClipboardOfBinaryIsTakenWithoutHarm)
{
    Start();
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\n"));
    QString binary;
    for (char16_t c = 1; c < 0xFFFF; c += 7) binary += QChar(c);  // lone surrogates too
    binary += QChar(u'\0') + Q("after.avi 1 " + kH2);             // NUL ends the text
    f.Search(binary);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1}));
    // No hash, so the binary capture went again; the first stays.
    EXPECT_EQ(Captures().size(), 1u);
}

// Every file under the home with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().string()] = ReadBytes(e.path().string());
    return files;
}

TEST_F(CaptureFault, SecondCopyOnTheSameHomeIsRefusedAndTouchesNoFile)
{
    Start();
    f.Search(Q(Header(1) + "a.avi 1 " + kH1 + "\n"));
    ASSERT_EQ(Captures().size(), 1u);
    const auto before = FilesUnder(f.home.Dir());

    const std::unique_ptr<app::MainWindow> second = app::OpenMainWindow(f.home.Dir());
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().front().contains(Q("既に起動"))) << Messages().front().toStdString();
    EXPECT_EQ(FilesUnder(f.home.Dir()), before);
    // The first copy's capture is still there for its posts.
    form.winnyGrid()->SetRow(1);
    EXPECT_NE(form.postPane()->Text().find("a.avi"), std::string::npos);
}

TEST_F(CaptureFault, LockOfACopyThatIsGoneIsTakenOver)
{
#ifdef _WIN32
    GTEST_SKIP() << "a process that is gone is made by fork, which Windows lacks; "
                    "Wine cannot judge locking either";
#else
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    WriteBytes(
        f.home.Path(app::kHomeLockName),
        std::to_string(gone) + "\ntavorin\n" + QSysInfo::machineHostName().toStdString() + "\n");
    f.home.PrepareDownloadList();
    const std::unique_ptr<app::MainWindow> window = app::OpenMainWindow(f.home.Dir());
    ASSERT_NE(window, nullptr) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window->holdsHomeLock());
    WindowDriver(*window).updating() = true;
#endif
}

// A kill during a save leaves the sibling that was to be renamed; the next
// start, owning the home, removes exactly those and nothing that only looks
// like one.
TEST_F(CaptureFault, HalfWrittenFilesOfAKilledRunGoAtTheNextStart)
{
    const std::string home = f.home.Dir();
    fs::create_directories(home + "TEMP/sub");
    fs::create_directories(home + "File/set");
    WriteBytes(home + "File/set/List.TXT", "001,,a.avi,,1," + kH1 + ",C.TXT,1\r\n");
    const std::vector<std::string> ours = {
        ".Tavorin.INI.tmp-31337-0-0", ".Toami1.TXT.tmp-31337-1-2",
        "TEMP/.20240101120000.TXT.tmp-7-3-0", "TEMP/sub/.x.TXT.tmp-7-4-0",
        "File/set/.List.TXT.tmp-99-0-1"};
    const std::vector<std::string> notOurs = {".Tavorin.INI.tmp-abc",  ".mine.tmp-1-2",
                                              "Tavorin.INI.tmp-1-2-3", ".tmp-1-2-3",
                                              "File/set/.keep",        "notes.tmp-1-2-3"};
    for (const auto& name : ours) WriteBytes(home + name, "half");
    for (const auto& name : notOurs) WriteBytes(home + name, "kept");
    Start();
    for (const auto& name : ours) EXPECT_FALSE(fs::exists(home + name)) << name;
    for (const auto& name : notOurs) EXPECT_EQ(ReadBytes(home + name), "kept") << name;
    EXPECT_TRUE(fs::exists(home + "File/set/List.TXT"));
}

// History files hold whatever bytes they were given (by hand, by another
// program, by an older copy): the items the user leaves alone go back byte
// for byte, and only what was typed in the window is converted.
TEST_F(CaptureFault, HistoriesOfInvalidShiftJisComeBackByteForByte)
{
    // About 1 MB of mixed bytes, lines ended by CR LF.
    std::string mixed;
    std::uint32_t seed = 12345;
    while (mixed.size() < (1u << 20)) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t length = (seed >> 16) % 200;
        for (std::size_t i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            const char c = static_cast<char>(seed >> 24);
            if (c != '\r' && c != '\n') mixed += c;
        }
        mixed += "\r\n";
    }
    const std::string home = f.home.Dir();
    WriteBytes(home + "Toami1.TXT", mixed);
    WriteBytes(home + "Toami2.TXT", "\x81\r\n\xfd\xfe\xff\r\n\x80\xa0ok\r\n");
    WriteBytes(home + "Search.TXT", "\x82\xa0\x82\r\n");
    Start();
    form.filter(Q("新しい語"));
    f.Close();
    EXPECT_TRUE(ReadBytes(home + "Toami1.TXT") == mixed) << "Toami1.TXT changed";
    EXPECT_EQ(ReadBytes(home + "Toami2.TXT"), "\x81\r\n\xfd\xfe\xff\r\n\x80\xa0ok\r\n");
    EXPECT_EQ(ReadBytes(home + "Search.TXT"), Cp("新しい語") + "\r\n\x82\xa0\x82\r\n");
}

// How the memo of the version dialog lays out each of its lines, measured with
// its own font against its own viewport, as the dialog is shown.
struct MemoLine {
    QString text;
    int width = 0;  // of the text in the memo's font
    int rows = 0;   // rows the memo wraps it into
};

struct MemoLook {
    QString family;
    int room = 0;  // the viewport's width left for text
    std::vector<MemoLine> lines;
};

MemoLook ShowVersionMemo(FormFixture& f)
{
    MemoLook look;
    f.dialogs.script.modalActions.push_back([&look](QDialog& d) {
        auto& dialog = static_cast<app::VersionDialog&>(d);
        dialog.show();
        QCoreApplication::processEvents();
        QPlainTextEdit* memo = dialog.versionMemo;
        const QFontMetrics metrics(memo->font());
        look.family = QFontInfo(memo->font()).family();
        look.room = memo->viewport()->width() -
                    2 * static_cast<int>(std::ceil(memo->document()->documentMargin()));
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
            look.lines.push_back({b.text(), metrics.horizontalAdvance(b.text()),
                                  b.layout() ? b.layout()->lineCount() : 0});
        }
        dialog.reject();
    });
    WindowDriver(f).trigger("actVersion");
    return look;
}

TEST_F(CaptureFault, VersionPictureFitsTheMemoAndVerTxtStillWraps)
{
    Start();
    const MemoLook picture = ShowVersionMemo(f);
    ASSERT_EQ(picture.lines.size(), 9u);
    for (const MemoLine& line : picture.lines) {
        EXPECT_LE(line.width, picture.room)
            << line.text.toStdString() << " in " << picture.family.toStdString();
        EXPECT_LE(line.rows, 1) << line.text.toStdString() << " wrapped";
    }

    // A Ver.TXT of long lines wraps, as the memo always did.
    std::string longLine;
    while (longLine.size() < 400) longLine += Cp("長い行の説明です。");
    WriteBytes(f.home.Path("Ver.TXT"), longLine + "\r\n");
    const MemoLook verTxt = ShowVersionMemo(f);
    ASSERT_FALSE(verTxt.lines.empty());
    EXPECT_GT(verTxt.lines.front().rows, 1);
}

struct BatchRun {
    int code;
    std::string out;
    std::string err;
};

BatchRun Batch(const TempHome& home, const std::vector<std::string>& files)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::RunBatchScan(home.Dir(), files, out, err);
    return {code, out.str(), err.str()};
}

// What the batch scan is given in place of a thread file: refused at once by
// name, and the good file after it still scanned.
TEST(BatchScanFault, WhatIsNotARegularFileIsRefusedAndTheOthersScanned)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has neither FIFOs nor /dev/zero";
#else
    TempHome home;
    const std::string good = home.Path("good.txt");
    WriteBytes(good, "a.avi 1 " + kH1 + "\r\n");
    const std::string fifo = home.Path("fifo.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& bad : {std::string("/dev/zero"), fifo}) {
        const BatchRun run = Batch(home, {bad, good});
        EXPECT_EQ(run.code, cli::kBatchFailed) << bad;
        EXPECT_EQ(run.out, "000,,a.avi,,1," + kH1 + ",good.txt,1\r\n") << bad;
        EXPECT_NE(run.err.find(bad), std::string::npos) << run.err;
    }
#endif
}

// Settings that cannot be read do not stop the batch scan: it says so and
// scans with the default post header rule, as the window starts with defaults.
TEST(BatchScanFault, UnreadableSettingsScanWithTheDefaultRule)
{
    TempHome home;
    const std::string thread = home.Path("t.txt");
    WriteBytes(thread,
               "7" + Cp(" 名前：x 投稿日：2005/01/01 ID:abc") + "\r\nx.avi 1 " + kH1 + "\r\n");
    const std::string ini = home.Path("Tavorin.INI");
    const std::function<void()> makes[] = {
        [&] { fs::create_directory(ini); },
#ifndef _WIN32  // no FIFOs, no devices
        [&] { mkfifo(ini.c_str(), 0644); },
        [&] { fs::create_symlink("/dev/zero", ini); },
#endif
    };
    for (const auto& make : makes) {
        fs::remove_all(ini);
        make();
        const BatchRun run = Batch(home, {thread});
        EXPECT_EQ(run.code, cli::kBatchHit) << run.err;
        EXPECT_EQ(run.out, "007,,x.avi,,1," + kH1 + ",t.txt,1\r\n");
        EXPECT_NE(run.err.find("Tavorin.INI"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace tavorin::testing
