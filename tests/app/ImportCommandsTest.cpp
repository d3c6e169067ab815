// Thread files into the real window by the open dialog and by drops, the
// clipboard watch, and tavorin scan over the same forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <sstream>

#include "app/ImportCommands.h"
#include "base/FileSystem.h"
#include "cli/BatchScan.h"
#include "platform/Clipboard.h"
#include "platform/RichPane.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "support/ResultGrids.h"
#include "text/ResultColumns.h"

namespace tavorin::testing {

using ClipboardWatchStart = WindowTest;
using ImportDrop = WindowTest;
using ImportForms = WindowTest;
using ImportMenu = WindowTest;

namespace {

// The macro has to be a string literal, since the path is joined from adjacent literals at compile
// time. The closing slash lets fixture names be appended directly.
const std::string kDir = TAVORIN_TEST_DATA "/import/";
// Columns count from 0. The tests read the post number from column 0 as three digits and the hash
// from this one.
constexpr int kHashCol = 5;

// What the window shows of a thread: the cells of both grids, and for each
// Winny row the posts and answers its click shows.
struct WindowLook {
    // winny[i] and posts[i] belong to the same grid row, i + 1, because Rows and Look both start
    // at row 1. In each pair of posts the first string is the post text and the second its
    // answers.
    std::vector<Strings> winny;
    std::vector<Strings> share;
    std::vector<std::pair<std::string, std::string>> posts;
};

// Reads the cells as UTF-8, leaving out row 0. A grid with no results still gives one row of blank
// cells, so a size of 1 does not tell "empty" from "one result"; a test that needs the difference
// must look at a cell too, as ItemsUnderFileAndCancelDoesNothing does with the hash.
std::vector<Strings> Rows(const StringGrid* grid)
{
    std::vector<Strings> rows;
    for (int r = 1; r < grid->RowCount(); ++r) {
        Strings cells;
        // The shown columns; the capture's own name differs by the clock.
        for (int c = 0; c < std::min(grid->ColCount(), text::kSetColumns); ++c)
            cells.push_back(platform::FromCp932(grid->Cell(c, r)).toStdString());
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Takes both grids first, then walks the Winny rows and collects what the panes show for each. It
// moves the selection and leaves the last row selected, so a test that checks the selection must
// do so before calling it.
WindowLook Look(WindowDriver& form)
{
    WindowLook look{Rows(form.winnyGrid()), Rows(form.shareGrid()), {}};
    for (int r = 1; r < form.winnyGrid()->RowCount(); ++r) {
        // The row has to be set before showPosts, which is given the grid and no row number; the
        // panes are read after that, while they still belong to row r.
        form.winnyGrid()->SetRow(r);
        form.window().showPosts(form.winnyGrid());
        look.posts.emplace_back(form.postText(), form.answerText());
    }
    return look;
}

// Names of the files in the home's TEMP folder, in whatever order the directory listing gives
// them. Tests therefore compare the count or the form of the names, not their sequence.
Strings Captures(const FormFixture& f)
{
    Strings names;
    for (const base::DirEntry& e : base::ListDirectory(f.home.Path("TEMP")))
        if (!e.isDirectory) names.push_back(e.name);
    return names;
}

bool Has(const Strings& cells, const std::string& hash)
{
    return std::find(cells.begin(), cells.end(), hash) != cells.end();
}

// A drop of local files as a file manager sends it (the addresses and their
// text): enter, then drop; the work runs once the event loop comes round.
bool Drop(QWidget& target, const QStringList& paths)
{
    // Both events keep a pointer to this object, so it must outlive the two sendEvent calls. It
    // carries the paths twice, as URLs and as text, which gives a target that accepts plain text
    // something it could wrongly insert.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    data.setText(paths.join(QLatin1Char('\n')));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    QCoreApplication::processEvents();
    // Tells whether the target accepted the events, not whether a file was imported. A drop made
    // while the imports are busy is accepted as well and then answered with a message, so callers
    // check the grid or the messages separately.
    return enter.isAccepted() && drop.isAccepted();
}

// Sends the activation straight to the window, so no real focus change is needed and the handler
// has run when this returns. The clipboard look it may start is still pending then; WaitForLook
// sees it through.
void Activate(WindowDriver& form)
{
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form.window(), &activate);
}

// The watch looks a moment after the activation, once no click is under
// way; waits for that look.
void WaitForLook(WindowDriver& form)
{
    // The limit of 5 seconds keeps a look that does not end from hanging the run. Running into it
    // is not reported here; the caller's next expectation has to notice.
    QElapsedTimer waited;
    waited.start();
    while (form.imports()->LookPending() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

void ActivateAndLook(WindowDriver& form)
{
    Activate(form);
    WaitForLook(form);
}

// A small thread of one post holding one hash (UTF-8).
std::string OnePostThread(int number, const std::string& file, const std::string& hash)
{
    return Header(number) + file + " 100 " + hash + "\n";
}

// The text goes through a C string, so it would end at the first NUL. Contents with NUL bytes, or
// files meant to stay UTF-8 such as the .dat lines, are written with WriteBytes instead.
void WriteSjis(const std::string& path, const std::string& utf8)
{
    WriteBytes(path, Cp(utf8.c_str()));
}

// The same as a .dat log line (UTF-8): name, mail, date and ID, body, title.
std::string DatLine(const std::string& file, const std::string& hash)
{
    // Four "<>" separate five fields, the second (mail) being empty. The line holds no post
    // number: the place in the file gives it, so a file of one such line shows as post "001".
    return "名無しさん<><>2006/01/01 ID:abc<> " + file + " 100 " + hash + " <br> 以上 <>スレ\n";
}

QString Q8(const std::string& native) { return QString::fromStdString(native); }

// The expected looks come from pasting the thread as a search, the results under test from opening
// each file through the menu. Equal looks thus show that the two ways in agree, not merely that
// the files agree with one another.
TEST_F(ImportForms, EveryFormGivesTheRowsPostsAndAnswersOfTheCopiedThread)
{
    // A copy writes "?" for the ♥ Shift_JIS lacks; a converted form keeps it
    // as the reference the board's logs hold.
    const std::string copiedBytes = ReadBytes(kDir + "thread-copied.txt");
    std::string convertedBytes = copiedBytes;
    // The search includes the two-byte character in front of the "?", so that another question
    // mark in the thread is not taken for the lost heart. The replacement starts 2 bytes further
    // on and swaps that one byte for the seven characters of the reference.
    const std::size_t heart = convertedBytes.find("\x87\x40?");
    ASSERT_NE(heart, std::string::npos);
    convertedBytes.replace(heart + 2, 1, "&#9829;");
    auto lookOf = [](const std::string& bytes) {
        FormFixture f;  // a home of its own each time
        f.home.PrepareDownloadList();
        f.Start();
        WindowDriver form(f);
        f.Search(platform::FromCp932(bytes));
        return Look(form);
    };
    const WindowLook copied = lookOf(copiedBytes);
    const WindowLook converted = lookOf(convertedBytes);
    // The fixture thread: four Winny rows and one Share row, posts answered.
    ASSERT_EQ(copied.winny.size(), 4u);
    ASSERT_EQ(copied.share.size(), 1u);
    // Without answers in the fixture, comparing the posts would say nothing about the answer pane.
    ASSERT_FALSE(copied.posts.front().second.empty());
    // The two expected looks must differ, or a form held against the wrong one below would still
    // pass.
    ASSERT_NE(converted.posts, copied.posts);

    const char* forms[] = {"thread-copied.txt",   "thread-sjis-lf.txt", "thread-utf8.txt",
                           "thread-utf8-bom.txt", "thread-utf16le.txt", "thread-utf16be.txt",
                           "thread-dtdd.html",    "thread-posts.html",  "thread.dat"};
    for (const char* file : forms) {
        FormFixture f;  // a home of its own each time
        f.home.PrepareDownloadList();
        f.Start();
        WindowDriver form(f);
        // The scripted dialog takes its answer from this queue, so the list has to be there before
        // the menu item is triggered.
        f.dialogs.script.fileLists.push_back({Q8(kDir + file)});
        form.trigger("actOpenThread");
        EXPECT_TRUE(f.dialogs.script.Messages().isEmpty()) << file;
        EXPECT_EQ(Captures(f).size(), 1u) << file;
        const WindowLook look = Look(form);
        // The two Shift_JIS files carry the "?" and are held against the copied look; the other
        // seven keep the heart and are held against the converted one. A new fixture in Shift_JIS
        // needs a name with one of these prefixes or a change here.
        const bool shiftJis = std::string_view(file).starts_with("thread-copied") ||
                              std::string_view(file).starts_with("thread-sjis");
        const WindowLook& expected = shiftJis ? copied : converted;
        EXPECT_EQ(look.winny, expected.winny) << file;
        EXPECT_EQ(look.share, expected.share) << file;
        EXPECT_EQ(look.posts, expected.posts) << file;
    }
}

TEST_F(ImportMenu, ItemsUnderFileAndCancelDoesNothing)
{
    Start();
    const QList<QAction*> items = form.find<QMenu>("menuFile")->actions();
    ASSERT_TRUE(items.contains(form.action("actOpenThread")));
    ASSERT_TRUE(items.contains(form.action("actClipboardWatch")));
    EXPECT_EQ(form.action("actOpenThread")->text(), QString::fromUtf8("スレッドファイルを開く…"));
    EXPECT_EQ(form.action("actClipboardWatch")->text(), QString::fromUtf8("クリップボードを監視"));
    EXPECT_TRUE(form.action("actClipboardWatch")->isCheckable());
    EXPECT_FALSE(form.action("actClipboardWatch")->isChecked());
    // 終了 stays the last item.
    EXPECT_EQ(items.back(), form.action("actQuit"));

    // No file list was queued, which the scripted dialog answers as a cancel. The call is still
    // recorded, so the test can tell a cancelled dialog from one that did not open.
    form.trigger("actOpenThread");  // the dialog cancelled
    ASSERT_EQ(f.dialogs.script.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.script.calls[0].kind, QStringLiteral("OpenFiles"));
    EXPECT_TRUE(Captures(f).empty());
    EXPECT_EQ(Rows(form.winnyGrid()).size(), 1u);
    EXPECT_TRUE(Rows(form.winnyGrid())[0][kHashCol].empty());
}

TEST_F(ImportDrop, ThreeFilesGiveThreeCapturesAndTheResultsOfAll)
{
    Start();
    // The dropped files lie in a directory of their own, apart from the home's TEMP, so Captures
    // counts what the window wrote and not the input.
    TempDir files;
    // A name that would leave TEMP if it were ever used for the capture.
    const std::string a = files.Dir() + "..a.txt";
    const std::string b = files.Dir() + "b.dat";
    const std::string c = files.Dir() + "c.txt";
    WriteSjis(a, OnePostThread(1, "a.avi", kH1));
    WriteBytes(b, DatLine("b.avi", kH2));
    WriteSjis(c, OnePostThread(7, "c.avi", kH3));

    ASSERT_TRUE(Drop(form.window(), {Q8(a), Q8(b), Q8(c)}));
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
    const Strings captures = Captures(f);
    // Captures are named by the second and the three imports may well fall within one, so three
    // files here also mean that a name already in use was not written over.
    ASSERT_EQ(captures.size(), 3u);
    for (const std::string& name : captures)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\.TXT$"))
                        .match(QString::fromStdString(name))
                        .hasMatch())
            << name;
    // In the order given, as three presses of 検索 would list them.
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), (Strings{kH1, kH2, kH3}));
    // Numbers belong to their own thread: the first file's header says 1, the .dat line is first
    // in its file, and the last header says 7. Importing together does not number them on.
    EXPECT_EQ(Column(form.winnyGrid(), 0), (Strings{"001", "001", "007"}));
}

TEST_F(ImportDrop, AThreadWithoutHashesLeavesNoCaptureAsSearchDoes)
{
    Start();
    TempDir files;
    const std::string quiet = files.Dir() + "quiet.txt";
    const std::string a = files.Dir() + "a.txt";
    WriteSjis(quiet, Header(1) + "no hash here\n");
    WriteSjis(a, OnePostThread(2, "a.avi", kH1));
    ASSERT_TRUE(Drop(form.window(), {Q8(quiet), Q8(a)}));
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
    // Two files went in and one capture is left, that of the thread with a hash.
    EXPECT_EQ(Captures(f).size(), 1u);
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), Strings{kH1});
    // The last row is selected and its post shown, as after 検索.
    EXPECT_EQ(form.winnyGrid()->Row(), 1);
    EXPECT_NE(form.postText().find("a.avi"), std::string::npos);
}

