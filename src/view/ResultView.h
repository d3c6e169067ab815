#pragma once
// The result view: the two result grids (Winny and Share) filled from the
// result lines through the keyword and trip filters, their page captions,
// the comment marks, the column layout and the sort. It owns the grids'
// columns: their headers, widths and menu items all come from
// text/ResultColumns.h.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/StringList.h"
#include "text/RepeatMarks.h"
#include "text/ResultColumns.h"
#include "text/ResultFilter.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QTabWidget;
class QTimer;
class QWidget;
namespace tavorin::settings {
class Settings;
}

namespace tavorin::platform {
class ProgressMeter;
class StringGrid;
}  // namespace tavorin::platform

namespace tavorin::download {
class DownloadListFile;
}

namespace tavorin::view {

class PostViewer;
class RegexRule;

struct ResultViewWidgets {
    QTabWidget* pages;                                    // mainTabs
    QWidget* mainPage;                                    // resultsPage
    QTabWidget* gridPages;                                // gridTabs
    QWidget* winnyPage;                                   // winnyPage
    QWidget* sharePage;                                   // sharePage
    platform::StringGrid* winny;                          // winnyGrid
    platform::StringGrid* share;                          // shareGrid
    QLineEdit* rowLine;                                   // rowSummary, the selected row's summary
    QComboBox* keywordBox;                                // keywordBox
    QComboBox* tripBox;                                   // tripBox
    QPushButton* goButton;                                // searchButton
    QPushButton* clearButton;                             // clearButton
    QFrame* meterPanel;                                   // meterPanel
    QLabel* castingNetMessage;                            // netMessage, cleared with the view
    std::array<QAction*, text::kSetColumns> columnItems;  // the items of 表示項目
    QAction* noteItem;                                    // actNoteColumn, the 注意 column
    QAction* noteSortItem;                                // actSortNote
};

class NoteSource;
class CaptureTips;

class ResultView {
public:
    // tempDir holds the captures (native, ending with "/"); updating is the
    // window's flag that keeps row clicks from showing posts while set.
    ResultView(const ResultViewWidgets& widgets, settings::Settings& settings,
               platform::ProgressMeter& meter, const download::DownloadListFile& downloadList,
               PostViewer& posts, std::string tempDir, bool& updating);
    // Waits for a filtering still running off the GUI thread.
    ~ResultView();
    ResultView(const ResultView&) = delete;
    ResultView& operator=(const ResultView&) = delete;

    // The header row of both grids.
    void SetHeaders();
    // Empties both grids, the panes and the captions.
    void Clear();
    // Scans the capture name (lineCount lines, in tempDir) into results and
    // offers each new trip in the trip box; false when it found no hash.
    bool Scan(base::StringList& results, const std::string& name, int lineCount);
    // The whole 検索: the capture scanned when a name is given (a capture
    // without hits is deleted), then the grids rebuilt from results through
    // the filters, marked, the last row selected and its posts shown.
    void Show(base::StringList& results, const std::string& name, int lineCount);
    // Both captions with the count of their grid (0件 when it holds none).
    void ShowCounts();
    // The comment column of the Winny grid: repeats and hashes already in the
    // download list.
    void MarkRepeatsAndAdded();

    // Column widths from the settings for a grid area of the given width (the
    // file name column takes what the others leave); ticks the column items.
    void LayOutColumns(int availableWidth);
    // The column item with the given Tag has been ticked or unticked: the
    // column's width setting follows (LayOutColumns shows it).
    void ColumnItemToggled(int tag);
    // Sorts the data rows of grid by column, in the user's collation.
    static void SortByColumn(platform::StringGrid& grid, int column);

    // Sources of the 注意 column, asked in the order added (not owned).
    void AddNoteSource(NoteSource* source);
    // Whether any source is enabled, so that the column is there.
    bool NotesOn() const;
    // The 注意 column of both grids: there while a source is enabled, and
    // filled anew from the enabled sources; gone otherwise. Runs at the end
    // of every rebuild and after the settings changed.
    void RefreshNotes();

    // Rows that keep(grid, row) rejects leave both grids at the end of each
    // rebuild, after the notes, and the page captions count what stays. An
    // empty filter keeps every row.
    void SetRowFilter(std::function<bool(const platform::StringGrid&, int)> keep);
    // Filtering as you type (the setting LiveFilter): while on, a user's edit
    // of the keyword or trip box rebuilds the grids kLiveDelayMs after the
    // last key, as 絞込み does but without touching the history. The lines
    // are filtered off the GUI thread; a key pressed meanwhile cancels that
    // filtering, and only the new rows are put in on the GUI thread.
    static constexpr int kLiveDelayMs = 150;
    // A live rebuild is waiting for its delay or its filtering.
    bool LiveFilterPending() const;
    // Regular expressions in the keyword box (the setting RegexFilter): the
    // box is coloured and its tooltip says why while its pattern is not
    // valid. False then: a filter change leaves the grids as they are, and
    // a rebuild of new rows applies no keyword. Follows every edit of the
    // box; call it when the switch changed.
    bool KeywordAccepted();

    // The grid's rows by the column, descending or ascending; onSorted
    // follows (the ソート menu's tick). byHeader: the sort came from a click on the header, which
    // shows its indicator; the ソート menu sorts as it always did, without one.
    void SortBy(platform::StringGrid& grid, int column, bool descending, bool byHeader = false);
    // A header click: by that column, reversed when it is the sorted one.
    void HeaderClicked(platform::StringGrid& grid, int column);
    std::function<void(const platform::StringGrid& grid, int column)> onSorted;

