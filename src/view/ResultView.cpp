// The result list and its two grids: the scan of a new capture, the rebuild
// through the keyword and trip filters, and the page captions.
#include "view/ResultView.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "base/FileSystem.h"
#include "platform/ComboItems.h"
#include "platform/Cp932Codec.h"
#include "platform/Guard.h"
#include "platform/ProgressMeter.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "text/PostHeader.h"
#include "text/ResultFields.h"
#include "text/TextFields.h"
#include "text/ThreadScan.h"
#include "view/CaptureTips.h"
#include "view/NoteSource.h"
#include "view/PostViewer.h"
#include "view/RegexRule.h"

namespace tavorin::view {

namespace p = tavorin::platform;
using p::StringGrid;

namespace {

bool HoldsHits(const StringGrid* grid) { return !grid->Cell(text::kHashCol, 1).empty(); }

int HitCount(const StringGrid* grid) { return HoldsHits(grid) ? grid->RowCount() - 1 : 0; }

void SetPageCaption(QTabWidget* pages, QWidget* page, const QString& caption)
{
    pages->setTabText(pages->indexOf(page), caption);
}

}  // namespace

// The cells of a result line as the grids show them, cut when asked.
class ResultView::ResultLines : public p::RowSource {
public:
    int CellsOf(std::uint32_t index, std::string_view* cells, int max) const override
    {
        // The cells of one row are mostly asked for one after another (the
        // marks read two of each row, a painted row all of them).
        const text::ResultFields& fields = Cut(index);
        const int n = std::min(fields.cells, max);
        std::copy_n(fields.field, n, cells);
        // A Winny row shows its mark in place of the line's own comment.
        if (marks && n > text::kCommentCol) cells[text::kCommentCol] = marks->CommentOf(index);
        return n;
    }
    std::string_view CellOf(std::uint32_t index, int col, int max) const override
    {
        // A mark is made when asked; reading the other cells makes none.
        // Only a line with a hash has a mark, and so more than two cells.
        if (marks && col == text::kCommentCol && col < max) return marks->CommentOf(index);
        const text::ResultFields& fields = Cut(index);
        return col < std::min(fields.cells, max) ? fields.field[col] : std::string_view();
    }
    void SetList(const base::StringList* lines)
    {
        list = lines;
        list_ = ++lists_;
    }
    const base::StringList* list = nullptr;
    const text::RepeatMarkCache* marks = nullptr;

private:
    struct Last {
        std::uint64_t list = 0;
        std::uint32_t index = UINT32_MAX;
        text::ResultFields fields;
    };
    // Each thread keeps the row it cut last, so that note sources may read
    // rows side by side while the GUI thread waits for them.
    const text::ResultFields& Cut(std::uint32_t index) const
    {
        thread_local Last last;
        if (last.list != list_ || last.index != index) {
            last.fields.Split((*list)[index]);
            last.list = list_;
            last.index = index;
        }
        return last.fields;
    }
    // Every list set, in any view, has a number of its own.
    static inline std::atomic<std::uint64_t> lists_{0};
    std::uint64_t list_ = 0;
};

ResultView::ResultView(const ResultViewWidgets& widgets, settings::Settings& settings,
                       p::ProgressMeter& meter, const download::DownloadListFile& downloadList,
                       PostViewer& posts, std::string tempDir, bool& updating)
    : w_(widgets),
      settings_(settings),
      meter_(meter),
      downloadList_(downloadList),
      posts_(posts),
      tempDir_(std::move(tempDir)),
      updating_(updating),
      lines_(std::make_unique<ResultLines>()),
      winnyLines_(std::make_unique<ResultLines>()),
      liveTimer_(std::make_unique<QTimer>()),
      captureTips_(std::make_unique<CaptureTips>(tempDir_, settings.postHeaderRule))
{
    winnyLines_->marks = &marks_;
    liveTimer_->setSingleShot(true);
    liveTimer_->setInterval(kLiveDelayMs);
    QObject::connect(liveTimer_.get(), &QTimer::timeout, liveTimer_.get(),
                     [this] { p::Guarded(w_.winny->window(), [this] { StartLiveFilter(); }); });
    // Only the user's edits: the program's own writes into the boxes come
    // with a rebuild of their own.
    if (QLineEdit* edit = w_.keywordBox->lineEdit())
        QObject::connect(edit, &QLineEdit::textChanged, liveTimer_.get(),
                         [this] { KeywordAccepted(); });
    for (QComboBox* box : {w_.keywordBox, w_.tripBox}) {
        if (QLineEdit* edit = box->lineEdit())
            QObject::connect(edit, &QLineEdit::textEdited, liveTimer_.get(),
                             [this] { FilterEdited(); });
        QObject::connect(box, &QComboBox::textActivated, liveTimer_.get(),
                         [this] { FilterEdited(); });
    }
    for (StringGrid* grid : {w_.winny, w_.share}) {
        grid->OnCellTip = [this](const StringGrid& g, int col, int row) {
            return col == text::kPostCol ? PostNumberTip(g, row) : QString();
        };
        QHeaderView* header = grid->horizontalHeader();
        header->setSectionsClickable(true);
        QObject::connect(header, &QHeaderView::sectionClicked, liveTimer_.get(),
                         [this, grid](int column) {
                             p::Guarded(grid->window(), [&] { HeaderClicked(*grid, column); });
                         });
    }
}

ResultView::SortState& ResultView::SortOf(const StringGrid& grid)
{
    return &grid == w_.share ? shareSort_ : winnySort_;
}

void ResultView::SortBy(StringGrid& grid, int column, bool descending, bool byHeader)
{
    if (column < 0 || column >= grid.ColCount()) return;
    SortByColumn(grid, column);
    const int dataRows = grid.RowCount() - 1;
    if (descending && dataRows >= 2) {
        std::vector<int> order;
        order.reserve(static_cast<std::size_t>(dataRows));
        for (int r = dataRows; r >= 1; --r) order.push_back(r);
        grid.PermuteDataRows(order);
    }
    SortOf(grid) = {column, descending, byHeader};
    QHeaderView* header = grid.horizontalHeader();
    header->setSortIndicatorShown(byHeader);
    header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (onSorted) onSorted(grid, column);
}

void ResultView::HeaderClicked(StringGrid& grid, int column)
{
    const SortState state = SortOf(grid);
    const std::vector<std::string> selected = grid.RowCells(grid.Row());
    SortBy(grid, column, state.column == column && !state.descending, true);
    // The selected line follows its row: else the highlight would move to
    // another line while the post pane still shows the old one. Equal rows
    // show the same, so the first equal one will do.
    const int columns = std::min(grid.ColCount(), static_cast<int>(selected.size()));
    auto isSelected = [&](int row) {
        for (int col = 0; col < columns; ++col)
            if (grid.Cell(col, row) != selected[static_cast<std::size_t>(col)]) return false;
        return true;
    };
    if (isSelected(grid.Row())) return;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (!isSelected(row)) continue;
        grid.SetRow(row);
        grid.scrollTo(grid.model()->index(row - 1, column));
        return;
    }
}