TEST_F(ImportDrop, AFileWithoutHashesShowsZeroCaptionsAndSaysSo)
{
    Start();
    TempDir files;
    const std::string quiet = files.Dir() + "quiet.txt";
    const std::string a = files.Dir() + "a.txt";
    WriteSjis(quiet, Header(1) + "no hash here\n");
    WriteSjis(a, OnePostThread(2, "a.avi", kH1));
    ASSERT_TRUE(Drop(form.window(), {Q8(quiet)}));
    EXPECT_EQ(form.tabCaption(form.winnyPage()), "検索結果  0件");
    EXPECT_EQ(form.tabCaption(form.sharePage()), "Share？ 0件");
    EXPECT_EQ(form.statusLine(), "ハッシュ行がありません");
    // The file without hashes comes last here, yet the line still reports the one loaded before
    // it. It gives the bare file name, not the path.
    ASSERT_TRUE(Drop(form.window(), {Q8(a), Q8(quiet)}));
    EXPECT_EQ(form.statusLine(), "1件を読み込みました（ハッシュ行がありません: quiet.txt）");
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
}

// Each case puts the bad file between two good ones, so that hashes from both show the import
// neither stopped at the failure nor undid what came before it. kH4 is used in no other file of
// the drop, which makes it the mark of rows from the bad file itself.
TEST_F(ImportDrop, ABadFileGetsItsMessageAndTheOthersGoIn)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;  // part of the message
        bool goesIn;         // the file itself still gives rows
    };
    const Case cases[] = {
        {"empty.txt", [](const std::string& p) { WriteBytes(p, ""); }, "空のファイル", false},
        {"folder.txt", [](const std::string& p) { base::CreateDirectories(p); }, "フォルダー",
         false},
        {"missing.txt", [](const std::string&) {}, "スレッドファイルを読み込めません", false},
        {"binary.dat",
         [](const std::string& p) {
             // The literal is split after \x7f because a hex escape takes in every hex digit that
             // follows, and the E would count as one. The length 10 is given since the bytes
             // contain NULs; with the 200 zeros the file has 210 bytes.
             WriteBytes(p, std::string("\x7f"
                                       "ELF\0\0\1\2\0\0",
                                       10) +
                               std::string(200, '\0'));
         },
         "バイナリ", false},
        {"huge.txt",
         [](const std::string& p) {
             // Grows an empty file to 200 << 20 = 209,715,200 bytes without writing them out.
             // Giving 200 the type off_t makes the shift happen in the type truncate takes.
             WriteBytes(p, "");
             ASSERT_EQ(::truncate(p.c_str(), off_t{200} << 20), 0);
         },
         "スレッドファイルを読み込めません", false},
        {"noposts.html",
         [](const std::string& p) {
             // The page does hold a hash, but outside any post, so the refusal has to come from
             // the missing posts and not from a missing hash.
             WriteBytes(p, "<html><body><p>" + kH4 + "</p></body></html>");
         },
         "書き込みがありません", false},
        {"broken.dat",
         [](const std::string& p) {
             // The second of three lines is malformed, hence "2 行目" in the message. The lines
             // around it are still read, which is why this case alone expects its rows and a
             // capture.
             WriteBytes(p, DatLine("x.avi", kH4) + "壊れた行<>だけ\n" + DatLine("y.avi", kS1));
         },
         "2 行目", true},
    };
    for (const Case& c : cases) {
        FormFixture f;  // a home of its own each time
        f.home.PrepareDownloadList();
        f.Start();
        WindowDriver form(f);
        // An earlier capture and its results stay.
        f.Search(Q(OnePostThread(1, "old.avi", kH3)));
        TempDir files;
        const std::string good1 = files.Dir() + "good1.txt";
        const std::string bad = files.Dir() + (c.name);
        const std::string good2 = files.Dir() + "good2.txt";
        WriteSjis(good1, OnePostThread(2, "g1.avi", kH1));
        c.make(bad);
        WriteSjis(good2, OnePostThread(3, "g2.avi", kH2));

        ASSERT_TRUE(Drop(form.window(), {Q8(good1), Q8(bad), Q8(good2)})) << c.name;
        const QStringList messages = f.dialogs.script.Messages();
        ASSERT_EQ(messages.size(), 1) << c.name;
        // Both sides pass through Slashed so that a difference in path separators does not matter.
        EXPECT_NE(Slashed(messages[0].toStdString()).find(Slashed(bad)), std::string::npos)
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.reason))) << messages[0].toStdString();
        const Strings hashes = Column(form.winnyGrid(), kHashCol);
        EXPECT_TRUE(Has(hashes, kH3) && Has(hashes, kH1) && Has(hashes, kH2)) << c.name;
        EXPECT_EQ(Has(hashes, kH4), c.goesIn) << c.name;
        // The earlier search and the two good files make 3 captures; a bad file that still gives
        // rows makes it 4.
        EXPECT_EQ(Captures(f).size(), c.goesIn ? 4u : 3u) << c.name;
    }
}

