// bench_live [RESULT_LINES [DOWNLOAD_LINES]]
//
// Filtering as you type in the real main window (offscreen, in a temporary
// home, the setting LiveFilter on): the generated result lines of
// bench_rebuild are shown once, then keywords are typed into the keyword box
// key by key, and each is timed from its last key to the swapped rows (the
// grids refilled, marked, captioned, the last row selected). The figure beside
// the goal is that time less the delay after the last key.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchMeasure.h"
#include "app/MainWindow.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "support/WindowDriver.h"
#include "view/ResultView.h"

namespace {

using tavorin::bench::Clock;
using tavorin::bench::CurrentRssMb;
using tavorin::bench::Hex32;
using tavorin::bench::PeakRssMb;
using tavorin::bench::Seconds;
using tavorin::bench::WriteFile;

// Until the rows of the last key are in; the timer and the filtering's
// hand-over are events.
void WaitForRows(tavorin::testing::WindowDriver& form)
{
    while (form.resultView()->LiveFilterPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const long resultLines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long downloadLines = argc > 2 ? std::atol(argv[2]) : 100000;
    QApplication app(argc, argv);
    namespace p = tavorin::platform;
    p::ScopedScriptedDialogs dialogs;

    QTemporaryDir home;
    const std::string dir = home.path().toStdString() + "/";
    const std::string capture = "20060102030405.TXT";

    // A pool of hashes that repeat (about three rows per hash), some of
    // which the download list holds; titles alternate between avi and mkv so
    // that the filter "avi" keeps about half; one line in twenty is Share.
    std::mt19937_64 rng(20060102);
    std::vector<std::string> pool(static_cast<std::size_t>(resultLines / 3 + 1));
    for (std::string& h : pool) h = Hex32(rng);
    const std::string title = p::Cp932FromUtf8("作品名 第");
    const std::string episode = p::Cp932FromUtf8("話");

    std::string download;
    for (long i = 0; i < downloadLines; ++i) {
        if (i % 10 == 9) {
            download += title + std::to_string(i % 100) + episode + ",,0,0,,1\r\n";
        } else {
            const std::string& h = i % 2 ? pool[rng() % pool.size()] : Hex32(rng);
            download += "dl" + std::to_string(i) + ".avi,,0,0," + h + ",1\r\n";
        }
    }
    WriteFile(dir + "download.txt", download);
    WriteFile(dir + "Tavorin.INI",
              "[Main]\r\nDFileName=" + dir + "download.txt\r\n[Extension]\r\nLiveFilter=1\r\n");

    tavorin::app::MainWindow window(dir);

    tavorin::testing::WindowDriver form(window);
    form.window().resize(930, 570);
    form.window().show();
    QDir().mkpath(QString::fromStdString(form.tempDir()));
    WriteFile(form.tempDir() + capture, "1 name date ID\r\nfile.avi 1 " + pool[0] + "\r\n");

    form.resultLines().reserve(static_cast<std::size_t>(resultLines));
    char post[24];
    for (long i = 0; i < resultLines; ++i) {
        std::snprintf(post, sizeof post, "%.3ld", 1 + i / 4);
        const bool share = i % 20 == 19;
        std::string line;
        line.reserve(128);
        line.append(post).append(",,").append(title).append(std::to_string(i % 100));
        line.append(episode).append(i % 2 ? ".avi" : ".mkv").append(",AbCdEfGhIj,");
        line.append(std::to_string(100 + i % 900)).append(".456.789,");
        line.append(pool[rng() % pool.size()]);
        if (share) line.append("01234567");
        line.append(",").append(capture).append(share ? ",2" : ",1");
        form.resultLines().push_back(std::move(line));
    }
    std::printf("result lines %ld, download lines %ld; before the first rebuild: %ld MB resident\n",
                resultLines, downloadLines, CurrentRssMb());
    form.setKeyword(QString());
    Clock::time_point t = Clock::now();
    form.window().showResults(std::string(), 0);
    std::printf("first rebuild (all lines): %.3f s; peak so far %ld MB\n", Seconds(t), PeakRssMb());
    app.processEvents();

    QLineEdit* line = form.keywordBox()->lineEdit();
    const double delay = tavorin::view::ResultView::kLiveDelayMs / 1000.0;
    // Each keyword typed over the last: the first keeps about half.
    const char* keywords[] = {"avi", "avi -1", "mkv", "avi", "avi -第01"};
    double worst = 0;
    for (const char* keyword : keywords) {
        line->clear();
        for (const QChar c : QString::fromUtf8(keyword)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &press);
        }
        t = Clock::now();
        WaitForRows(form);
        const double afterDelay = Seconds(t) - delay;
        worst = std::max(worst, afterDelay);
        std::printf(
            "typed \"%s\": rows swapped %.1f ms after the delay (goal <= 60 ms); "
            "Winny rows %d, Share rows %d\n",
            keyword, afterDelay * 1000, form.winnyGrid()->RowCount() - 1,
            form.shareGrid()->RowCount() - 1);
    }
    // Keys during a filtering: each one cancels the filtering under way.
    line->clear();
    for (const char* word : {"a", "av", "avi"}) {
        line->setText(QString::fromUtf8(word));
        emit line->textEdited(line->text());
        // The filtering starts after the delay; the next key comes while it runs.
        const Clock::time_point typed = Clock::now();
        while (Seconds(typed) < delay + 0.005) QCoreApplication::processEvents();
    }
    t = Clock::now();
    WaitForRows(form);
    std::printf("keys while filtering, last one: %.1f ms to the swapped rows; Winny rows %d\n",
                Seconds(t) * 1000, form.winnyGrid()->RowCount() - 1);
    std::printf(
        "worst after the delay: %.1f ms (goal <= 60 ms); resident %ld MB, peak %ld MB "
        "(goal: no higher than bench_rebuild's peak)\n",
        worst * 1000, CurrentRssMb(), PeakRssMb());
    for (const QString& m : dialogs.script.Messages())
        std::printf("message: %s\n", m.toUtf8().constData());
    form.updating() = true;
    return 0;
}