void ResultView::KeepOrForgetSort()
{
    for (StringGrid* grid : {w_.winny, w_.share}) {
        const SortState state = SortOf(*grid);
        if (state.column < 0) continue;
        if (settings_.keepSortAfterFilter) {
            SortBy(*grid, state.column, state.descending, state.byHeader);
        } else {
            SortOf(*grid) = {};
            grid->horizontalHeader()->setSortIndicatorShown(false);
        }
    }
}

ResultView::~ResultView()
{
    CancelLiveFilter();
    // The grids may outlive the view: they keep a blank row of their own.
    for (StringGrid* grid : {w_.winny, w_.share}) {
        grid->SetRowCount(2);
        grid->DetachSourceRows();
    }
}

void ResultView::SetHeaders()
{
    for (int col = 0; col < text::kSetColumns; ++col)
        w_.winny->SetCell(col, 0, p::Cp932FromUtf8(text::kResultColumns[col].header));
    for (int col = 0; col < text::kSetColumns; ++col)
        w_.share->SetCell(col, 0, w_.winny->Cell(col, 0));
    // Share hashes carry no comments.
    w_.share->SetCell(text::kCommentCol, 0, "");
}

bool ResultView::Scan(base::StringList& results, const std::string& name, int lineCount)
{
    // Results go straight into the list, so lines found before a read error
    // stay there, and each trip is offered once per scan.
    struct Sink : text::ScanSink {
        Sink(base::StringList& r, QComboBox* t, p::ProgressMeter& m)
            : results(r), tripBox(t), meter(m)
        {
        }
        void OnLine() override { meter.Step(); }
        void OnResult(const std::string& resultLine, std::string_view trip) override
        {
            results.push_back(resultLine);
            if (!trip.empty() && offered.emplace(trip).second)
                p::AddUniqueItem(tripBox, std::string(trip), false);
        }
        base::StringList& results;
        QComboBox* tripBox;
        p::ProgressMeter& meter;
        std::unordered_set<std::string> offered;
    };

    Sink sink(results, w_.tripBox, meter_);
    meter_.Start(static_cast<std::size_t>(std::max(lineCount, 0)));
    // The post header rule may have changed in the settings since the last scan.
    return text::ScanThreadFile(tempDir_ + name, name, settings_.postHeaderRule, sink);
}

