#include "app/Unit5.h"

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

TForm5* Form5 = nullptr;

QStringList TForm5::VersionPicture()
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

TForm5::TForm5(QWidget* owner) : QDialog(owner)
{
    Form5 = this;
    setObjectName(QStringLiteral("Form5"));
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
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(Memo1, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    layout->addWidget(Panel1);

    BtnOK = new QPushButton(QStringLiteral("OK"), Panel1);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setGeometry(16, 8, 75, 25);
    // OK is the cancel button only: Enter stays with the memo.
    BtnOK->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this,
            [this] { tavorin::platform::Guarded(this, [this] { BtnOKClick(BtnOK); }); });

    SetMemoLines(VersionPicture());
}

TForm5::~TForm5()
{
    if (Form5 == this) Form5 = nullptr;
}

void TForm5::BtnOKClick(QObject*) { reject(); }

void TForm5::SetMemoLines(const QStringList& lines)
{
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm5::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BtnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
