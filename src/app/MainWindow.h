#pragma once
// The main window: the form and the go-between of the subsystems. Its
// handlers hand the work to the subsystem objects below (each the class of
// its own folder, knowing nothing of this form); the flows that cross
// subsystems (row clicks, choosing a registered trip, loading a saved set)
// are written here.
#include <QColor>
#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "platform/Tags.h"
#include "settings/Settings.h"
#include "text/ResultColumns.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QLockFile;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QWidget;

namespace tavorin::platform {
class RichPane;
class ShareSplitter;
class StringGrid;
}  // namespace tavorin::platform

namespace tavorin::platform {
class LampMeter;
}
namespace tavorin::download {
class CastingNetPage;
class DownloadListFile;
}  // namespace tavorin::download
namespace tavorin::view {
class PostViewer;
class ResultView;
class WarningNotes;
}  // namespace tavorin::view
namespace tavorin::settings {
class TripMenu;
}
namespace tavorin::app {
class ImportCommands;
struct ScannedCapture;
}  // namespace tavorin::app
namespace tavorin::history {
class MemoryNotes;
}
namespace tavorin::testing {
class WindowDriver;
}

using tavorin::platform::RichPane;
using tavorin::platform::StringGrid;
using tavorin::platform::TagOf;
namespace tavorin::app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // appDir is the program's directory for its files, ending with "/".
    // Takes the home's lock itself when it can.
    explicit MainWindow(std::string appDir, QWidget* parent = nullptr);
    // With the home's lock already taken (or null when there is none).
    MainWindow(std::string appDir, std::unique_ptr<QLockFile> homeLock, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The result lines (CP932), in scan order: what the grids show.
    tavorin::base::StringList resultLines;
    // Whether this window holds its home's lock (a second copy does not).
    bool holdsHomeLock() const { return homeLock != nullptr; }

    // ---- app: start-up, capture, close, meter ----------------------------
    void startUp();
    void searchClipboard(QObject* Sender);
    void queryClose(bool& CanClose);
    void finishClose();
    void quit(QObject* Sender);
    // The meter paced by hand: reset starts a run lighting a lamp every step
    // items; count and lamp report the meter's counters.
    void stepMeter(int& count, int& lamp, bool reset, int step);
    // Writes the capture of the clipboard text; its bare name (empty when the
    // clipboard held no text) and its number of lines.
    std::string writeCapture(const std::string& clipboardCp932, int& lineCount);
    // The TEMP directory of the captures, native, ending with "/".
    std::string tempDir() const;
    // A line in the status bar: what a search, an import or an add did.
    void tell(const QString& text);

    // ---- app: auxiliary commands -----------------------------------------
    void showVersion(QObject* Sender);
    void showGuide(QObject* Sender);
    void openDownloadList(QObject* Sender);
    void exportList(QObject* Sender);
    void showHistory(QObject* Sender);

    // ---- view: result grids and filters ----------------------------------
    bool scanCapture(const std::string& name, int lineCount);
    void showResults(const std::string& name, int lineCount);
    void clearResultView();
    void applyFilter(QObject* Sender);
    void keywordKeyDown(QObject* Sender, int& Key);
    void tripKeyDown(QObject* Sender, int& Key);
    // Ctrl+F: the keyword box, its text selected, on the results page.
    void focusKeyword(QObject* Sender);
    void clearResults(QObject* Sender);
    void gridTabChanged(QObject* Sender);
    void markRepeatsAndAdded();

    // ---- view: layout, columns and sorting -------------------------------
    void layOutPanels(QObject* Sender);
    void toggleColumn(QObject* Sender);
    void toggleLiveFilter(QObject* Sender);
    void toggleRegexFilter(QObject* Sender);
    // The keyword means something else now: the box and the grids follow.
    void regexSwitchChanged();
    void sortChosen(QObject* Sender);
    // 警告のある行だけ表示: rows without a warning leave both grids.
    void toggleWarnOnly(QObject* Sender);
    // The item follows the warning switch; true when rows were filtered
    // before or are now, so that the grids must be rebuilt.
    bool syncWarnOnlyItem();
    void sortGridByColumn(StringGrid* grid, int column);

    // ---- view: post viewer and row clicks --------------------------------
    void showPosts(StringGrid* grid);
    void togglePosts(QObject* Sender);
    void gridClicked(QObject* Sender);
    void gridDoubleClicked(QObject* Sender);
    void gridMousePressed(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                          int X, int Y);
    // The double-click or right-click action (a Settings::ClickAction) on a grid.
    void runClickAction(QObject* Sender, int action);
    // The row menu of a right click while no right-click action is set.
    void showRowMenu(StringGrid* grid, int x, int y);
    // The selected rows of the grid onto the clipboard, one line each: the
    // export's line (Ctrl+C), or one field of each.
    void copyRows(QObject* Sender);
    void copyRowField(StringGrid* grid, int col);

    // ---- download: adding rows, casting-net page -------------------------
    void readDownloadHashes(tavorin::base::StringList& hashes);
    void appendToDownloadList(const tavorin::base::StringList& lines);
    void addRowsToDownloadList(int firstRow, int lastRow);
    void addSelectedRows(QObject* Sender);
    void addAllRows(QObject* Sender);
    void makeNetLines(QObject* Sender);
    void addNetLines(QObject* Sender);
    void netKeyDown(QObject* Sender, int& Key);

    // ---- settings: dialog and registered trips ---------------------------
    void showSettings(QObject* Sender);
    // After the settings dialog: what its switches turn on or off shows now.
    void settingsChanged();
    void refreshTripMenu();
    void tripChosen(QObject* Sender);
    void addTrip(QObject* Sender);
    void showTripHelp(QObject* Sender);

    // ---- app: thread files and the clipboard watch -----------------------
    void openThreadFiles(QObject* Sender);
    void toggleClipboardWatch(QObject* Sender);
    // Each file (native paths, in order) becomes a capture scanned as 検索
    // does; the problems of all files are told in one message at the end.
    void importThreadFiles(const QStringList& paths);

    // ---- saved: result sets ----------------------------------------------
    void showSavedSets(QObject* Sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tests' driver finds the controls by their object names; here it
    // reaches what no control shows: the settings, the rebuild flag and the
    // subsystems (their counters, a pending timer, a tip).
    friend class tavorin::testing::WindowDriver;

    // ---- members of the window's own -------------------------------------
    bool updating = false;
    std::string appDir;  // native path ending with "/"
    std::unique_ptr<settings::Settings> settings;
    // Held while the window runs: no other copy can own this home's files.
    std::unique_ptr<QLockFile> homeLock;

    // The file name the export was saved under last (its next suggestion).
    QString exportFileName;
    // Whether the close query has released ResultList (the close is final).
    bool closing = false;

    // ---- controls, in nesting order --------------------------------------
    QTabWidget* mainTabs = nullptr;
    QWidget* resultsPage = nullptr;
    // resultPanel above, postPanel below
    tavorin::platform::ShareSplitter* resultSplitter = nullptr;
    QFrame* resultPanel = nullptr;
    QFrame* toolPanel = nullptr;
    QFrame* commandStrip = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* closeButton = nullptr;
    QFrame* filterStrip = nullptr;
    QPushButton* addAllButton = nullptr;
    QPushButton* addButton = nullptr;
    QLabel* keywordLabel = nullptr;
    QComboBox* keywordBox = nullptr;
    QLabel* tripLabel = nullptr;
    QComboBox* tripBox = nullptr;
    QPushButton* filterButton = nullptr;
    QLineEdit* rowSummary = nullptr;
    QTabWidget* gridTabs = nullptr;
    QWidget* winnyPage = nullptr;
    StringGrid* winnyGrid = nullptr;
    QWidget* sharePage = nullptr;
    StringGrid* shareGrid = nullptr;
    QFrame* postPanel = nullptr;
    tavorin::platform::ShareSplitter* postSplitter = nullptr;  // postPane, answerPane
    RichPane* postPane = nullptr;
    RichPane* answerPane = nullptr;
    QWidget* netPage = nullptr;
    QFrame* netStrip = nullptr;
    QPushButton* netMakeButton = nullptr;
    QPushButton* netAddButton = nullptr;
    QLabel* netMessage = nullptr;
    QPushButton* netCloseButton = nullptr;
    QLabel* netTitleLabel = nullptr;
    QComboBox* netTitleBox = nullptr;
    QLabel* netPrefixLabel = nullptr;
    QComboBox* netPrefixBox = nullptr;
    QLabel* netFirstLabel = nullptr;
    QLineEdit* netFirstEdit = nullptr;
    QLabel* netRangeLabel = nullptr;
    QLineEdit* netLastEdit = nullptr;
    QLabel* netSuffixLabel = nullptr;
    QComboBox* netSuffixBox = nullptr;
    QLabel* netMinSizeLabel = nullptr;
    QLineEdit* netMinSizeEdit = nullptr;
    QLabel* netMaxSizeLabel = nullptr;
    QLineEdit* netMaxSizeEdit = nullptr;
    QLabel* netTripLabel = nullptr;
    QComboBox* netTripBox = nullptr;
    QCheckBox* netDeleteWhenDone = nullptr;
    QPlainTextEdit* netMemo = nullptr;
    QFrame* meterPanel = nullptr;
    QToolButton* meterLamps[5] = {};  // object names meterLamp1 ... meterLamp5

    // ---- menu -------------------------------------------------------------
    QMenuBar* mainMenu = nullptr;
    QMenu* menuFile = nullptr;
    QAction* actSavedSets = nullptr;
    QAction* actExport = nullptr;
    QAction* actOpenThread = nullptr;      // スレッドファイルを開く…
    QAction* actClipboardWatch = nullptr;  // クリップボードを監視 (checkable)
    QAction* actHistory = nullptr;  // ハッシュ履歴を検索…, there while the hash memory is on
    QAction* fileSeparator = nullptr;
    QAction* actQuit = nullptr;
    QAction* actSettings = nullptr;
    QMenu* menuColumns = nullptr;
    QAction* actColumns[tavorin::text::kSetColumns] = {};  // object names actColumn0 ... actColumn5
    QAction* actNoteColumn = nullptr;   // the 注意 column, there while a feature fills it
    QAction* actWarnOnly = nullptr;     // 警告のある行だけ表示, while the warnings are on
    QAction* actLiveFilter = nullptr;   // 入力しながら絞込む (the setting LiveFilter)
    QAction* actRegexFilter = nullptr;  // 正規表現で絞込む (the setting RegexFilter)
    QMenu* menuSort = nullptr;
    // Object names actSort1 ... actSort5 and actSortHash (the last one).
    QAction* actSort[tavorin::text::kSetColumns] = {};
    QAction* actSortNote = nullptr;
    QAction* actSortHash = nullptr;  // actSort[kHashCol], never ticked
    QMenu* menuTrips = nullptr;
    QAction* actTripAdd = nullptr;
    QAction* actTripHelp = nullptr;
    QAction* tripSeparator = nullptr;
    QAction* actTrips[settings::Settings::kTripSlots] =
        {};  // actTrip0 ... actTrip9, captioned by the trip menu
    QAction* actOpenDownloadList = nullptr;
    QAction* actTogglePosts = nullptr;
    QMenu* menuHelp = nullptr;
    QAction* actGuide = nullptr;
    QAction* actVersion = nullptr;
    // In no menu: F5 presses 検索, Ctrl+F goes to the keyword box.
    QAction* actSearchKey = nullptr;
    QAction* actKeywordKey = nullptr;

    // ---- the subsystems (the meter with the controls, the others once the
    // settings are read) ---------------------------------------------------
    std::unique_ptr<tavorin::platform::LampMeter> meter;
    std::unique_ptr<tavorin::download::DownloadListFile> downloadList;
    std::unique_ptr<tavorin::view::PostViewer> postViewer;
    std::unique_ptr<tavorin::view::ResultView> resultView;
    std::unique_ptr<tavorin::view::WarningNotes> warningNotes;
    std::unique_ptr<tavorin::download::CastingNetPage> castingNet;
    std::unique_ptr<tavorin::settings::TripMenu> tripMenu;
    // Thread files by menu and drop, and the clipboard watch.
    std::unique_ptr<tavorin::app::ImportCommands> imports;
    // The hash memory (last: it refreshes the result view until it goes).
    std::unique_ptr<tavorin::history::MemoryNotes> memoryNotes;

    // The window as it was left (the switch KeepWindowPlace): the rectangle
    // put back on a screen there is, the splitters holding their shares;
    // recorded at close. Off, the window opens and lays out as it always did.
    void restorePlace();
    void recordPlace();
    // The splitters follow the switch (at start and after the settings).
    void followPlaceSwitch();

    void buildControls();
    void buildMenu();
    void wireEvents();
    void buildSubsystems();
    void buildImportItems();
    // The imports' scan of one file's text and the rebuild after the last.
    void scanImportedText(const std::string& cp932, tavorin::app::ScannedCapture& capture);
    void showImportedScans(const std::vector<tavorin::app::ScannedCapture>& captures);
};

}  // namespace tavorin::app