TEST_F(ImportDrop, RefusedWhileARebuildRuns)
{
    Start();
    TempDir files;
    const std::string a = files.Dir() + "a.txt";
    WriteSjis(a, OnePostThread(1, "a.avi", kH1));

    // 検索 is off while the grids are rebuilt.
    form.searchButton()->setEnabled(false);
    Drop(form.window(), {Q8(a)});
    form.searchButton()->setEnabled(true);
    const QStringList messages = f.dialogs.script.Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromUtf8("検索中"))) << messages[0].toStdString();
    EXPECT_TRUE(Captures(f).empty());

    // The grid must then hold the hash once. Had the refused drop been kept for later, it would
    // come in now as well and give two rows.
    Drop(form.window(), {Q8(a)});
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), Strings{kH1});
}

// The event goes to the line edit itself, not to the window. A line edit takes dropped text by
// default, and this drop carries the path as text too, so without special handling the path would
// end up in the keyword.
TEST_F(ImportDrop, AFileDroppedOnATextBoxGoesInAndTheBoxKeepsItsText)
{
    Start();
    TempDir files;
    const std::string a = files.Dir() + "a.txt";
    WriteSjis(a, OnePostThread(1, "a.avi", kH1));
    form.setKeyword(QStringLiteral("avi"));
    ASSERT_TRUE(Drop(*form.keywordBox()->lineEdit(), {Q8(a)}));
    EXPECT_EQ(form.keyword(), QStringLiteral("avi"));
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), Strings{kH1});
}

