// bench_posts [--reps N] [--rows N]
//
// The post viewer and the sort on the real window (offscreen):
// - the time from selecting a row to the finished, coloured panes, in a
//   capture of 500 KB (about 1,500 posts, goal 50 ms) and one of 5 MB (about
//   15,000 posts, goal 300 ms), coloured with the default warning words,
//   with the wide anchor rule off and on;
// - the post extraction alone for the same rows, with the plain and with
//   the wide anchor rule: the wide rule's display is the window's time plus
//   the difference of the two, within the same goals;
// - a thread of 2,000 posts that all list one hash (a file re-posted all
//   through a thread): every post is an answer, thousands of headers to
//   colour (goal 300 ms, as the big capture);
// - sorting a grid of 1,000,000 rows by file name (goal: 1 s).
// Figures only: it never fails on a time.
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ThreadGenerator.h"
#include "app/MainWindow.h"
#include "base/TextFile.h"
#include "platform/Dialogs.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "support/WindowDriver.h"
#include "text/PostExtract.h"
#include "text/PostHeader.h"
#include "text/ThreadScan.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Collect : tavorin::text::ScanSink {
    std::vector<std::string> results;
    void OnResult(const std::string& line, std::string_view) override { results.push_back(line); }
};

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// One capture of about `bytes` bytes in TEMP; times showing the posts of
// `rows` rows spread over it.
void BenchPosts(tavorin::testing::WindowDriver& form, std::uint64_t bytes, int rows, int reps,
                const char* label)
{
    const std::string name = std::string("2006010100000") + label[0] + ".TXT";
    const std::string path = form.tempDir() + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    tavorin::bench::ThreadShape shape;
    shape.bytes = bytes;
    shape.seed = 7;
    const std::uint64_t written = tavorin::bench::WriteThread(out, shape);
    std::fclose(out);

    int posts = 0;
    {
        tavorin::text::WordRule rule(form.settings->postHeaderRule);
        int n = 0;
        for (const std::string& line :
             tavorin::base::SplitTextFileLines(tavorin::base::ReadWholeFile(path))) {
            const int next = rule.PostNumberOf(n, line);
            if (next != n) ++posts;
            n = next;
        }
    }

    Collect sink;
    tavorin::text::ScanThreadFile(path, name, form.settings->postHeaderRule, sink);
    form.resultLines() = sink.results;
    form.window().showResults(std::string(), 0);
    const int gridRows = form.winnyGrid()->RowCount() - 1;

    const char* goal = std::strcmp(label, "1000") == 0 ? "50 ms" : "300 ms";
    double median = 0;
    // The window as it is by default, then with the wide anchor rule on (the
    // panes' index of the capture is built in both).
    for (int wide = 0; wide < 2; ++wide) {
        form.settings->wideAnchors = wide;
        std::vector<double> times;
        std::size_t leftBytes = 0, rightBytes = 0;
        for (int rep = 0; rep < reps; ++rep) {
            for (int i = 0; i < rows; ++i) {
                // Rows spread over the grid, never the one already selected.
                int row = 1 + static_cast<int>((static_cast<long long>(gridRows) * i) / rows);
                if (row == form.winnyGrid()->Row()) row = row == 1 ? 2 : row - 1;
                const auto t0 = Clock::now();
                form.winnyGrid()->SetRow(row);  // the click event shows the posts
                QApplication::processEvents();  // and the panes are laid out and painted
                times.push_back(MsSince(t0));
                leftBytes += form.postPane()->Text().size();
                rightBytes += form.answerPane()->Text().size();
            }
        }
        std::sort(times.begin(), times.end());
        const double p50 = times[times.size() / 2];
        const double p90 = times[times.size() * 9 / 10];
        const double worst = times.back();
        if (wide == 0) median = p50;
        std::printf(
            "posts %-6s %s capture %7.0f KB, %5d posts, %5d hits: median %6.2f ms, p90 %6.2f ms, "
            "max %6.2f ms (goal %s); panes %.1f KB left, %.1f KB right on average\n",
            label, wide ? "wide " : "plain", written / 1024.0, posts, gridRows, p50, p90, worst,
            goal, leftBytes / 1024.0 / static_cast<double>(times.size()),
            rightBytes / 1024.0 / static_cast<double>(times.size()));
        std::fflush(stdout);
    }
    form.settings->wideAnchors = false;

    // The extraction alone, from the capture file as the window reads it.
    double medians[2] = {0, 0};
    std::size_t answers[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const auto rule =
            k == 0 ? tavorin::text::AnchorRule::Plain : tavorin::text::AnchorRule::Wide;
        std::vector<double> extract;
        for (int rep = 0; rep < reps; ++rep) {
            for (int i = 0; i < rows; ++i) {
                const int row = 1 + static_cast<int>((static_cast<long long>(gridRows) * i) / rows);
                const std::string number(form.winnyGrid()->Cell(0, row));
                const std::string hash(form.winnyGrid()->Cell(5, row));
                tavorin::text::PostLists lists;
                const auto t0 = Clock::now();
                tavorin::text::ExtractPosts(number, hash, path, form.settings->postHeaderRule,
                                            lists, rule);
                extract.push_back(MsSince(t0));
                answers[k] += lists.answerTexts.size();
            }
        }
        std::sort(extract.begin(), extract.end());
        medians[k] = extract[extract.size() / 2];
    }
    std::printf(
        "posts %-6s extraction alone: plain median %6.2f ms, wide median %6.2f ms (%zu and %zu "
        "answers); wide display about %6.2f ms median (goal %s)\n",
        label, medians[0], medians[1], answers[0], answers[1], median + medians[1] - medians[0],
        goal);
}

