// bench_notes [--hashes N] [--rows N]
//
// The window's side of the hash memory: fills a memory with N remembered
// hashes (default 1,000,000; the core's bench_memory goes to 10,000,000),
// then times what a rebuild adds for the 注意 column on a grid of --rows
// rows (default 1,000,000, half of them remembered): the window's time in
// the note source and in setting the notes (beside the goal, 0.3 s), and,
// apart, how long after that the worker has the notes ready. Never a pass
// or fail.
#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchMeasure.h"
#include "history/MemoryNotes.h"
#include "memory/HashMemory.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "text/ResultColumns.h"
#include "text/ResultFields.h"

namespace {

using tavorin::bench::Clock;
using tavorin::bench::Hex32;
using tavorin::bench::Seconds;

std::string Line(std::mt19937_64& rng, const std::string& hash, const std::string& capture)
{
    return "001,,file " + std::to_string(rng() % 100000) + ".avi,," +
           std::to_string(100 + rng() % 900) + "," + hash + "," + capture + ",1";
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    long long hashes = 1'000'000;
    long long rows = 1'000'000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--hashes") == 0)
            hashes = std::atoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::atoll(argv[i + 1]);
    }
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";

    std::mt19937_64 rng(15);
    std::vector<std::string> remembered;
    {
        auto memory = tavorin::memory::HashMemory::Open(dir);
        const auto fill = Clock::now();
        const long long batch = 250'000;
        for (long long done = 0, capture = 0; done < hashes; done += batch, ++capture) {
            std::vector<std::string> lines;
            char name[32];
            std::snprintf(name, sizeof name, "202601%02lld120000.TXT", 1 + capture % 28);
            for (long long i = done; i < std::min(hashes, done + batch); ++i) {
                const std::string hash = Hex32(rng);
                if (remembered.size() < 1'000'000 && i % 3 == 0) remembered.push_back(hash);
                lines.push_back(Line(rng, hash, name));
            }
            memory->RecordScan(name, lines);
            memory->MergeAll();  // as the worker would have between the scans
        }
        std::printf("filled %lld remembered hashes in %.1f s\n", hashes, Seconds(fill));
    }

    // The grid as a rebuild leaves it: half its rows remembered hashes.
    tavorin::platform::StringGrid grid(tavorin::text::kGridColumns);
    grid.SetRowCount(static_cast<int>(rows) + 1);
    for (long long r = 1; r <= rows; ++r) {
        const std::string hash =
            r % 2 == 0 && !remembered.empty() ? remembered[rng() % remembered.size()] : Hex32(rng);
        const std::string line = Line(rng, hash, "20261231120000.TXT");
        tavorin::text::ResultFields fields;
        fields.Split(line);
        grid.SetRowCells(static_cast<int>(r), fields.field, fields.cells);
    }
    grid.SetNoteColumn(true, "note");

    tavorin::settings::Settings settings(dir, tavorin::settings::Settings::DefaultsOnly{});
    settings.hashMemory = true;
    tavorin::history::MemoryNotes notes(settings, dir, nullptr, nullptr);
    notes.Memory();  // opened before, as at the first rebuild of a run
    // The window's part of a rebuild: the note source hands over what it
    // has and asks the worker for the rest; once the worker is done, the
    // column is filled again with the notes it worked out.
    auto setNotes = [&](std::vector<tavorin::view::RowNote>& cells) {
        std::size_t labelled = 0;
        for (const auto& cell : cells) labelled += !cell.text.empty();
        // Handed over whole, as the rebuild does.
        grid.SetNotes(std::move(cells));
        return labelled;
    };
    auto fillColumn = [&](const char* what) {
        const auto a = Clock::now();
        std::vector<tavorin::view::RowNote> cells(static_cast<std::size_t>(rows));
        notes.Annotate(grid, cells);
        const std::size_t atOnce = setNotes(cells);
        const double gui = Seconds(a);
        const auto b = Clock::now();
        notes.Finish();
        const double ready = Seconds(b);
        const auto c = Clock::now();
        cells.assign(static_cast<std::size_t>(rows), {});
        notes.Annotate(grid, cells);
        const double source = Seconds(c);
        const std::size_t labelled = setNotes(cells);
        const double refill = Seconds(c);
        std::printf(
            "filling the 注意 column for %lld rows (%zu labelled at once, %zu when ready) "
            "against %lld hashes, %s: window %.3f s + %.3f s at the refresh (%.3f s in the note "
            "source)   goal <= 0.3 s; the notes ready on the worker %.3f s later\n",
            rows, atOnce, labelled, hashes, what, gui, refill, source, ready);
        std::fflush(stdout);
    };
    // A run that starts with rows it has not recorded (a loaded saved set):
    // every hash is looked up in the file.
    fillColumn("rows not recorded in this run");

    // The window's path: the scan's lines are recorded beside the window,
    // then every rebuild (the refresh after it, a filter change) labels them.
    std::vector<std::string> scanned;
    scanned.reserve(static_cast<std::size_t>(rows));
    for (long long r = 1; r <= rows; ++r) {
        std::string line;
        for (int col = 0; col < tavorin::text::kGridColumns; ++col) {
            line += grid.Cell(col, static_cast<int>(r));
            line += ',';
        }
        scanned.push_back(line + "1");
    }
    const auto rec = Clock::now();
    notes.RecordScan("20261231120000.TXT", scanned);
    notes.Finish();
    std::printf("recording those %lld lines on the worker (the window stays usable): %.2f s\n",
                rows, Seconds(rec));
    for (int rep = 0; rep < 3; ++rep) fillColumn("after recording them");

    // Where the time goes: the memory's labels alone, from lines made before.
    const auto a = Clock::now();
    const std::size_t n = notes.Memory()->Labels(scanned).size();
    std::printf("  of which the memory's labels of %zu lines: %.3f s\n", n, Seconds(a));
    return 0;
}
