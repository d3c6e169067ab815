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
#include "settings/Unit3.h"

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
}
namespace tavorin::history {
class MemoryNotes;
}

using tavorin::platform::RichPane;
using tavorin::platform::StringGrid;
using tavorin::platform::TagOf;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // appDir is the program's directory for its files, ending with "/".
    // Takes the home's lock itself when it can.
    explicit TForm1(std::string appDir, QWidget* parent = nullptr);
    // With the home's lock already taken (or null when there is none).
    TForm1(std::string appDir, std::unique_ptr<QLockFile> homeLock, QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- members of the window's own -------------------------------------
    tavorin::StringList ResultList;  // result lines (CP932), in scan order
    bool Updating = false;
    std::string AppDir;  // native path ending with "/"
    std::unique_ptr<TiniUnit3> iniUnit3;
    // Held while the window runs: no other copy can own this home's files.
    std::unique_ptr<QLockFile> HomeLockFile;

    // The file name the export was saved under last (its next suggestion).
    QString ExportFileName;
    // Whether the close query has released ResultList (the close is final).
    bool Closing = false;

    // ---- controls, in nesting order --------------------------------------
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1Main = nullptr;
    QSplitter* Splitter1 = nullptr;  // PnlMain above, PnlBottom below
    QFrame* PnlMain = nullptr;
    QFrame* PnlTopTop = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* BtnGo = nullptr;
    QPushButton* BtnClear = nullptr;
    QPushButton* BtnClose = nullptr;
    QFrame* PnlTop = nullptr;
    QPushButton* BtnAll = nullptr;
    QPushButton* BtnAdd = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CmbKensaku = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CmbTrip = nullptr;
    QPushButton* BtnKensaku = nullptr;
    QLineEdit* EdtView = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabNy = nullptr;
    StringGrid* Grd = nullptr;
    QWidget* TabShare = nullptr;
    StringGrid* Grd2 = nullptr;
    QFrame* PnlBottom = nullptr;
    RichPane* MemoRes1 = nullptr;
    RichPane* MemoRes2 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* BtnToamiMake = nullptr;
    QPushButton* BtnToamiDownAdd = nullptr;
    QLabel* lblToamiMsg = nullptr;
    QPushButton* BtnClose2 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* CmbToami1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* EdtToami15 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* EdtToami2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* EdtToami3 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* EdtToami4 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* EdtToami5 = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* EdtToami6 = nullptr;
    QLabel* Label19 = nullptr;
    QComboBox* CmbToamiTrip = nullptr;
    QCheckBox* ChkDownTXTDelToami = nullptr;
    QPlainTextEdit* MemoToami = nullptr;
    QFrame* PnlMeter = nullptr;
    QToolButton* MCnt[5] = {};  // MCnt1 ... MCnt5 (object names too)

    // ---- menu -------------------------------------------------------------
    QMenuBar* Menu = nullptr;
    QMenu* Exit1 = nullptr;
    QAction* N1 = nullptr;
    QAction* FileOut = nullptr;
    QAction* MenuOpenThread = nullptr;      // スレッドファイルを開く…
    QAction* MenuClipboardWatch = nullptr;  // クリップボードを監視 (checkable)
    QAction* MenuHistory = nullptr;  // ハッシュ履歴を検索…, there while the hash memory is on
    QAction* N5 = nullptr;
    QAction* Exit2 = nullptr;
    QAction* N3 = nullptr;
    QMenu* Show2 = nullptr;
    QAction* View[6] = {};              // View0 ... View5
    QAction* ViewNote = nullptr;        // the 注意 column, there while a feature fills it
    QAction* ViewWarnOnly = nullptr;    // 警告のある行だけ表示, while the warnings are on
    QAction* ViewLiveFilter = nullptr;  // 入力しながら絞込む (the setting LiveFilter)
    QMenu* N6 = nullptr;
    QAction* MenuSort[5] = {};  // MenuSort1 ... MenuSort5
    QAction* MenuSortNote = nullptr;
    QAction* N8 = nullptr;
    QMenu* rip1 = nullptr;
    QAction* MenuTripAdd = nullptr;
    QAction* MenuTripHelp = nullptr;
    QAction* N2 = nullptr;
    QAction* MenuTrip[TiniUnit3::kTripSlots] = {};  // MenuTrip0 ... MenuTrip9
    QAction* DownLoadTXT1 = nullptr;
    QAction* N4 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* utorial1 = nullptr;
    QAction* N7 = nullptr;

    // ---- the subsystems (the meter with the controls, the others once the
    // settings are read) ---------------------------------------------------
    std::unique_ptr<tavorin::platform::LampMeter> Meter;
    std::unique_ptr<tavorin::download::DownloadListFile> DownloadList;
    std::unique_ptr<tavorin::view::PostViewer> Posts;
    std::unique_ptr<tavorin::view::ResultView> Results;
    std::unique_ptr<tavorin::view::WarningNotes> Warnings;
    std::unique_ptr<tavorin::download::CastingNetPage> CastingNet;
    std::unique_ptr<tavorin::settings::TripMenu> Trips;
    // Thread files by menu and drop, and the clipboard watch.
    std::unique_ptr<tavorin::app::ImportCommands> Imports;
    // The hash memory (last: it refreshes the result view until it goes).
    std::unique_ptr<tavorin::history::MemoryNotes> Memory;

    // ---- app: start-up, capture, close, meter ----------------------------
    void FormCreate();
    void BtnGoClick(QObject* Sender);
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void Exit2Click(QObject* Sender);
    // The meter paced by hand: reset starts a run lighting a lamp every step
    // items; count and lamp report the meter's counters.
    void StepMeter(int& count, int& lamp, bool reset, int step);
    // Writes the capture of the clipboard text; its bare name (empty when the
    // clipboard held no text) and its number of lines.
    std::string WriteCapture(const std::string& clipboardCp932, int& lineCount);
    // The TEMP directory of the captures, native, ending with "/".
    std::string TempDir() const;

    // ---- app: auxiliary commands -----------------------------------------
    void N7Click(QObject* Sender);
    void utorial1Click(QObject* Sender);
    void DownLoadTXT1Click(QObject* Sender);
    void FileOutClick(QObject* Sender);
    void MenuHistoryClick(QObject* Sender);

    // ---- view: result grids and filters ----------------------------------
    bool ScanCapture(const std::string& name, int lineCount);
    void ShowResults(const std::string& name, int lineCount);
    void ClearResultView();
    void BtnKensakuClick(QObject* Sender);
    void CmbKensakuKeyDown(QObject* Sender, int& Key);
    void BtnClearClick(QObject* Sender);
    void PageControl2Change(QObject* Sender);
    void MarkRepeatsAndAdded();

    // ---- view: layout, columns and sorting -------------------------------
    void FormResize(QObject* Sender);
    void Veiw1Clik(QObject* Sender);
    void ViewLiveFilterClick(QObject* Sender);
    void SortClick(QObject* Sender);
    // 警告のある行だけ表示: rows without a warning leave both grids.
    void ViewWarnOnlyClick(QObject* Sender);
    // The item follows the warning switch; true when rows were filtered
    // before or are now, so that the grids must be rebuilt.
    bool SyncWarnOnlyItem();
    void SortGridByColumn(StringGrid* grid, int column);

    // ---- view: post viewer and row clicks --------------------------------
    void ShowPosts(StringGrid* grid);
    void HighlightWord(RichPane* pane, const std::string& word, const QColor& color);
    void N4Click(QObject* Sender);
    void GrdClick(QObject* Sender);
    void GrdDblClick(QObject* Sender);
    void GrdMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                      int Y);
    // The double-click or right-click action (a TiniUnit3::ClickAction) on a grid.
    void RunClickAction(QObject* Sender, int action);

    // ---- download: adding rows, casting-net page -------------------------
    void ReadDownloadHashes(tavorin::StringList& hashes);
    void AppendToDownloadList(const tavorin::StringList& lines);
    void AddRowsToDownloadList(int firstRow, int lastRow);
    void BtnAddClick(QObject* Sender);
    void BtnAllClick(QObject* Sender);
    void BtnToamiMakeClick(QObject* Sender);
    void BtnToamiDownAddClick(QObject* Sender);
    void CmbToamiKeyDown(QObject* Sender, int& Key);

    // ---- settings: dialog and registered trips ---------------------------
    void OptionClick(QObject* Sender);
    // After the settings dialog: what its switches turn on or off shows now.
    void SettingsChanged();
    void RefreshTripMenu();
    void MenuTripClick(QObject* Sender);
    void MenuTripAddClick(QObject* Sender);
    void MenuTripHelpClick(QObject* Sender);

    // ---- app: thread files and the clipboard watch -----------------------
    void OpenThreadFileClick(QObject* Sender);
    void ClipboardWatchClick(QObject* Sender);
    // Each file (native paths, in order) becomes a capture scanned as 検索
    // does; the problems of all files are told in one message at the end.
    void ImportThreadFiles(const QStringList& paths);

    // ---- saved: result sets ----------------------------------------------
    void N1Click(QObject* Sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenu();
    void WireEvents();
    void BuildSubsystems();
    void BuildImportItems();
};

// The one main window of the run (set by its constructor).
extern TForm1* Form1;