// The refusal has to come at the enter event already, since that is where a target says whether it
// wants the drag.
TEST_F(ImportDrop, NothingButUrlsIsNotTaken)
{
    Start();
    QMimeData data;
    data.setText(QStringLiteral("plain words"));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form.window(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

class ClipboardWatch : public WindowTest {
protected:
    void SetUp() override
    {
        f.home.PrepareDownloadList();
        // The clipboard is filled before the window starts, so every test begins with an old copy.
        // Its hash, kH4, would show up in the grid if the watch took it.
        platform::SetClipboardText(Q(OnePostThread(1, "before.avi", kH4)));
        f.Start();
    }
    // The clipboard outlives the window, so it is emptied to keep one test's text from the next.
    void TearDown() override { platform::ClearClipboard(); }
};

TEST_F(ClipboardWatch, ANewCopyFillsTheGridOnceOnActivation)
{
    form.trigger("actClipboardWatch");
    ASSERT_TRUE(form.action("actClipboardWatch")->isChecked());
    EXPECT_TRUE(form.settings->clipboardWatch);

    // What the clipboard held when the watch started is not taken.
    ActivateAndLook(form);
    EXPECT_TRUE(Captures(f).empty());

    platform::SetClipboardText(Q(OnePostThread(5, "new.avi", kH1)));
    ActivateAndLook(form);
    EXPECT_EQ(Captures(f).size(), 1u);
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), Strings{kH1});
    EXPECT_EQ(form.statusLine(), "クリップボードから1件を取り込みました");

    // No new copy: nothing more.
    ActivateAndLook(form);
    EXPECT_EQ(Captures(f).size(), 1u);
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), Strings{kH1});

    // A copy without any hash line is not taken; the next thread is.
    platform::SetClipboardText(QStringLiteral("just words, no hash"));
    ActivateAndLook(form);
    EXPECT_EQ(Captures(f).size(), 1u);
    platform::SetClipboardText(Q(OnePostThread(6, "next.avi", kH2)));
    ActivateAndLook(form);
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), (Strings{kH1, kH2}));
    // The watch works without any dialog, also for the text it passed over.
    EXPECT_TRUE(f.dialogs.script.calls.empty());

    // The setting is kept at the next save.
    f.Close();
    EXPECT_NE(ReadBytes(f.home.Path("Tavorin.INI")).find("ClipboardWatch=1"), std::string::npos);
}