    // The tip of a row's post number while the grid shows rows of several
    // captures: which thread, capture and time the row came from. Empty
    // otherwise.
    QString PostNumberTip(const platform::StringGrid& grid, int row);

    // The summary line of the grid's row, as the row line shows it.
    static std::string RowSummary(const platform::StringGrid& grid, int row);

private:
    // The rows of one grid from its kept lines, worked out before the grid
    // is touched (off the GUI thread for filtering as you type).
    struct GridRows {
        std::size_t kept = 0;
        std::vector<std::uint32_t> rows;  // the line of each row
        // Rows left without a hash and written over by later lines.
        std::vector<std::pair<int, std::uint32_t>> writtenOver;
        // The line each row shows the cells of last: what its marks read.
        std::vector<std::uint32_t> shown;
    };
    struct Filled {
        GridRows winny;
        GridRows share;
    };
    static Filled RowsOf(const text::ResultFilter& split, const text::ResultFilter::Kept& kept);
    // Everything a rebuild shows, after the rows were chosen by filter (run
    // once the view is cleared). live: typing goes on in the filter boxes, so
    // the focus and the buttons are left where they are.
    void Rebuild(const base::StringList& results, const std::function<Filled()>& filter, bool live);
    void Fill(const base::StringList& results, Filled& filled);
    // The split of results, made when the one at hand is of another list.
    const text::ResultFilter& SplitOf(const base::StringList& results);
    // MarkRepeatsAndAdded for the rows Fill has just put in, from the marks'
    // cache.
    void MarkFilledRows(const base::StringList& results);
    // The download list's hashes into the marks' cache when its bytes
    // changed; throws as ReadHashes does when it cannot be read.
    void UpdateDownloadHashes();
    text::RepeatMarkCache::RowOf RowOfLine() const;
    Filled FilterNow(const base::StringList& results);
    // The rule of text while the switch is on and text is not empty, else
    // null; the box shows whether it is valid.
    std::shared_ptr<const RegexRule> RegexOf(const QString& text);
    void ShowKeywordState(const RegexRule* rule);
    void FilterEdited();
    void StartLiveFilter();
    void FinishLiveFilter(std::uint64_t generation, Filled& filled, bool failed);
    // Empties both grids; they read no result line afterwards.
    void ClearView();
    // Stops the delay and the filtering, and waits for it.
    void CancelLiveFilter();
    void ApplyRowFilter();
    // After a rebuild: the sort again while the switch keeps it, else the
    // rebuild's own order and no indicator.
    void KeepOrForgetSort();
    struct SortState {
        int column = -1;
        bool descending = false;
        bool byHeader = false;
    };
    SortState& SortOf(const platform::StringGrid& grid);
    SortState winnySort_, shareSort_;

    ResultViewWidgets w_;
    settings::Settings& settings_;
    platform::ProgressMeter& meter_;
    const download::DownloadListFile& downloadList_;
    PostViewer& posts_;
    std::string tempDir_;
    bool& updating_;
    std::vector<NoteSource*> noteSources_;
    std::function<bool(const platform::StringGrid&, int)> rowFilter_;

    // The live filter. filter_ holds the split of *results_ and is valid only
    // while that list is as the last Show left it: Show and Clear (the only
    // doors through which the list shown changes) cancel the job and drop or
    // rebuild it. While liveJob_ runs it alone touches filter_ and reads
    // *results_; the GUI thread joins it before touching either.
    const base::StringList* results_ = nullptr;
    std::unique_ptr<text::ResultFilter> filter_;
    // The grids' rows are indexes into the list of the last rebuild, read
    // through this. The rule: the list is changed only after ClearView (Clear,
    // or a rebuild, which starts with it), so no row points at a changed or
    // freed line.
    class ResultLines;
    std::unique_ptr<ResultLines> lines_;       // the Share grid's
    std::unique_ptr<ResultLines> winnyLines_;  // with the marks as comments

    // The marks of the Winny grid's rows, kept with what they depend on
    // between rebuilds: the numbered hashes belong to the split made as
    // filterSerial_ counted it, the download hashes to downloadBytes_. The
    // GUI thread alone touches them.
    text::RepeatMarkCache marks_;
    std::uint64_t filterSerial_ = 0;
    std::uint64_t marksSerial_ = 0;
    std::string downloadBytes_;
    bool downloadKnown_ = false;
    // From Fill to the marks: the line each Winny row shows (the last one
    // written over it) and the rows written over.
    std::vector<std::uint32_t> winnyRowLines_;
    std::vector<std::pair<int, std::uint32_t>> winnyWrittenOver_;
    std::unique_ptr<QTimer> liveTimer_;
    // Which capture each row came from: the table of captures, and whether
    // each grid shows rows of several (worked out once per rebuild, when a
    // tip first asks).
    std::unique_ptr<CaptureTips> captureTips_;
    struct Several {
        bool known = false;
        bool several = false;
    };
    Several winnySeveral_, shareSeveral_;
    std::uint64_t liveGeneration_ = 0;
    bool liveRunning_ = false;
    std::jthread liveJob_;
};

}  // namespace tavorin::view
