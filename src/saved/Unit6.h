#pragma once
// The dialog of saved result sets: save the current result list under a
// name, or load or delete a saved one. The dialog copies the files; the main
// window writes or reads List.TXT once the dialog has closed (N1Click).
#include <QDialog>
#include <string>

class QEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TForm6 : public QDialog {
public:
    enum { OutcomeNone = 0, OutcomeSaved = 1, OutcomeLoaded = 2 };

    // appDir: native, ending with "/"; tempDir: the capture directory,
    // native, with or without a final "/".
    TForm6(QWidget* owner, std::string appDir, std::string tempDir);
    ~TForm6() override;

    QFrame* PnlTop = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EdtSave = nullptr;
    QPushButton* BtnSave = nullptr;
    QListWidget* LstLoad = nullptr;
    QFrame* PnlMiddleBottom = nullptr;
    QPushButton* BtnLoad = nullptr;
    QPushButton* BtnDel = nullptr;
    QFrame* PnlBottom = nullptr;
    QPushButton* Button5 = nullptr;

    std::string AppDir;   // native, ending with "/"
    std::string TempDir;  // the capture directory, without a final "/"
    int Outcome = OutcomeNone;
    std::string SetDir;  // AppDir "File/" name: the set saved, loaded or deleted last

    void BtnSaveClick(QObject* Sender);
    void FormCreate(QObject* Sender);
    void BtnLoadClick(QObject* Sender);
    void LstLoadDblClick(QObject* Sender);
    void Button2Click(QObject* Sender);
    void BtnDelClick(QObject* Sender);
    void EdtSaveKeyDown(QObject* Sender, int& Key);
    void DeleteSavedSet(const std::string& directory);

    // The directory holding the sets, native, without a final "/".
    std::string FileDir() const { return AppDir + "File"; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void WireEvents();
};

// Names the dialog while it exists.
extern TForm6* Form6;
