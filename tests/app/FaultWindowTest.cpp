// Faults found by trying the window from outside, one row each: what the
// user sees, and that nothing is taken twice, lost or waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/ImportCommands.h"
#include "base/FileSystem.h"
#include "history/HistoryDialog.h"
#include "history/MemoryNotes.h"
#include "platform/Clipboard.h"
#include "support/ResultGrids.h"
#include "text/PostIndex.h"
#include "text/ResultColumns.h"
#include "view/PostViewer.h"
#include "view/ResultView.h"

namespace tavorin::testing {

namespace {

class WindowFault : public WindowTest {
protected:
    WindowDriver& Start(const std::string& extension = std::string())
    {
        f.home.PrepareDownloadList();
        if (!extension.empty()) {
            const std::string ini = ReadBytes(f.home.Path("Tavorin.INI"));
            WriteBytes(f.home.Path("Tavorin.INI"), ini + "[Extension]\r\n" + extension);
        }
        f.Start();
        f.dialogs.script.calls.clear();
        return form;
    }
    std::size_t Captures()
    {
        std::size_t n = 0;
        for (const base::DirEntry& e : base::ListDirectory(f.home.Path("TEMP")))
            n += e.isDirectory ? 0 : 1;
        return n;
    }
    // Opens the files through ファイル → スレッドファイルを開く… and its dialog.
    void Open(WindowDriver& form, const QStringList& paths)
    {
        f.dialogs.script.fileLists.push_back(paths);
        form.trigger("actOpenThread");
    }
    QStringList Messages() const { return f.dialogs.script.Messages(); }
};

std::string OnePost(int number, const std::string& file, const std::string& hash)
{
    return Header(number) + file + " 100 " + hash + "\n";
}

void WaitForLook(WindowDriver& form)
{
    QElapsedTimer waited;
    waited.start();
    while (form.imports()->LookPending() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

void Activate(WindowDriver& form)
{
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form.window(), &activate);
}

void Mouse(QWidget* widget, QEvent::Type type)
{
    const QPointF at(widget->rect().center());
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The click on 検索 that activates the window comes with the activation, in
// either order; the watch and 検索 then take the copy once between them, a
// dialog closed after 検索 takes nothing, and 検索 pressed again on purpose
// takes it again.
TEST_F(WindowFault, ClipboardWatchAndSearchTakeOneCopyOnce)
{
    platform::SetClipboardText(Q(OnePost(1, "before.avi", kH4)));
    Start();
    form.trigger("actClipboardWatch");
    ASSERT_TRUE(form.action("actClipboardWatch")->isChecked());

    platform::SetClipboardText(Q(OnePost(2, "a.avi", kH1)));
    Activate(form);
    Mouse(form.searchButton(), QEvent::MouseButtonPress);
    Mouse(form.searchButton(), QEvent::MouseButtonRelease);
    WaitForLook(form);
    EXPECT_EQ(Captures(), 1u);
    EXPECT_EQ(Column(form.winnyGrid(), text::kHashCol), Strings{kH1});

    // The press before the activation, the release after it.
    platform::SetClipboardText(Q(OnePost(3, "b.avi", kH2)));
    Mouse(form.searchButton(), QEvent::MouseButtonPress);
    Activate(form);
    Mouse(form.searchButton(), QEvent::MouseButtonRelease);
    WaitForLook(form);
    EXPECT_EQ(Captures(), 2u);
    EXPECT_EQ(Column(form.winnyGrid(), text::kHashCol), (Strings{kH1, kH2}));

    // 検索 in the active window, then a dialog opened and closed.
    platform::SetClipboardText(Q(OnePost(4, "c.avi", kH3)));
    form.pressSearch();
    EXPECT_EQ(Captures(), 3u);
    f.dialogs.script.fileLists.push_back({});
    form.trigger("actOpenThread");
    Activate(form);
    WaitForLook(form);
    EXPECT_EQ(Captures(), 3u);

    // On purpose, as always.
    form.pressSearch();
    EXPECT_EQ(Captures(), 4u);
    EXPECT_EQ(Column(form.winnyGrid(), text::kHashCol), (Strings{kH1, kH2, kH3, kH3}));
    platform::ClearClipboard();
}

// A thread opened by file (and one dropped, the same way in) is remembered
// as a copied one is: its rows are 既出 in a later run and the history
// search finds its hash.
TEST_F(WindowFault, AnOpenedThreadFileIsRememberedInTheHashMemory)
{
    Start("HashMemory=1\r\n");
    const std::string file = f.home.Path("thread.txt");
    WriteBytes(file, Cp(OnePost(1, "opened.avi", kH2).c_str()));
    Open(form, {Q(file)});
    form.memoryNotes()->Finish();
    ASSERT_EQ(Column(form.winnyGrid(), text::kHashCol), Strings{kH2});
    // Captures are named by the second; the later run's must be another.
    const QString firstCapture =
        QString::fromStdString(std::string(form.winnyGrid()->Cell(text::kCaptureCol, 1)));
    while (QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss.TXT")) <=
           firstCapture)
        QTest::qWait(20);

    Restart();
    Open(form, {Q(file)});
    form.memoryNotes()->Finish();
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol), Strings{"既出1"});

    int found = -1;
    f.dialogs.script.modalActions.push_back([&](QDialog& d) {
        auto& dialog = dynamic_cast<history::HistoryDialog&>(d);
        dialog.wordsEdit->setText(QStringLiteral("opened"));
        dialog.searchButton->click();
        found = dialog.table->rowCount();
    });
    form.trigger("actHistory");
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QStringLiteral("|")).toStdString();
}

#ifndef _WIN32
// Opens the FIFO for writing after a while unless cancelled, so that a read
// that waits for a writer ends and the test fails instead of hanging.
class FifoGuard {
public:
    explicit FifoGuard(std::string path)
        : path_(std::move(path)), thread_([this] {
              std::unique_lock lock(mutex_);
              if (wake_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) return;
              const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
              if (fd >= 0) ::close(fd);
          })
    {
    }
    ~FifoGuard()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// A FIFO given to スレッドファイルを開く… is refused by name at once, and the
// file given with it goes in.
#endif

TEST_F(WindowFault, AFifoToOpenIsRefusedByNameAndTheWindowGoesOn)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs";
#else
    Start();
    const std::string fifo = f.home.Path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = f.home.Path("thread.txt");
    WriteBytes(file, Cp(OnePost(1, "a.avi", kH1).c_str()));
    QElapsedTimer took;
    took.start();
    {
        FifoGuard guard(fifo);
        Open(form, {Q(fifo), Q(file)});
    }
    EXPECT_LT(took.elapsed(), 4000);
    EXPECT_EQ(Column(form.winnyGrid(), text::kHashCol), Strings{kH1});
    EXPECT_EQ(Messages(), QStringList{QString::fromUtf8("次のファイルは取り込めませんでした。\r\n"
                                                        "スレッドファイルを読み込めません: ") +
                                      Q(fifo) +
                                      QString::fromUtf8(" (通常のファイルではありません)\r\n\r\n"
                                                        "ほかのファイルは取り込みました。")});
#endif
}

// While keys are typed the rebuilds show the selected row's posts again:
// the capture's index is kept while the file stays, not read and divided
// anew each time, and a capture written anew is read anew.
TEST_F(WindowFault, TheLiveFilterKeepsTheIndexOfTheShownCapture)
{
    Start("LiveFilter=1\r\n");
    f.Search(Q(Header(1) + "a.avi 100 " + kH1 + "\n" + Header(2) + "b.mkv 100 " + kH2 + "\n" +
               Header(3) + "c.avi 100 " + kH3 + "\n"));
    const std::shared_ptr<const text::PostIndex> before = form.postViewer()->ShownIndex();
    ASSERT_NE(before, nullptr);

    for (const char* keyword : {"a", "av"}) {
        form.keywordBox()->lineEdit()->setText(QString::fromUtf8(keyword));
        emit form.keywordBox()->lineEdit()->textEdited(form.keywordBox()->lineEdit()->text());
        QElapsedTimer waited;
        waited.start();
        while (form.resultView()->LiveFilterPending() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        EXPECT_EQ(Column(form.winnyGrid(), text::kHashCol), (Strings{kH1, kH3})) << keyword;
        EXPECT_EQ(form.postViewer()->ShownIndex(), before) << keyword;
    }
    EXPECT_NE(form.postText().find("c.avi"), std::string::npos);

    // The capture written anew (as a hand edit would): its new text shows.
    const std::string capture =
        f.home.Path("TEMP/") + std::string(form.winnyGrid()->Cell(text::kCaptureCol, 2));
    WriteBytes(capture, Cp((Header(1) + "a.avi 100 " + kH1 + "\n" + Header(3) + "changed.avi 100 " +
                            kH3 + "\n")
                               .c_str()));
    form.window().showPosts(form.winnyGrid());
    EXPECT_NE(form.postViewer()->ShownIndex(), before);
    EXPECT_NE(form.postText().find("changed.avi"), std::string::npos);
}

// A capture replaced by a file of its length and its modification time to
// the nanosecond, as a restore or rsync -t leaves it, or as a saved set
// loaded within the same tick of the file system's clock as the search
// before it: its new text shows, not the index kept of the old one.
TEST_F(WindowFault, ACaptureReplacedWithTheSameSizeAndTimeIsReadAnew)
{
#ifdef _WIN32
    GTEST_SKIP() << "setting a file's time to the nanosecond is utimensat's, which Windows lacks";
#else
    Start();
    f.Search(Q(Header(1) + "a.avi 100 " + kH1 + "\n"));
    ASSERT_NE(form.postText().find("a.avi"), std::string::npos);
    const std::string capture =
        f.home.Path("TEMP/") + std::string(form.winnyGrid()->Cell(text::kCaptureCol, 1));
    struct stat before {};
    ASSERT_EQ(::stat(capture.c_str(), &before), 0);

    std::string text = ReadBytes(capture);
    text.replace(text.find("a.avi"), 5, "b.avi");
    const std::string replacement = capture + ".new";
    WriteBytes(replacement, text);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, replacement.c_str(), times, 0), 0);
    ASSERT_EQ(::rename(replacement.c_str(), capture.c_str()), 0);
    struct stat after {};
    ASSERT_EQ(::stat(capture.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    form.window().showPosts(form.winnyGrid());
    EXPECT_NE(form.postText().find("b.avi"), std::string::npos);
    EXPECT_EQ(form.postText().find("a.avi"), std::string::npos);
#endif
}

}  // namespace
}  // namespace tavorin::testing