// Rows copied from the grids hold hash lines, but they are ours: the watch
// does not take them back as a thread.
TEST_F(ClipboardWatch, RowsCopiedFromTheGridAreNotTaken)
{
    form.trigger("actClipboardWatch");
    platform::SetClipboardText(Q(OnePostThread(5, "new.avi", kH1)));
    ActivateAndLook(form);
    ASSERT_EQ(Captures(f).size(), 1u);
    QTest::keyClick(form.winnyGrid(), Qt::Key_C, Qt::ControlModifier);
    // Makes sure the copied rows really contain a hash. Otherwise the watch would pass them over
    // as plain text and the test would prove nothing about their origin.
    ASSERT_NE(platform::ClipboardTextCp932().find(kH1), std::string::npos);
    ActivateAndLook(form);
    EXPECT_EQ(Captures(f).size(), 1u);
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), Strings{kH1});
}

TEST_F(ClipboardWatch, OffNothingHappens)
{
    platform::SetClipboardText(Q(OnePostThread(5, "new.avi", kH1)));
    ActivateAndLook(form);
    EXPECT_TRUE(Captures(f).empty());

    // Turning the watch on and off again must leave nothing behind that still reacts to the next
    // activation.
    form.trigger("actClipboardWatch");
    form.trigger("actClipboardWatch");  // on and off again
    EXPECT_FALSE(form.settings->clipboardWatch);
    platform::SetClipboardText(Q(OnePostThread(6, "next.avi", kH2)));
    ActivateAndLook(form);
    EXPECT_TRUE(Captures(f).empty());
    EXPECT_EQ(Rows(form.winnyGrid()).size(), 1u);
}

