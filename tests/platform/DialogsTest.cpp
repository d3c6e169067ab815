/*
 * Checks the scripted dialog service that lets tests run without a user. ScopedScriptedDialogs
 * installs it behind Dialogs(), so calling code stays unchanged. Answers, inputs, files and modal
 * actions are queued beforehand and taken in order, and the calls are recorded for later
 * inspection. ProbeDialog gives RunModal a real QDialog whose showing, closing and result can be
 * observed.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QShowEvent>

#include "platform/Dialogs.h"

namespace tavorin::platform {
namespace {

TEST(ScriptedDialogs, InstalledForTheScopeOnly)
{
    // Addresses are compared: inside the scope Dialogs() must be the script itself, and afterwards
    // the very service that was there before.
    DialogService* before = &Dialogs();
    {
        ScopedScriptedDialogs dialogs;
        EXPECT_EQ(&Dialogs(), &dialogs.script);
    }
    EXPECT_EQ(&Dialogs(), before);
    EXPECT_EQ(AppTitle(), QStringLiteral("Tavorin"));
}

TEST(ScriptedDialogs, RecordsCallsAndAnswersFromTheScript)
{
    ScopedScriptedDialogs dialogs;
    ScriptedDialogs& s = dialogs.script;
    // One answer is used up per question, in order. The second Cancel goes to q3, where it turns
    // into No, so q4 finds nothing left.
    s.answers = {Answer::No, Answer::Cancel, Answer::Cancel};
    // A nullopt input and an exhausted queue both yield the default: p2 takes the nullopt and p3
    // comes after the end.
    s.inputs = {QStringLiteral("typed"), std::nullopt};
    s.files = {QStringLiteral("/tmp/a.TXT")};

    Dialogs().Message(nullptr, QStringLiteral("読み込みました"), MsgIcon::Information);
    EXPECT_EQ(Dialogs().Ask(nullptr, QStringLiteral("q1"), false), Answer::No);
    EXPECT_EQ(Dialogs().Ask(nullptr, QStringLiteral("q2"), true), Answer::Cancel);
    // A question without Cancel cannot be answered Cancel.
    EXPECT_EQ(Dialogs().Ask(nullptr, QStringLiteral("q3"), false), Answer::No);
    EXPECT_EQ(Dialogs().Ask(nullptr, QStringLiteral("q4"), true), Answer::Yes);  // queue empty

    const QString def = QStringLiteral("default");
    EXPECT_EQ(Dialogs().InputBox(nullptr, QStringLiteral("c"), QStringLiteral("p1"), def),
              QStringLiteral("typed"));
    EXPECT_EQ(Dialogs().InputBox(nullptr, QStringLiteral("c"), QStringLiteral("p2"), def), def);
    EXPECT_EQ(Dialogs().InputBox(nullptr, QStringLiteral("c"), QStringLiteral("p3"), def), def);

    EXPECT_EQ(Dialogs().OpenFile(nullptr, QStringLiteral("open"), QString(), QString()),
              QStringLiteral("/tmp/a.TXT"));
    // OpenFile has taken the one scripted file, so this call returns nullopt.
    EXPECT_EQ(Dialogs().SaveFile(nullptr, QStringLiteral("save"), QString(), QString(),
                                 QStringLiteral("TXT")),
              std::nullopt);
    Dialogs().OpenWithDesktop(QStringLiteral("/tmp/Readme.TXT"));
    Dialogs().Message(nullptr, QStringLiteral("失敗"), MsgIcon::Error);

    const QStringList kinds = {
        QStringLiteral("Message"),  QStringLiteral("Ask"),      QStringLiteral("Ask"),
        QStringLiteral("Ask"),      QStringLiteral("Ask"),      QStringLiteral("InputBox"),
        QStringLiteral("InputBox"), QStringLiteral("InputBox"), QStringLiteral("OpenFile"),
        QStringLiteral("SaveFile"), QStringLiteral("Open"),     QStringLiteral("Message")};
    // Asserted rather than expected, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(s.calls.size(), static_cast<size_t>(kinds.size()));
    for (qsizetype i = 0; i < kinds.size(); ++i) EXPECT_EQ(s.calls[i].kind, kinds[i]) << i;
    EXPECT_EQ(s.calls[1].text, QStringLiteral("q1"));
    EXPECT_EQ(s.calls[6].text, QStringLiteral("p2"));
    EXPECT_EQ(s.calls[9].text, QStringLiteral("save"));
    EXPECT_EQ(s.calls[11].icon, MsgIcon::Error);
    // Messages() filters the record: the texts of message boxes in call order, without the
    // questions between them.
    EXPECT_EQ(s.Messages(),
              QStringList({QStringLiteral("読み込みました"), QStringLiteral("失敗")}));
    // Opening with the desktop leaves two traces, a call of kind Open and the path in this list.
    EXPECT_EQ(s.opened, std::vector<QString>{QStringLiteral("/tmp/Readme.TXT")});
}

// A dialog with one OK button that remembers having been shown. The flag stays set after closing,
// when isVisible() is false again.
class ProbeDialog : public QDialog {
public:
    ProbeDialog()
    {
        setWindowTitle(QStringLiteral("設定"));
        ok = new QPushButton(QStringLiteral("OK"), this);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    // Owned by the dialog through Qt's parent link, and public so that a scripted action can click
    // it.
    QPushButton* ok;
    bool shown = false;

protected:
    void showEvent(QShowEvent* event) override
    {
        shown = true;
        QDialog::showEvent(event);
    }
};

TEST(ScriptedDialogs, RunModalShowsRunsTheActionAndAlwaysCloses)
{
    ScopedScriptedDialogs dialogs;
    bool visibleDuringAction = false;
    // Each RunModal takes one queued action and runs it while the dialog is visible. Clicking OK
    // reaches accept(), which makes the result Accepted.
    dialogs.script.modalActions.push_back([&](QDialog& d) {
        visibleDuringAction = d.isVisible();
        // The cast holds because this test passes nothing but ProbeDialog objects to RunModal.
        static_cast<ProbeDialog&>(d).ok->click();
    });
    dialogs.script.modalActions.push_back([](QDialog&) {});  // leaves it open

    ProbeDialog accepted;
    EXPECT_EQ(Dialogs().RunModal(accepted), QDialog::Accepted);
    EXPECT_TRUE(visibleDuringAction);
    EXPECT_TRUE(accepted.shown);
    EXPECT_FALSE(accepted.isVisible());

    ProbeDialog leftOpen;
    // The action returned without closing anything, so RunModal has to hide the dialog itself and
    // report Rejected.
    EXPECT_EQ(Dialogs().RunModal(leftOpen), QDialog::Rejected);
    EXPECT_FALSE(leftOpen.isVisible());

    // Both queued actions are used up by now, so this dialog runs without one.
    ProbeDialog unscripted;
    unscripted.setResult(QDialog::Accepted);  // a stale result must not leak through
    EXPECT_EQ(Dialogs().RunModal(unscripted), QDialog::Rejected);
    EXPECT_FALSE(unscripted.isVisible());

    ASSERT_EQ(dialogs.script.calls.size(), 3u);
    EXPECT_EQ(dialogs.script.calls[0].kind, QStringLiteral("Modal"));
    EXPECT_EQ(dialogs.script.calls[0].text, QStringLiteral("設定"));
}

TEST(ScriptedDialogs, RunModalClosesTheDialogWhenTheActionThrows)
{
    ScopedScriptedDialogs dialogs;
    dialogs.script.modalActions.push_back([](QDialog&) { throw std::runtime_error("x"); });
    ProbeDialog dialog;
    // The exception must reach the caller, but the dialog has to be closed on the way out.
    EXPECT_THROW(Dialogs().RunModal(dialog), std::runtime_error);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace tavorin::platform