void ResultView::Show(base::StringList& results, const std::string& name, int lineCount)
{
    if (results.empty() && lineCount == 0) return;
    // This rebuild is the one that counts, and the list may grow under it.
    CancelLiveFilter();
    results_ = &results;
    Rebuild(
        results,
        [&] {
            if (!name.empty() && !Scan(results, name, lineCount))
                base::DeleteFileNoThrow(tempDir_ + name);
            return FilterNow(results);
        },
        false);
}

void ResultView::ShowCounts()
{
    SetPageCaption(w_.gridPages, w_.sharePage,
                   QStringLiteral("Share？ %1件").arg(HitCount(w_.share)));
    SetPageCaption(w_.gridPages, w_.winnyPage,
                   QStringLiteral("検索結果  %1件").arg(HitCount(w_.winny)));
}

void ResultView::Rebuild(const base::StringList& results, const std::function<Filled()>& filter,
                         bool live)
{
    // The split is kept only for filtering as you type.
    const auto dropSplit = qScopeGuard([this] {
        if (settings_.liveFilter != 1) filter_.reset();
    });
    {
        // The window comes back also when the scan, the filling or the marks
        // fail on the way; an error then leaves before the selection below.
        const auto restore = qScopeGuard([this, live] {
            SetPageCaption(w_.gridPages, w_.sharePage,
                           QStringLiteral("Share？ %1件").arg(HitCount(w_.share)));
            if (live) return;
            w_.meterPanel->hide();
            w_.goButton->setEnabled(true);
            w_.goButton->setFocus();
            w_.winny->show();
        });

        if (!live) {
            w_.winny->hide();
            w_.goButton->setEnabled(false);
        }
        {
            // One reset of each view for the whole rebuild instead of a signal
            // per row.
            StringGrid::UpdateScope winnyUpdate(w_.winny);
            StringGrid::UpdateScope shareUpdate(w_.share);
            ClearView();
            if (!live) {
                meter_.Start(0);  // dark lamps before the meter shows
                w_.meterPanel->show();
            }

            Filled filled = filter();
            Fill(results, filled);
            SetPageCaption(w_.gridPages, w_.winnyPage,
                           QStringLiteral("検索結果  %1件").arg(HitCount(w_.winny)));
            MarkFilledRows(results);
            RefreshNotes();
            ApplyRowFilter();
            KeepOrForgetSort();
        }
    }

    // The last row's click fills the selected-row line and the trip menu,
    // while the posts are shown once, below.
    {
        const QScopedValueRollback<bool> quiet(updating_, true);
        w_.winny->SetRow(w_.winny->RowCount() - 1);
    }
    if (!settings_.clickActionShowsPosts()) posts_.Show(*w_.winny);
}