TEST_F(ClipboardWatch, NeverWhileADialogIsOpen)
{
    form.trigger("actClipboardWatch");
    platform::SetClipboardText(Q(OnePostThread(5, "new.avi", kH1)));
    {
        QDialog dialog(&form.window());
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        // The watch can respect the dialog only if Qt counts it as modal, so this is checked
        // before the activation.
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        ActivateAndLook(form);
        EXPECT_TRUE(Captures(f).empty());
    }
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    // The copy passed over during the dialog was not marked as seen: the same text, not copied
    // again, is taken at the next activation after the close.
    ActivateAndLook(form);
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), Strings{kH1});
}

TEST_F(ClipboardWatch, TheSettingsPageTurnsItOnAndTheMenuFollows)
{
    // Queued before the trigger because the action runs while the settings dialog is open. The
    // cast is unchecked, so the next modal dialog must be the settings one.
    f.dialogs.script.modalActions.push_back([](QDialog& d) {
        auto& dialog = static_cast<settings::SettingsDialog&>(d);
        dialog.extensionCheck(&settings::Settings::clipboardWatch)->setChecked(true);
        dialog.saveButton->click();
    });
    form.trigger("actSettings");
    EXPECT_TRUE(form.settings->clipboardWatch);
    EXPECT_TRUE(form.action("actClipboardWatch")->isChecked());
    // The watch started with the dialog's close: the old copy stays unseen.
    ActivateAndLook(form);
    EXPECT_TRUE(Captures(f).empty());
    platform::SetClipboardText(Q(OnePostThread(5, "new.avi", kH1)));
    ActivateAndLook(form);
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), Strings{kH1});
}

