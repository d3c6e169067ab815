#include "app/VersionDialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

#include "platform/Fonts.h"
#include "platform/Guard.h"
namespace tavorin::app {

QStringList VersionDialog::versionPicture()
{
    // Drawn to fit the 432-pixel memo with room to spare in the design font
    // and its stand-ins: a wrapped line would tear the picture apart.
    return {
        QStringLiteral(u"　　　　　　　　　　　　　　 ＿＿＿＿＿＿＿＿＿＿＿＿＿＿＿"),
        QStringLiteral(u"　　　 ∧＿∧　　　　　　 ／　Ver 4.0.0"),
        QStringLiteral(u"　　 （ ・ω・）　　　　 ＜　諸般の事情により、このバージョンは"),
        QStringLiteral(u"　　 ／　　 つ┌────┐ ＼　Ver 3 以前と互換性がありません。"),
        QStringLiteral(u"　　 しー－Ｊ　│Tavorin │　 ｜　ごめんなさい。"),
        QStringLiteral(u"　　　　　　　 └────┘　 ￣￣￣￣￣￣￣￣￣￣￣￣￣￣￣"),
        QStringLiteral(u"　　 ＿＿＿＿＿|＿＿＿＿|＿＿"),
        QStringLiteral(u"　　 ￣￣￣￣￣￣￣￣￣￣￣￣￣"),
        QString(),
    };
}

VersionDialog::VersionDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("VersionDialog"));
    setWindowTitle(QStringLiteral(u"Tavorin　バージョン"));
    // The design font, with the installed Japanese fonts standing in for it.
    setFont(tavorin::platform::PGothicFont(12));
    resize(432, 200);
    setSizeGripEnabled(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Editable as a memo is; what is typed is simply lost on closing.
    versionMemo = new QPlainTextEdit(this);
    versionMemo->setObjectName(QStringLiteral("versionMemo"));
    versionMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    versionMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    versionMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(versionMemo, 1);

    buttonPanel = new QFrame(this);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    buttonPanel->setFixedHeight(41);
    layout->addWidget(buttonPanel);

    okButton = new QPushButton(QStringLiteral("OK"), buttonPanel);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(16, 8, 75, 25);
    // OK is the cancel button only: Enter stays with the memo.
    okButton->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this,
            [this] { tavorin::platform::Guarded(this, [this] { okClicked(okButton); }); });

    setMemoLines(versionPicture());
}

VersionDialog::~VersionDialog() {}

void VersionDialog::okClicked(QObject*) { reject(); }

void VersionDialog::setMemoLines(const QStringList& lines)
{
    versionMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

void VersionDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        okButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tavorin::app