ResultView::Filled ResultView::FilterNow(const base::StringList& results)
{
    const QString text = w_.keywordBox->currentText();
    const std::string trip = p::ToCp932(w_.tripBox->currentText());
    filter_ = std::make_unique<text::ResultFilter>(results);
    ++filterSerial_;
    // The split stays for the rows and their marks; after the rebuild only
    // for filtering as you type.
    if (const std::shared_ptr<const RegexRule> rule = RegexOf(text)) {
        // New rows are shown all the same, without the keyword, while the
        // box says what is wrong.
        if (!rule->Valid()) return RowsOf(*filter_, filter_->Filter(std::string_view(), trip));
        return RowsOf(*filter_, filter_->Filter(*rule, trip));
    }
    return RowsOf(*filter_, filter_->Filter(p::ToCp932(text), trip));
}

std::shared_ptr<const RegexRule> ResultView::RegexOf(const QString& text)
{
    std::shared_ptr<const RegexRule> rule;
    if (settings_.regexFilter && !text.isEmpty()) rule = std::make_shared<RegexRule>(text);
    ShowKeywordState(rule.get());
    return rule;
}

void ResultView::ShowKeywordState(const RegexRule* rule)
{
    if (QLineEdit* edit = w_.keywordBox->lineEdit())
        ShowPatternState(*edit, rule, w_.keywordBox->palette());
}

bool ResultView::KeywordAccepted()
{
    const std::shared_ptr<const RegexRule> rule = RegexOf(w_.keywordBox->currentText());
    return !rule || rule->Valid();
}

const text::ResultFilter& ResultView::SplitOf(const base::StringList& results)
{
    if (!filter_ || &filter_->Lines() != &results || filter_->LineCount() != results.size()) {
        filter_ = std::make_unique<text::ResultFilter>(results);
        ++filterSerial_;
    }
    return *filter_;
}

ResultView::Filled ResultView::RowsOf(const text::ResultFilter& split,
                                      const text::ResultFilter::Kept& kept)
{
    Filled filled;
    for (const auto& [grid, lines] :
         {std::pair{&filled.winny, &kept.winny}, {&filled.share, &kept.share}}) {
        grid->kept = lines->size();
        if (lines->empty()) continue;
        // Each line takes a new row, but a row left without a hash (a saved
        // or edited list may hold such lines) is written over by the next
        // line: those rare writes go in as cells of their own.
        std::vector<std::uint32_t>& rows = grid->rows;
        rows.reserve(lines->size());
        bool hashless = true;  // the cleared row
        for (const std::uint32_t i : *lines) {
            if (rows.empty() || !hashless) {
                rows.push_back(i);
                hashless = true;
            } else {
                grid->writtenOver.emplace_back(static_cast<int>(rows.size()), i);
            }
            if (split.HasHashCell(i)) hashless = split.HashOf(i).empty();
        }
    }
    // The marks read a row's cells of the line written last into it.
    filled.winny.shown = filled.winny.rows;
    for (const auto& [row, i] : filled.winny.writtenOver)
        filled.winny.shown[static_cast<std::size_t>(row - 1)] = i;
    return filled;
}

void ResultView::Fill(const base::StringList& results, Filled& filled)
{
    lines_->SetList(&results);
    winnyLines_->SetList(&results);
    SplitOf(results);
    meter_.Start(filled.winny.kept + filled.share.kept);
    for (std::size_t i = filled.winny.kept + filled.share.kept; i > 0; --i) meter_.Step();
    winnyRowLines_ = std::move(filled.winny.shown);
    text::ResultFields fields;
    for (const auto& [grid, source, rows] : {std::tuple{w_.winny, winnyLines_.get(), &filled.winny},
                                             std::tuple{w_.share, lines_.get(), &filled.share}}) {
        if (rows->kept == 0) continue;
        grid->SetSourceRows(source, std::move(rows->rows));
        for (const auto& [row, i] : rows->writtenOver) {
            fields.Split(results[i]);
            grid->SetRowCells(row, fields.field, fields.cells);
        }
    }
    winnyWrittenOver_ = std::move(filled.winny.writtenOver);
}

void ResultView::FilterEdited()
{
    if (settings_.liveFilter != 1) return;
    // The key makes a filtering under way stale; the delay starts again.
    ++liveGeneration_;
    if (liveJob_.joinable()) liveJob_.request_stop();
    liveTimer_->start();
}