TEST_F(ClipboardWatchStart, OnAtStartUpLooksFirstAndTakesOnlyANewCopy)
{
    const std::string list = f.home.Path("download.txt");
    WriteBytes(list, "");
    // The INI is written by hand so that the watch is already on when the window reads its
    // settings; no menu click starts it in this test.
    WriteBytes(f.home.Path("Tavorin.INI"),
               "[Main]\r\nDFileName=" + list + "\r\n[Extension]\r\nClipboardWatch=1\r\n");
    platform::SetClipboardText(Q(OnePostThread(1, "before.avi", kH4)));
    StartAsIs();
    EXPECT_TRUE(form.action("actClipboardWatch")->isChecked());
    ActivateAndLook(form);
    EXPECT_TRUE(Captures(f).empty());
    platform::SetClipboardText(Q(OnePostThread(5, "new.avi", kH1)));
    ActivateAndLook(form);
    EXPECT_EQ(Column(form.winnyGrid(), kHashCol), Strings{kH1});
    // This fixture is WindowTest under another name, so the TearDown of ClipboardWatch does not
    // run for it and the clipboard is emptied here.
    platform::ClearClipboard();
}

// The hash may stand on a later line and needs no size before it, but it has to be whole: the
// first 31 characters of one are not enough.
TEST(HoldsHashLine, TellsAThreadWithAHashFromOtherText)
{
    EXPECT_TRUE(app::HoldsHashLine("x\r\na.avi 100 " + kH1 + "\r\n"));
    EXPECT_TRUE(app::HoldsHashLine("a.avi " + kS1));
    EXPECT_FALSE(app::HoldsHashLine(""));
    EXPECT_FALSE(app::HoldsHashLine("no hash here\r\n" + kH1.substr(0, 31)));
}

// Without a main window: the imports use only what they are given. The busy
// callback refuses drops, each file's text goes to the scan entry, the
// rebuild comes once after the last, and the watch item is the setting.
TEST(ImportCommandsAlone, WorkThroughTheirDependencies)
{
    TempHome home;
    platform::ScopedScriptedDialogs dialogs;
    QWidget window;
    QAction watchItem;
    watchItem.setCheckable(true);
    settings::Settings settings(home.Dir());
    // Set before the imports are made, because their constructor is expected to carry the setting
    // over to the menu item.
    settings.clipboardWatch = 1;
    bool busy = true;
    Strings scanned;
    std::vector<std::size_t> shown;
    // The members are filled by position, so this list must follow the order of their declaration.
    // The callbacks hold references to busy, scanned and shown, which are declared earlier and
    // therefore outlive the imports.
    app::ImportCommands imports(app::ImportDependencies{
        &window, &watchItem, &settings, [&] { return busy; }, [] {},
        [&](const std::string& cp932, app::ScannedCapture& capture) {
            scanned.push_back(cp932);
            capture = {"capture" + std::to_string(scanned.size()), 0, 1};
        },
        [&](const std::vector<app::ScannedCapture>& captures) { shown.push_back(captures.size()); },
        [](const QString&) {}});
    EXPECT_TRUE(watchItem.isChecked());
    imports.WatchToggled(false);
    EXPECT_EQ(settings.clipboardWatch, 0);

    const std::string a = home.Path("a.txt");
    const std::string b = home.Path("b.txt");
    WriteBytes(a, "a.avi 1 " + kH1 + "\r\n");
    WriteBytes(b, "b.avi 2 " + kH2 + "\r\n");
    EXPECT_TRUE(imports.Busy());
    // The drop is accepted although the imports are busy; the refusal shows as a message and in
    // the scan callback not being called.
    ASSERT_TRUE(Drop(window, {Q8(a)}));
    EXPECT_TRUE(scanned.empty());
    ASSERT_EQ(dialogs.script.Messages().size(), 1);
    EXPECT_TRUE(dialogs.script.Messages().front().startsWith(Q("検索中のため")));

    busy = false;
    EXPECT_FALSE(imports.Busy());
    ASSERT_TRUE(Drop(window, {Q8(a), Q8(b)}));
    ASSERT_EQ(scanned.size(), 2u);
    EXPECT_NE(scanned[0].find(kH1), std::string::npos);
    EXPECT_NE(scanned[1].find(kH2), std::string::npos);
    // One entry of 2 means a single rebuild for both files. A rebuild after each file would give
    // two entries.
    EXPECT_EQ(shown, std::vector<std::size_t>{2});
    EXPECT_EQ(dialogs.script.Messages().size(), 1);
}

