// bench_live_posts [MEGABYTES]
//
// Filtering as you type with a row selected, in the real main window
// (offscreen, in a temporary home, the setting LiveFilter on): a generated
// thread of 42 MB (about 290,000 result lines) goes in as 検索 takes a
// copied thread, the post viewer shows the last row, then keywords are typed
// key by key, 100 ms apart, and each rebuild shows the posts of its last
// row. A heartbeat timer on the window's thread notes every gap between its
// ticks: the longest is the longest stretch the window was busy, printed
// beside the goal of 100 ms.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchMeasure.h"
#include "ThreadGenerator.h"
#include "app/MainWindow.h"
#include "base/TextFile.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "support/WindowDriver.h"
#include "view/ResultView.h"

namespace {

using tavorin::bench::Clock;
using tavorin::bench::Seconds;
using tavorin::bench::WriteFile;

// The gaps between the ticks of a timer that fires whenever the window's
// thread is free: the longest is its longest busy stretch.
class Heartbeat {
public:
    Heartbeat()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void Start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double LongestMs() const { return static_cast<double>(longest_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

void RunFor(double seconds)
{
    const Clock::time_point t = Clock::now();
    while (Seconds(t) < seconds) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 42;
    QApplication app(argc, argv);
    namespace p = tavorin::platform;
    p::ScopedScriptedDialogs dialogs;

    QTemporaryDir home;
    const std::string dir = home.path().toStdString() + "/";
    WriteFile(dir + "download.txt", "");
    WriteFile(dir + "Tavorin.INI",
              "[Main]\r\nDFileName=" + dir + "download.txt\r\n[Extension]\r\nLiveFilter=1\r\n");
    const std::string thread = dir + "thread.txt";
    {
        std::FILE* out = std::fopen(thread.c_str(), "wb");
        tavorin::bench::ThreadShape shape;
        shape.bytes = static_cast<std::uint64_t>(megabytes) << 20;
        shape.dense = true;
        tavorin::bench::WriteThread(out, shape);
        std::fclose(out);
    }

    tavorin::app::MainWindow window(dir);

    tavorin::testing::WindowDriver form(window);
    form.window().resize(930, 570);
    form.window().show();
    int lineCount = 0;
    const std::string text = tavorin::base::ReadWholeFile(thread);
    const std::string name = form.window().writeCapture(text, lineCount);
    Clock::time_point t = Clock::now();
    form.window().showResults(name, lineCount);
    std::printf(
        "capture of %.1f MB, %zu result lines; 検索 took %.2f s; the panes show post %s\n",
        static_cast<double>(text.size()) / (1 << 20), form.resultLines().size(), Seconds(t),
        p::FromCp932(form.winnyGrid()->Cell(0, form.winnyGrid()->Row())).toUtf8().constData());
    RunFor(0.3);

    QLineEdit* line = form.keywordBox()->lineEdit();
    const double delay = tavorin::view::ResultView::kLiveDelayMs / 1000.0;
    // Words that keep a seventh of the rows or most of them, each typed key
    // by key into the emptied box; each rebuild selects another last row.
    const char* keywords[] = {"avi", "zip", "mpg", "01", "mp3 -avi"};
    Heartbeat beat;
    double worst = 0;
    for (const char* keyword : keywords) {
        line->clear();
        RunFor(delay + 0.2);
        beat.Start();
        for (const QChar c : QString::fromUtf8(keyword)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &press);
            RunFor(0.1);
        }
        RunFor(delay + 0.1);
        while (form.resultView()->LiveFilterPending()) RunFor(0.01);
        RunFor(0.05);
        worst = std::max(worst, beat.LongestMs());
        std::printf(
            "typed \"%s\": longest busy stretch %.1f ms (goal <= 100 ms); Winny rows %d, "
            "the left pane %d lines\n",
            keyword, beat.LongestMs(), form.winnyGrid()->RowCount() - 1,
            form.postPane()->LineCount());
    }
    std::printf("longest busy stretch while typing: %.1f ms (goal <= 100 ms)\n", worst);
    for (const QString& m : dialogs.script.Messages())
        std::printf("message: %s\n", m.toUtf8().constData());
    form.updating() = true;
    return 0;
}