void BenchSort(tavorin::testing::WindowDriver& form, int rowCount)
{
    // File names as hash threads have them: titles, episodes, tags.
    static const char* const kParts[] = {"\x96\xbc\x92\x54\x92\xe3",
                                         "\x96\x82\x96\x40\x8f\xad\x8f\x97",
                                         "\x8b\x40\x93\xae\x90\xed",
                                         "\x83\x68\x83\x89\x83\x7d",
                                         "[DVD]",
                                         "(XviD)",
                                         "Anime",
                                         "anime",
                                         "RAW",
                                         "\x91\xe6"};
    std::mt19937 rng(3);
    StringGrid* grid = form.winnyGrid();
    {
        StringGrid::UpdateScope update(grid);
        grid->SetRowCount(rowCount + 1);
        for (int r = 1; r <= rowCount; ++r) {
            std::string name;
            for (int k = 0; k < 4; ++k) {
                name += kParts[rng() % (sizeof kParts / sizeof kParts[0])];
                name += ' ';
            }
            name += std::to_string(rng() % 100000) + ".avi";
            const std::string number = std::to_string(r % 1000);
            grid->SetRowCells(r, {number, "", name, "", "123.456",
                                  "0123456789abcdef0123456789abcdef", "20060101000000.TXT"});
        }
    }
    const auto t0 = Clock::now();
    form.window().sortGridByColumn(grid, 2);
    const double ms = MsSince(t0);
    std::printf("sort   %d rows by file name: %.0f ms (goal 1000 ms, %.2f of it)\n", rowCount, ms,
                ms / 1000.0);
}

// A thread whose every post lists the same hash line: a row's answers pane
// holds every later post.
void BenchOneHash(tavorin::testing::WindowDriver& form, int posts, int reps)
{
    const std::string name = "20060102000000.TXT";
    const std::string namae = "\x96\xbc\x91\x4f", colon = "\x81\x46";
    const std::string nanashi = "\x96\xbc\x96\xb3\x82\xb5", toukoubi = "\x93\x8a\x8d\x65\x93\xfa";
    std::string capture;
    for (int n = 1; n <= posts; ++n) {
        capture += std::to_string(n) + " " + namae + colon + nanashi + " " + toukoubi + colon +
                   "2006/01/02 ID:id" + std::to_string(n) + "\r\n";
        capture += "same.avi 700,000,000 0123456789abcdef0123456789abcdef\r\n\r\n";
    }
    const std::string path = form.tempDir() + name;
    WriteFile(path, capture);
    Collect sink;
    tavorin::text::ScanThreadFile(path, name, form.settings->postHeaderRule, sink);
    form.resultLines() = sink.results;
    form.window().showResults(std::string(), 0);
    const int gridRows = form.winnyGrid()->RowCount() - 1;
    std::vector<double> times;
    for (int rep = 0; rep < reps; ++rep) {
        for (int row : {1, gridRows / 2}) {
            if (row == form.winnyGrid()->Row()) row = row == 1 ? 2 : row - 1;
            const auto t0 = Clock::now();
            form.winnyGrid()->SetRow(row);
            QApplication::processEvents();
            times.push_back(MsSince(t0));
        }
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "posts one hash in %d posts (%d rows), coloured: median %7.1f ms, max %7.1f ms "
        "(goal 300 ms); answers pane %zu KB\n",
        posts, gridRows, times[times.size() / 2], times.back(),
        form.answerPane()->Text().size() / 1024);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    int reps = 3;
    int rows = 20;
    int sortRows = 1000000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--reps") == 0) reps = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--rows") == 0) rows = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--sort-rows") == 0) sortRows = std::atoi(argv[i + 1]);
    }
    QApplication app(argc, argv);
    tavorin::platform::ScopedScriptedDialogs dialogs;

    QTemporaryDir home;
    const std::string dir = home.path().toStdString() + "/";
    WriteFile(dir + "download.txt", "");
    WriteFile(dir + "Tavorin.INI", "[Main]\r\nDFileName=" + dir + "download.txt\r\n");

    tavorin::app::MainWindow window(dir);

    tavorin::testing::WindowDriver form(window);
    form.window().resize(1024, 768);
    form.window().show();
    QApplication::processEvents();

    BenchPosts(form, 500u << 10, rows, reps, "1000");
    BenchPosts(form, 5000u << 10, rows, reps, "10000");
    BenchOneHash(form, 2000, reps);
    BenchSort(form, sortRows);
    form.updating() = true;  // no layout while the window goes
    return 0;
}
