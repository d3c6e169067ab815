#pragma once
#include <functional>
// The settings dialog: the download-list path, the post header rule, the
// colouring and warning words, the registered trips and the click actions.
// It copies iniUnit3 into its controls when created and back in SaveSettings.
#include <QDialog>
#include <QGroupBox>
#include <string>

class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TiniUnit3;

// A radio group: a titled box of exclusive items whose index is the value.
// Like the platform's radio group it limits the index: below 0 selects
// nothing (-1), above the last item selects the last.
class RadioGroup : public QGroupBox {
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);

private:
    QButtonGroup* group_;
};

class TForm2 : public QDialog {
public:
    // Fills the controls from the settings at once: tests run the dialog
    // through a scripted RunModal that never enters an event loop.
    explicit TForm2(TiniUnit3& settings, QWidget* owner = nullptr);
    ~TForm2() override;

    // ---- controls ----------------------------------------------------------
    QFrame* Panel1 = nullptr;  // fills the dialog above the bottom panel
    QTabWidget* PageControlMain = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EdtDFilePath = nullptr;
    QPushButton* BtnDFileOpen = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* EdtResName = nullptr;
    QWidget* TabSheet2 = nullptr;
    QCheckBox* ChkIrowake = nullptr;
    QLineEdit* EdtNetuZoWord = nullptr;
    QWidget* TabSheetTrip = nullptr;
    QFrame* Panel3 = nullptr;  // the strip above the trip pages
    QLabel* Label2 = nullptr;
    QTabWidget* PageControlTrip = nullptr;
    QWidget* TabSheetTripMain = nullptr;
    QPlainTextEdit* MemoTrip = nullptr;
    QWidget* TabSheetTripHelp = nullptr;
    QPlainTextEdit* MemoTripHelp1 = nullptr;
    QPlainTextEdit* MemoTripHelp2 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QFrame* Panel4 = nullptr;  // the strip of the two radio groups
    RadioGroup* RdgDClick = nullptr;
    RadioGroup* RdgRClick = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    // 拡張: the switches of the features beyond the classic window (section
    // "Extension" of the settings file), all off by default.
    QWidget* TabSheetExt = nullptr;
    QCheckBox* ChkWarnSummary = nullptr;
    QCheckBox* ChkWideAnchors = nullptr;
    QCheckBox* ChkLiveFilter = nullptr;
    QCheckBox* ChkClipboardWatch = nullptr;
    QCheckBox* ChkHashMemory = nullptr;
    QPushButton* BtnHistoryClear = nullptr;  // 履歴を消去…
    QLabel* LblHistory = nullptr;            // the size and count of the hash memory
    // The hash memory's part of the page, given by the window before the
    // dialog shows: the label's text, and clearing (which asks first). The
    // button is disabled while no one gave them.
    std::function<QString()> historyStatus;
    std::function<void()> historyClear;
    void ShowHistoryStatus();
    QFrame* Panel2 = nullptr;  // the bottom panel
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnSave = nullptr;

    // The filter of the file dialog behind "参照" (*.txt, then all files).
    static const QString kOpenDlgFilter;

    // ---- handlers ----------------------------------------------------------
    void BtnSaveClick(QObject* Sender);
    void BtnCloseClick(QObject* Sender);
    void BtnDFileOpenClick(QObject* Sender);
    void FormCloseQuery(bool& CanClose);
    void FormCreate();
    // Checks, stores and saves; false when it refused (its message told why).
    bool SaveSettings();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    // One builder per page of PageControlMain (BuildControls lists them).
    QWidget* BuildBasicPage();
    QWidget* BuildColourPage();
    QWidget* BuildTripPage();
    QWidget* BuildClickPage();
    QWidget* BuildExtensionPage();
    // The path as CP932: the stored bytes while the box still shows them, so
    // a path the codec cannot round-trip is not taken for a change.
    std::string PathBytes() const;

    TiniUnit3& ini_;
};

// The settings dialog while it exists, else nullptr.
extern TForm2* Form2;