void ResultView::StartLiveFilter()
{
    if (settings_.liveFilter != 1 || results_ == nullptr || results_->empty()) return;
    if (liveJob_.joinable()) {
        liveJob_.request_stop();
        liveJob_.join();
    }
    liveRunning_ = false;
    // The split is of the list shown, unless that changed behind the view.
    if (filter_ && (&filter_->Lines() != results_ || filter_->LineCount() != results_->size()))
        filter_.reset();
    // What 絞込み would filter by, without writing it into the box.
    std::string keyword =
        text::ReplaceAll(p::ToCp932(w_.keywordBox->currentText()), text::kFullWidthSpace, " ");
    std::shared_ptr<const RegexRule> rule =
        RegexOf(QString(w_.keywordBox->currentText()).replace(QChar(0x3000), QLatin1Char(' ')));
    if (rule && !rule->Valid()) return;  // the grids stay as they are
    std::string trip = p::ToCp932(w_.tripBox->currentText());
    const std::uint64_t generation = ++liveGeneration_;
    liveRunning_ = true;
    liveJob_ = std::jthread([this, keyword = std::move(keyword), rule = std::move(rule),
                             trip = std::move(trip), generation](std::stop_token stop) {
        auto filled = std::make_shared<Filled>();
        bool failed = false;
        try {
            if (!filter_) {
                filter_ = std::make_unique<text::ResultFilter>(*results_);
                ++filterSerial_;
            }
            text::ResultFilter::Kept kept =
                rule ? filter_->Filter(*rule, trip, stop) : filter_->Filter(keyword, trip, stop);
            if (!stop.stop_requested()) *filled = RowsOf(*filter_, kept);
        } catch (...) {
            // The GUI thread filters again itself and reports what fails there.
            failed = true;
        }
        if (stop.stop_requested()) return;
        QMetaObject::invokeMethod(
            liveTimer_.get(),
            [this, generation, filled, failed] {
                p::Guarded(w_.winny->window(),
                           [&] { FinishLiveFilter(generation, *filled, failed); });
            },
            Qt::QueuedConnection);
    });
}

void ResultView::FinishLiveFilter(std::uint64_t generation, Filled& filled, bool failed)
{
    if (generation != liveGeneration_) return;  // a key came after
    liveJob_.join();                            // it has handed its rows over
    liveRunning_ = false;
    if (failed) {
        Rebuild(
            *results_, [this] { return FilterNow(*results_); }, true);
    } else {
        Rebuild(
            *results_, [&filled] { return std::move(filled); }, true);
    }
}

void ResultView::CancelLiveFilter()
{
    liveTimer_->stop();
    ++liveGeneration_;
    if (liveJob_.joinable()) {
        liveJob_.request_stop();
        liveJob_.join();
    }
    liveRunning_ = false;
}

bool ResultView::LiveFilterPending() const { return liveTimer_->isActive() || liveRunning_; }

void ResultView::Clear()
{
    CancelLiveFilter();
    filter_.reset();
    ClearView();
    captureTips_->Forget();
}

QString ResultView::PostNumberTip(const StringGrid& grid, int row)
{
    if (!HoldsHits(&grid) || row < 1 || row >= grid.RowCount()) return QString();
    Several& several = &grid == w_.share ? shareSeveral_ : winnySeveral_;
    if (!several.known) {
        // Stops at the first row of another capture; sorting keeps the answer.
        const std::string_view first = grid.Cell(text::kCaptureCol, 1);
        several.several = false;
        for (int r = 2; r < grid.RowCount() && !several.several; ++r)
            several.several = grid.Cell(text::kCaptureCol, r) != first;
        several.known = true;
    }
    if (!several.several) return QString();
    return captureTips_->TipOf(std::string(grid.Cell(text::kCaptureCol, row)));
}