struct ScanRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the scan inside the test process with string streams, so the result lines and the messages
// can be checked apart from each other.
ScanRun BatchScan(const TempHome& home, const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::RunBatchScan(home.Dir(), args, out, err);
    return {code, out.str(), err.str()};
}

TEST(ImportBatchScan, EveryFormGivesTheLinesOfTheCopiedThread)
{
    TempHome home;
    // One capture name for all, so that the result lines can be compared whole.
    auto scanAs = [&](const char* fixture, bool utf8) {
        TempDir dir;
        const std::string path = dir.Dir() + "thread.TXT";
        // The bytes go under a .TXT name whatever the fixture was called, so HTML and .dat threads
        // have to be recognised by their content here, not by their extension.
        WriteBytes(path, ReadBytes(kDir + fixture));
        return BatchScan(home, utf8 ? Strings{"--utf8", path} : Strings{path});
    };
    for (bool utf8 : {false, true}) {
        const ScanRun copied = scanAs("thread-copied.txt", utf8);
        ASSERT_EQ(copied.code, cli::kBatchHit);
        ASSERT_FALSE(copied.out.empty());
        for (const char* file : {"thread-utf8.txt", "thread-utf16le.txt", "thread-dtdd.html",
                                 "thread-posts.html", "thread.dat", "thread-sjis-lf.txt"}) {
            const ScanRun run = scanAs(file, utf8);
            EXPECT_EQ(run.code, cli::kBatchHit) << file;
            // One expected output serves all forms, although the posts of the copied thread differ
            // by the lost heart: the result lines must not depend on it.
            EXPECT_EQ(run.out, copied.out) << file;
            EXPECT_EQ(run.err, "") << file;
        }
    }
}

TEST(ImportBatchScan, PlainShiftJisKeepsItsLoneCrAndEndOfFile)
{
    TempHome home;
    TempDir dir;
    // A lone CR does not end a line and 0x1A ends the text, as the window's
    // text-file rule has it; the hash after 0x1A is never seen.
    const std::string path = dir.Dir() + "t.TXT";
    // The 0x1A stands at the end of its own literal; followed directly by the b of "b.avi", the
    // escape would read that letter as a further hex digit. The lone CR sits between the file name
    // and the size, so the first hash is found only if both stay on one line.
    WriteBytes(
        path, Cp(Header(1).c_str()) + "a.avi\r100 " + kH1 + "\r\n\x1a" + "b.avi 1 " + kH2 + "\r\n");
    const ScanRun run = BatchScan(home, {path});
    EXPECT_EQ(run.code, cli::kBatchHit);
    EXPECT_NE(run.out.find(kH1), std::string::npos);
    EXPECT_EQ(run.out.find(kH2), std::string::npos);
    // The CR kept inside the line must not lead to a doubled CR at the end of an output line.
    EXPECT_EQ(run.out.find("\r\r\n"), std::string::npos);
}

TEST(ImportBatchScan, WarningsAndRefusalsNameTheFile)
{
    TempHome home;
    TempDir dir;
    const std::string broken = dir.Dir() + "broken.dat";
    WriteBytes(broken, DatLine("x.avi", kH1) + "壊れた行<>だけ\n" + DatLine("y.avi", kH2));
    const std::string page = dir.Dir() + "empty.html";
    WriteBytes(page, "<html><body><p>nothing</p></body></html>");
    const ScanRun run = BatchScan(home, {broken, page});
    // The first file gives hits and the second fails, and the failure decides the exit code. The
    // hits are printed all the same, so a caller cannot take this code to mean empty output.
    EXPECT_EQ(run.code, cli::kBatchFailed);
    EXPECT_NE(run.out.find(kH1), std::string::npos);
    // The warning for a bad line starts with the full path and names the line, 2 of 3 here.
    EXPECT_NE(run.err.find(broken + ": 2 行目"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(page), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tavorin::testing
