#pragma once
// The version dialog: a picture of the version in a memo and an OK button.
#include <QDialog>
#include <QStringList>

class QFrame;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;
namespace tavorin::app {

class VersionDialog : public QDialog {
public:
    explicit VersionDialog(QWidget* owner);
    ~VersionDialog() override;

    QPlainTextEdit* versionMemo = nullptr;
    QFrame* buttonPanel = nullptr;
    QPushButton* okButton = nullptr;

    void okClicked(QObject* Sender);

    // Replaces every line of versionMemo (an empty list leaves it empty).
    void setMemoLines(const QStringList& lines);
    // The built-in picture: nine lines, the last one empty.
    static QStringList versionPicture();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tavorin::app