void ResultView::ClearView()
{
    const auto enable = qScopeGuard([this] { w_.clearButton->setEnabled(true); });
    w_.clearButton->setEnabled(false);

    w_.pages->setCurrentWidget(w_.mainPage);
    w_.gridPages->setCurrentWidget(w_.winnyPage);
    posts_.Clear();
    w_.castingNetMessage->clear();
    SetPageCaption(w_.gridPages, w_.sharePage, QStringLiteral("Share？"));
    SetPageCaption(w_.gridPages, w_.winnyPage, QStringLiteral("検索結果"));
    w_.rowLine->clear();
    for (StringGrid* grid : {w_.winny, w_.share}) {
        grid->SetRowCount(2);
        grid->DetachSourceRows();
        grid->ClearRow(1);
    }
    marks_.ClearMarks();
    winnySeveral_ = shareSeveral_ = Several{};
}

void ResultView::AddNoteSource(NoteSource* source) { noteSources_.push_back(source); }

bool ResultView::NotesOn() const
{
    return std::any_of(noteSources_.begin(), noteSources_.end(),
                       [](const NoteSource* s) { return s->Enabled(); });
}

void ResultView::RefreshNotes()
{
    const bool on = NotesOn();
    w_.noteItem->setVisible(on);
    w_.noteSortItem->setVisible(on);
    w_.noteItem->setChecked(on && settings_.noteWidth != 0);
    const std::string header = on ? p::Cp932FromUtf8(text::kNoteHeader) : std::string();
    for (StringGrid* grid : {w_.winny, w_.share}) {
        grid->SetNoteColumn(on, header);
        if (!on) continue;
        grid->SetNoteAlertColor(settings_.colouring ? QColor(Qt::red) : QColor());
        // A grid showing only its blank row has nothing to note.
        if (!HoldsHits(grid)) {
            grid->SetNote(1, {}, {});
            continue;
        }
        const int rows = grid->RowCount() - 1;
        std::vector<NoteSource*> enabled;
        for (NoteSource* source : noteSources_)
            if (source->Enabled()) enabled.push_back(source);
        std::vector<RowNote> cells(static_cast<std::size_t>(rows));
        // One source fills the cells itself: a million rows are not made and
        // merged twice.
        if (enabled.size() == 1) {
            enabled.front()->Annotate(*grid, cells);
        } else {
            std::vector<RowNote> parts(cells.size());
            for (NoteSource* source : enabled) {
                for (RowNote& part : parts) part = RowNote{};
                source->Annotate(*grid, parts);
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    // One cell holds every feature's part: texts side by
                    // side, tips one below the other.
                    if (!parts[i].text.empty()) {
                        if (!cells[i].text.empty()) cells[i].text += ' ';
                        cells[i].text += parts[i].text;
                    }
                    if (!parts[i].tip.empty()) {
                        if (!cells[i].tip.empty()) cells[i].tip += "\r\n\r\n";
                        cells[i].tip += parts[i].tip;
                    }
                }
            }
        }
        grid->SetNotes(std::move(cells));
    }
}

void ResultView::SetRowFilter(std::function<bool(const StringGrid&, int)> keep)
{
    rowFilter_ = std::move(keep);
}

void ResultView::ApplyRowFilter()
{
    if (!rowFilter_) return;
    for (StringGrid* grid : {w_.winny, w_.share}) {
        if (!HoldsHits(grid)) continue;
        // The kept rows move to the front in their order, with their notes;
        // the others are cut off.
        std::vector<int> order;
        std::vector<int> dropped;
        for (int r = 1; r < grid->RowCount(); ++r)
            (rowFilter_(*grid, r) ? order : dropped).push_back(r);
        if (dropped.empty()) continue;
        const int kept = static_cast<int>(order.size());
        order.insert(order.end(), dropped.begin(), dropped.end());
        grid->PermuteDataRows(order);
        grid->SetRowCount(std::max(kept, 1) + 1);
        if (kept == 0) grid->ClearRow(1);
    }
    SetPageCaption(w_.gridPages, w_.winnyPage,
                   QStringLiteral("検索結果  %1件").arg(HitCount(w_.winny)));
}

std::string ResultView::RowSummary(const StringGrid& grid, int row)
{
    return text::RowSummaryLine(grid.Cell(text::kFileCol, row), grid.Cell(text::kTripCol, row),
                                grid.Cell(text::kSizeCol, row), grid.Cell(text::kHashCol, row));
}

}  // namespace tavorin::view
