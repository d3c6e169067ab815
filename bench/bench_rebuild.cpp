// bench_rebuild [RESULT_LINES [DOWNLOAD_LINES [PAIRWISE_ROWS]]]
//
// Fills ResultList of the real main window (offscreen, in a temporary home)
// with generated result lines, then times one whole ShowResults with a
// keyword filter that keeps about half of them: filtering, filling both
// grids, captions, repeat and added marks against a generated download list.
// Prints the time, the peak and current resident memory, the time of the
// literal pairwise marks beside the indexed ones on the first rows of the
// Winny grid (and whether both give the same comments), and the cost of
// scrolling the filled grid and of adding every row to the download list,
// and the rebuild again with the warning summary of every row beside it.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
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
#include "text/RepeatMarks.h"
#include "text/ResultColumns.h"

namespace {

using tavorin::bench::Clock;
using tavorin::bench::CurrentRssMb;
using tavorin::bench::Hex32;
using tavorin::bench::PeakRssMb;
using tavorin::bench::Seconds;
using tavorin::bench::WriteFile;

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const long resultLines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long downloadLines = argc > 2 ? std::atol(argv[2]) : 100000;
    const long pairwiseRows = argc > 3 ? std::atol(argv[3]) : 20000;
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
    WriteFile(dir + "Tavorin.INI", "[Main]\r\nDFileName=" + dir + "download.txt\r\n");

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
    const long rssBefore = CurrentRssMb();
    std::printf("result lines %ld, download lines %ld; before the rebuild: %ld MB resident\n",
                resultLines, downloadLines, rssBefore);

    form.setKeyword(QStringLiteral("avi"));
    const Clock::time_point start = Clock::now();
    form.window().showResults(std::string(), 0);
    const double rebuild = Seconds(start);
    app.processEvents();

    const StringGrid* grd = form.winnyGrid();
    std::printf("ShowResults: %.3f s (goal <= 0.5 s); Winny rows %d, Share rows %d\n", rebuild,
                grd->RowCount() - 1, form.shareGrid()->RowCount() - 1);
    std::printf("resident while shown: %ld MB, peak %ld MB (goal < 600 MB)\n", CurrentRssMb(),
                PeakRssMb());
    for (const QString& m : dialogs.script.Messages())
        std::printf("message: %s\n", m.toUtf8().constData());

    // The same rebuild with the warnings of the answers in the 注意 column,
    // over a capture of 15,355 posts with 22,316 hash lines, answers and
    // warning words, that the first rows' post numbers point into.
    {
        const std::string header = p::Cp932FromUtf8(" 名前：名無しさん 投稿日：2006/01/01 ID:abc");
        const std::string words[] = {p::Cp932FromUtf8("ウイルス入り"), p::Cp932FromUtf8("偽物"),
                                     p::Cp932FromUtf8("ありがとう")};
        std::string thread;
        long hashLines = 0;
        for (long n = 1; n <= 15355; ++n) {
            thread += std::to_string(n) + header + "\r\n";
            if (n % 7 == 3 && n > 10) {
                thread += ">>" + std::to_string(n - 1 - static_cast<long>(rng() % 10)) + " " +
                          words[rng() % 3] + "\r\n";
            } else {
                for (int h = 0; h < 2 && hashLines < 22316; ++h, ++hashLines)
                    thread += "up" + std::to_string(n) + ".avi 1,234 " + pool[rng() % pool.size()] +
                              "\r\n";
            }
            thread += "\r\n";
        }
        WriteFile(form.tempDir() + capture, thread);
        // The first rebuild with the switch on reads and indexes the
        // capture; the ones after it find the answers of their rows in what
        // that one built. Without and with, in turn, three times each: the
        // medians make the ratio (the machine may be busy).
        form.settings->warnSummary = true;
        form.settingsChanged();
        Clock::time_point warned = Clock::now();
        form.window().showResults(std::string(), 0);
        const double first = Seconds(warned);
        std::vector<double> without, with;
        for (int k = 0; k < 3; ++k) {
            form.settings->warnSummary = false;
            form.settingsChanged();
            warned = Clock::now();
            form.window().showResults(std::string(), 0);
            without.push_back(Seconds(warned));
            form.settings->warnSummary = true;
            form.settingsChanged();
            warned = Clock::now();
            form.window().showResults(std::string(), 0);
            with.push_back(Seconds(warned));
        }
        std::sort(without.begin(), without.end());
        std::sort(with.begin(), with.end());
        long warnedRows = 0;
        for (int r = 1; r < grd->RowCount(); ++r)
            warnedRows += grd->Cell(tavorin::text::kNoteCol, r).empty() ? 0 : 1;
        std::printf(
            "ShowResults with the warnings: median %.3f s (%.3f..%.3f), without them %.3f s "
            "(%.3f..%.3f): %.2f x (goal <= 1.3 x); %ld rows warned\n",
            with[1], with[0], with[2], without[1], without[0], without[2],
            with[1] / std::max(without[1], 1e-9), warnedRows);
        std::printf("the first rebuild with them, the capture read and indexed: %.3f s\n", first);
        form.settings->warnSummary = false;
        form.settingsChanged();
    }

