#pragma once
// The version dialog: a picture of the version in a memo and an OK button.
#include <QDialog>
#include <QStringList>

class QFrame;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

class TForm5 : public QDialog {
public:
    explicit TForm5(QWidget* owner);
    ~TForm5() override;

    QPlainTextEdit* Memo1 = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* BtnOK = nullptr;

    void BtnOKClick(QObject* Sender);

    // Replaces every line of Memo1 (an empty list leaves it empty).
    void SetMemoLines(const QStringList& lines);
    // The built-in picture: nine lines, the last one empty.
    static QStringList VersionPicture();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Names the dialog while it exists.
extern TForm5* Form5;
