// bench_import_window [--reps N] FILE...
//
// Each thread file (a saved page, a .dat log or a text; bench_import --write
// DIR makes the 5 MB pages and the 15,000-post log) goes into the grid of
// the real main window (offscreen, in a temporary home) as the open dialog
// and a drop take it. Prints the whole time, the time of 検索 over the same
// converted text (the capture written, scanned and shown), and what the file
// costs on top of that beside the goal of 0.3 s. Figures only.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "import/ThreadImport.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"
#include "support/WindowDriver.h"
#include "view/ResultView.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoalSeconds = 0.3;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void Reset(tavorin::testing::WindowDriver& form)
{
    form.resultLines().clear();
    form.window().clearResultView();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int reps = 3;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: bench_import_window [--reps N] FILE...\n");
        return 2;
    }

    QTemporaryDir home;
    const std::string dir = QDir(home.path()).absolutePath().toStdString() + "/";
    std::ofstream(dir + "download.txt", std::ios::binary);
    std::ofstream(dir + "Tavorin.INI", std::ios::binary)
        << "[Main]\r\nDFileName=" << dir << "download.txt\r\n";
    tavorin::platform::ScopedScriptedDialogs dialogs;
    tavorin::app::MainWindow window(dir);
    tavorin::testing::WindowDriver form(window);
    form.window().resize(930, 570);
    form.window().show();

    for (const std::string& file : files) {
        const std::string text = tavorin::import::ImportThreadFile(file, file).text;
        double bestFile = 1e9;
        double bestSearch = 1e9;
        for (int r = 0; r < reps; ++r) {
            Reset(form);
            const auto t0 = Clock::now();
            form.window().importThreadFiles({QString::fromStdString(file)});
            const auto t1 = Clock::now();
            Reset(form);
            const auto t2 = Clock::now();
            int lines = 0;
            const std::string name = form.window().writeCapture(text, lines);
            form.resultView()->Show(form.resultLines(), name, lines);
            const auto t3 = Clock::now();
            bestFile = std::min(bestFile, Seconds(t0, t1));
            bestSearch = std::min(bestSearch, Seconds(t2, t3));
        }
        const double onTop = std::max(0.0, bestFile - bestSearch);
        std::printf(
            "%-40s %6d rows: into the grid %.3f s, 検索 of its text %.3f s, on top %.3f s "
            "(goal <= %.1f s: %s)\n",
            file.c_str(), form.winnyGrid()->RowCount() - 1, bestFile, bestSearch, onTop,
            kGoalSeconds, onTop <= kGoalSeconds ? "met" : "MISSED");
        std::fflush(stdout);
        if (!dialogs.script.Messages().isEmpty())
            std::printf("  message: %s\n", dialogs.script.Messages().back().toStdString().c_str());
    }
    form.updating() = true;
    return 0;
}
