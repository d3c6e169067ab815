#pragma once
#include <functional>
// The settings dialog: the download-list path, the post header rule, the
// colouring and warning words, the registered trips and the click actions.
// It copies settings into its controls when created and back in saveSettings.
#include <QDialog>
#include <QGroupBox>
#include <string>
#include <vector>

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
namespace tavorin::settings {
class Settings;
}
namespace tavorin::settings {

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

class SettingsDialog : public QDialog {
public:
    // Fills the controls from the settings at once: tests run the dialog
    // through a scripted RunModal that never enters an event loop.
    explicit SettingsDialog(Settings& settings, QWidget* owner = nullptr);
    ~SettingsDialog() override;

    // ---- controls ----------------------------------------------------------
    QFrame* pagePanel = nullptr;  // fills the dialog above the bottom panel
    QTabWidget* pageTabs = nullptr;
    QWidget* basicPage = nullptr;
    QLabel* downloadPathLabel = nullptr;
    QLineEdit* downloadPathEdit = nullptr;
    QPushButton* browseButton = nullptr;
    QLabel* postHeaderLabel = nullptr;
    QLabel* postHeaderHint = nullptr;
    QLineEdit* postHeaderEdit = nullptr;
    QWidget* colourPage = nullptr;
    QCheckBox* colouringCheck = nullptr;
    QLineEdit* warningWordsEdit = nullptr;
    QWidget* tripPage = nullptr;
    QFrame* tripStrip = nullptr;  // the strip above the trip pages
    QLabel* tripLabel = nullptr;
    QTabWidget* tripPages = nullptr;
    QWidget* tripListPage = nullptr;
    QPlainTextEdit* tripMemo = nullptr;
    QWidget* tripHelpPage = nullptr;
    QPlainTextEdit* tripHelpMemo1 = nullptr;
    QPlainTextEdit* tripHelpMemo2 = nullptr;
    QWidget* clickPage = nullptr;
    QFrame* clickStrip = nullptr;  // the strip of the two radio groups
    RadioGroup* doubleClickGroup = nullptr;
    RadioGroup* rightClickGroup = nullptr;
    QPlainTextEdit* clickHelpMemo = nullptr;
    // 拡張: the switches of the features beyond the classic window (section
    // "Extension" of the settings file), all off by default.
    QWidget* extensionPage = nullptr;
    // The boxes of Settings::extensionSwitches(), in its order; object names
    // after the keys (warnSummaryCheck for WarnSummary).
    std::vector<QCheckBox*> extensionChecks;
    QCheckBox* extensionCheck(bool Settings::*field) const;
    QPushButton* historyClearButton = nullptr;  // 履歴を消去…
    QLabel* historyLabel = nullptr;             // the size and count of the hash memory
    // The hash memory's part of the page, given by the window before the
    // dialog shows: the label's text, and clearing (which asks first). The
    // button is disabled while no one gave them.
    std::function<QString()> historyStatus;
    std::function<void()> historyClear;
    void showHistoryStatus();
    QFrame* buttonPanel = nullptr;  // the bottom panel
    QPushButton* closeButton = nullptr;
    QPushButton* saveButton = nullptr;

    // The filter of the file dialog behind "参照" (*.txt, then all files).
    static const QString kOpenDlgFilter;

    // ---- handlers ----------------------------------------------------------
    void saveClicked(QObject* Sender);
    void closeClicked(QObject* Sender);
    void browseDownloadList(QObject* Sender);
    void queryClose(bool& CanClose);
    void fillControls();
    // Checks, stores and saves; false when it refused (its message told why).
    bool saveSettings();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    // One builder per page of pageTabs (BuildControls lists them).
    QWidget* buildBasicPage();
    QWidget* buildColourPage();
    QWidget* buildTripPage();
    QWidget* buildClickPage();
    QWidget* buildExtensionPage();
    // The path as CP932: the stored bytes while the box still shows them, so
    // a path the codec cannot round-trip is not taken for a change.
    std::string pathBytes() const;

    Settings& settings_;
};

}  // namespace tavorin::settings
