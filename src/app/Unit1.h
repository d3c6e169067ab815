#pragma once
// The main window. One class, whose methods are defined in the folder of the
// subsystem they belong to:
//   src/app/       construction and layout, start-up, capture, close, meter,
//                  auxiliary commands (Unit1*.cpp, AuxCommands.cpp)
//   src/view/      grids and filters, marks, layout and sort, posts, clicks
//   src/download/  adding rows to the download list, the casting-net page
//   src/settings/  OptionClick and the registered-trip menu
//   src/saved/     N1Click (saved result sets)
#include <QColor>
#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "base/StringList.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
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
class TiniUnit3;

namespace tavorin::platform {
class RichPane;
class StringGrid;
}  // namespace tavorin::platform

using tavorin::platform::RichPane;
using tavorin::platform::StringGrid;

// The Tag of a control or menu item (set at construction as the "tag" property).
int TagOf(const QObject* object);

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

    // The grid clicked last and whose current row's trip MenuTripAdd names.
    StringGrid* LastTripGrid = nullptr;
    // The trip that MenuTripAdd's caption names (CP932), kept with the caption
    // so that a sort of the grid afterwards cannot change what is registered.
    std::string LastTripText;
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
    QFileDialog* SaveDlg = nullptr;

    // ---- menu -------------------------------------------------------------
    QMenuBar* Menu = nullptr;
    QMenu* Exit1 = nullptr;
    QAction* N1 = nullptr;
    QAction* FileOut = nullptr;
    QAction* N5 = nullptr;
    QAction* Exit2 = nullptr;
    QAction* N3 = nullptr;
    QMenu* Show2 = nullptr;
    QAction* View[6] = {};  // View0 ... View5
    QMenu* N6 = nullptr;
    QAction* MenuSort[5] = {};  // MenuSort1 ... MenuSort5
    QAction* N8 = nullptr;
    QMenu* rip1 = nullptr;
    QAction* MenuTripAdd = nullptr;
    QAction* MenuTripHelp = nullptr;
    QAction* N2 = nullptr;
    QAction* MenuTrip[10] = {};  // MenuTrip0 ... MenuTrip9
    QAction* DownLoadTXT1 = nullptr;
    QAction* N4 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* utorial1 = nullptr;
    QAction* N7 = nullptr;

    // ---- app: start-up, capture, close, meter ----------------------------
    void FormCreate();
    void BtnGoClick(QObject* Sender);
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void Exit2Click(QObject* Sender);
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
    void SortClick(QObject* Sender);
    void SortGridByColumn(StringGrid* grid, int column);

    // ---- view: post viewer and row clicks --------------------------------
    void ShowPosts(StringGrid* grid);
    void HighlightWord(RichPane* pane, const std::string& word, const QColor& color);
    void N4Click(QObject* Sender);
    void GrdClick(QObject* Sender);
    void GrdDblClick(QObject* Sender);
    void GrdMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                      int Y);
    // The double-click or right-click action (DClick/RClick) on a grid.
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
    void RefreshTripMenu();
    void MenuTripClick(QObject* Sender);
    void MenuTripAddClick(QObject* Sender);
    void MenuTripHelpClick(QObject* Sender);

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
};

// The one main window of the run (set by its constructor).
extern TForm1* Form1;
