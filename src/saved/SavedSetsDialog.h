#pragma once
// The dialog of saved result sets: save the current result list under a
// name, or load or delete a saved one. The dialog copies the files; the main
// window writes or reads List.TXT once the dialog has closed (showSavedSets).
#include <QDialog>
#include <string>

class QEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace tavorin::saved {

class SavedSetsDialog : public QDialog {
public:
    enum { OutcomeNone = 0, OutcomeSaved = 1, OutcomeLoaded = 2 };

    // appDir: native, ending with "/"; tempDir: the capture directory,
    // native, with or without a final "/".
    SavedSetsDialog(QWidget* owner, std::string appDir, std::string tempDir);
    ~SavedSetsDialog() override;

    QFrame* savePanel = nullptr;
    QLabel* saveNameLabel = nullptr;
    QLineEdit* saveNameEdit = nullptr;
    QPushButton* saveButton = nullptr;
    QListWidget* setList = nullptr;
    QFrame* setButtonPanel = nullptr;
    QPushButton* loadButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QFrame* bottomPanel = nullptr;
    QPushButton* closeButton = nullptr;

    std::string appDir;   // native, ending with "/"
    std::string tempDir;  // the capture directory, without a final "/"
    int outcome = OutcomeNone;
    std::string setDir;  // AppDir "File/" name: the set saved, loaded or deleted last

    void saveClicked(QObject* Sender);
    void fillSetList(QObject* Sender);
    void loadClicked(QObject* Sender);
    void setListDoubleClicked(QObject* Sender);
    void closeClicked(QObject* Sender);
    void deleteClicked(QObject* Sender);
    void saveNameKeyDown(QObject* Sender, int& Key);
    void deleteSavedSet(const std::string& directory);

    // The directory holding the sets, native, without a final "/".
    std::string fileDir() const { return appDir + "File"; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void wireEvents();
};

}  // namespace tavorin::saved