    // The marks by the literal rule beside the indexed ones.
    tavorin::base::StringList hashes;
    form.window().readDownloadHashes(hashes);
    const int rows = static_cast<int>(std::min<long>(pairwiseRows, grd->RowCount() - 1));
    std::vector<tavorin::text::MarkRow> markRows;
    for (int r = 1; r <= rows; ++r) markRows.push_back({grd->Cell(0, r), grd->Cell(5, r)});
    const std::string repeat = p::Cp932FromUtf8("で既出");
    const std::string added = p::Cp932FromUtf8("追加済");
    const tavorin::text::MarkTexts texts{repeat, added};
    Clock::time_point t = Clock::now();
    const auto pairwise = tavorin::text::ComputeRepeatMarksPairwise(markRows, hashes, texts);
    const double pairwiseTime = Seconds(t);
    t = Clock::now();
    const auto indexed = tavorin::text::ComputeRepeatMarks(markRows, hashes, texts);
    const double indexedTime = Seconds(t);
    bool sameAsGrid = true;
    for (int r = 1; r <= rows; ++r)
        sameAsGrid = sameAsGrid && grd->Cell(1, r) == indexed[static_cast<std::size_t>(r - 1)];
    long markedRows = 0;
    for (const std::string& c : indexed) markedRows += c.empty() ? 0 : 1;
    std::printf(
        "marks on %d rows: pairwise %.3f s, indexed %.4f s, ratio %.0f; %ld rows marked; "
        "same comments: %s; grid shows them: %s\n",
        rows, pairwiseTime, indexedTime, pairwiseTime / std::max(indexedTime, 1e-9), markedRows,
        pairwise == indexed ? "yes" : "NO", sameAsGrid ? "yes" : "NO");

    // Scrolling: jumps across the whole grid, each painted at once; the view
    // asks the model only for the rows it shows.
    QScrollBar* bar = form.winnyGrid()->verticalScrollBar();
    const int frames = 200;
    t = Clock::now();
    for (int i = 0; i < frames; ++i) {
        bar->setValue(static_cast<int>(rng() % static_cast<unsigned>(bar->maximum() + 1)));
        form.winnyGrid()->viewport()->repaint();
    }
    std::printf("scrolling: %.2f ms per painted jump over %d rows\n", Seconds(t) * 1000 / frames,
                grd->RowCount() - 1);

    // "全部追加" over every row: one read, one append, one mark per row.
    t = Clock::now();
    form.window().addAllRows(form.find<QPushButton>("addAllButton"));
    std::printf("add all %d rows to the download list: %.3f s\n", grd->RowCount() - 1, Seconds(t));

    form.updating() = true;
    return pairwise == indexed && sameAsGrid ? 0 : 1;
}
