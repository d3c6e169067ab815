// The saved-result-set dialog driven through the real main window: the menu
// command runs the dialog, a scripted action clicks its controls.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "app/MainWindow.h"
#include "base/FileSystem.h"
#include "base/StringList.h"
#include "platform/Clipboard.h"
#include "platform/Cp932Codec.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "saved/SavedSetsDialog.h"
#include "support/WindowDriver.h"
#include "text/TextFields.h"

namespace tavorin::testing {

namespace {

namespace fs = std::filesystem;
using platform::MsgIcon;

// Exercises saving, loading, listing and deleting result sets, each a directory under File with a
// List.TXT and copies of the captures. A test fills the result list with f.Search or writes a set
// by hand, then RunDialog queues an action and fires the menu command. Widget states are copied
// out inside the action, while the dialog is there; files, grids and messages are checked after
// it. The calls in f.dialogs.script pile up through a test, so one that cares about a single step
// clears them first.
const QString kHashA = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString kHashB = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");

// Gives a thread of one post: a heading line with number 1, then a line with the file name, the
// size and the hash. A search of it yields one result line.
QString Thread(const QString& fileName, const QString& hash)
{
    return QStringLiteral(u"1 名前：名無しさん 投稿日：2006/03/05 ID:abc\n") + fileName +
           QStringLiteral(" 123,456 AbCdEfGhIj ") + hash + QStringLiteral("\n");
}

// Text and icon must match in the same call, and questions do not count because their kind is
// "Ask". The text may be a part of the message, so callers can pass just the telling words.
bool HasMessage(const platform::ScriptedDialogs& script, const QString& text, MsgIcon icon)
{
    for (const auto& call : script.calls) {
        if (call.kind == QStringLiteral("Message") && call.text.contains(text) && call.icon == icon)
            return true;
    }
    return false;
}

// Sorted, so that comparisons do not hang on the order in which the dialog lists the sets.
QStringList Names(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    names.sort();
    return names;
}

// Needs exactly one entry with the whole name. A failed ASSERT leaves only this function, and the
// calling action still goes on to its click.
void Select(saved::SavedSetsDialog& dialog, const QString& name)
{
    const auto items = dialog.setList->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    dialog.setList->setCurrentItem(items.front());
}

class SavedSets : public WindowTest {
protected:
    void SetUp() override
    {
        // Has to come before Start, so that the window finds the list in place when it comes up.
        f.home.PrepareDownloadList();
        f.Start();
    }
    // Ends in a slash, so callers append a set name directly. It only builds the path; the
    // directory may not exist yet.
    std::string FileDir() { return f.home.Path("File/"); }

    // Runs the menu command with one scripted action on the dialog.
    void RunDialog(std::function<void(saved::SavedSetsDialog&)> action)
    {
        // The action must be queued before the trigger, which returns only when the dialog is
        // done. That is why tests can pass lambdas that write to their locals and read those on
        // the next line.
        f.dialogs.script.modalActions.push_back(
            [action](QDialog& d) { action(static_cast<saved::SavedSetsDialog&>(d)); });
        form.trigger("actSavedSets");
    }
    void SaveAs(const QString& name)
    {
        RunDialog([name](saved::SavedSetsDialog& d) {
            d.saveNameEdit->setText(name);
            d.saveButton->click();
        });
    }
    void Load(const QString& name)
    {
        RunDialog([name](saved::SavedSetsDialog& d) {
            Select(d, name);
            d.loadButton->click();
        });
    }
    // The capture that the first result line names.
    std::string NthFieldOfFirstResult() { return text::NthField(form.resultLines().at(0), 7); }
    // Writes the list bytes as given, so the caller supplies the CRLFs. An empty string still
    // creates a List.TXT, and that is enough for the directory to count as a set. File itself is
    // created on the way if need be.
    void MakeSet(const std::string& name, const std::string& list)
    {
        ASSERT_TRUE(base::CreateDirectories(FileDir() + name));
        WriteBytes(FileDir() + name + "/List.TXT", list);
    }
};

// Saving depends on the result list, loading and deleting on whether there are sets. Both looks
// have no results, so only the second pair of buttons changes.
TEST_F(SavedSets, EmptyResultListDisablesSavingButNotLoading)
{
    // Started at values the first look must overturn, so an action that never ran fails the test.
    bool saveEnabled = true, nameEnabled = true, loadEnabled = true, delEnabled = true;
    int listed = -1;
    auto look = [&](saved::SavedSetsDialog& d) {
        saveEnabled = d.saveButton->isEnabled();
        nameEnabled = d.saveNameEdit->isEnabled();
        loadEnabled = d.loadButton->isEnabled();
        delEnabled = d.deleteButton->isEnabled();
        listed = d.setList->count();
    };
    RunDialog(look);  // no File directory at all
    EXPECT_FALSE(saveEnabled);
    EXPECT_FALSE(nameEnabled);
    EXPECT_FALSE(loadEnabled);
    EXPECT_FALSE(delEnabled);
    EXPECT_EQ(listed, 0);

    ASSERT_TRUE(base::CreateDirectories(FileDir() + "nolist"));  // a directory without List.TXT
    MakeSet("old", "");
    RunDialog(look);
    EXPECT_FALSE(saveEnabled);
    EXPECT_TRUE(loadEnabled);
    EXPECT_TRUE(delEnabled);
    // Two directories but one entry: "nolist" is left out for want of a List.TXT, while "old"
    // counts although its list is empty.
    EXPECT_EQ(listed, 1);
}

// A save takes the whole capture directory, not just the captures that result lines name: the
// second file here belongs to no result and is still copied.
TEST_F(SavedSets, SavingCopiesTheCapturesAndWritesTheList)
{
    f.Search(Thread(QStringLiteral("a.avi"), kHashA));
    ASSERT_EQ(form.resultLines().size(), 1u);
    WriteBytes(form.tempDir() + "20060101000000.TXT", "second capture\r\n");
    // Noted before the save, so the copies are compared with what was there beforehand.
    base::StringList captures;
    for (const auto& e : base::ListDirectory(form.tempDir())) captures.push_back(e.name);
    // One capture from the search and one written by hand. Without this check the loop below could
    // pass over too few files.
    ASSERT_EQ(captures.size(), 2u);

    bool closed = false;
    RunDialog([&](saved::SavedSetsDialog& d) {
        d.saveNameEdit->setText(QStringLiteral("abc"));
        d.saveButton->click();
        // Read straight after the click, so it shows that the save itself closed the dialog and
        // accepted it.
        closed = !d.isVisible() && d.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(closed);
    for (const std::string& c : captures) {
        EXPECT_EQ(ReadBytes(FileDir() + "abc/" + c), ReadBytes(form.tempDir() + c)) << c;
    }
    EXPECT_EQ(ReadBytes(FileDir() + "abc/List.TXT"), base::JoinCrLf(form.resultLines()));
    EXPECT_TRUE(
        HasMessage(f.dialogs.script, QStringLiteral(u"保存しました"), MsgIcon::Information));
}

// The key goes to the edit box, not to the dialog, and sendEvent returns only once it has been
// handled.
TEST_F(SavedSets, EnterInTheNameBoxSaves)
{
    f.Search(Thread(QStringLiteral("a.avi"), kHashA));
    RunDialog([](saved::SavedSetsDialog& d) {
        d.saveNameEdit->setText(QStringLiteral("viaEnter"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(d.saveNameEdit, &press);
    });
    EXPECT_TRUE(base::FileExists(FileDir() + "viaEnter/List.TXT"));
}

// Three files show the three rules: a capture only the old set has stays, one of the same name is
// overwritten, and List.TXT is replaced as a whole, so "stale line" goes.
TEST_F(SavedSets, SavingOverASetMerges)
{
    MakeSet("abc", "stale line\r\n");
    WriteBytes(FileDir() + "abc/19990101000000.TXT", "older capture\r\n");
    f.Search(Thread(QStringLiteral("a.avi"), kHashA));
    // Field 7, counted from 1, names the capture: in "001,,x.avi,,1,HASH,none.TXT,1" it is
    // none.TXT.
    const std::string capture = NthFieldOfFirstResult();
    WriteBytes(FileDir() + "abc/" + capture, "outdated copy\r\n");

    SaveAs(QStringLiteral("abc"));
    EXPECT_EQ(ReadBytes(FileDir() + "abc/19990101000000.TXT"), "older capture\r\n");
    EXPECT_EQ(ReadBytes(FileDir() + "abc/" + capture), ReadBytes(form.tempDir() + capture));
    EXPECT_EQ(ReadBytes(FileDir() + "abc/List.TXT"), base::JoinCrLf(form.resultLines()));
}

// Each refused name must bring its own message and leave the dialog open with no outcome, so the
// user can correct it. The second name is a full-width space and a plain one: blanks of either
// kind count as no name.
TEST_F(SavedSets, RefusedNamesCreateNothing)
{
    // Saving is disabled while there are no results, so without this search the clicks would do
    // nothing.
    f.Search(Thread(QStringLiteral("a.avi"), kHashA));
    struct Case {
        QString name;
        QString message;
        MsgIcon icon;
    } cases[] = {
        {QString(), QStringLiteral(u"ファイル名を入力して下さい"), MsgIcon::Information},
        {QStringLiteral(u"　 "), QStringLiteral(u"ファイル名を入力して下さい"),
         MsgIcon::Information},
        {QStringLiteral("a\\b"), QStringLiteral(u"ファイル名に\"\\\"は使えません"), MsgIcon::Error},
        {QStringLiteral("../refused-set"), QStringLiteral(u"ファイル名に\"/\"は使えません"),
         MsgIcon::Error},
        {QStringLiteral("a/b"), QStringLiteral(u"ファイル名に\"/\"は使えません"), MsgIcon::Error},
        {QStringLiteral(".."), QStringLiteral(u"ファイル名に\".\"や\"..\"は使えません"),
         MsgIcon::Error},
        {QStringLiteral("."), QStringLiteral(u"ファイル名に\".\"や\"..\"は使えません"),
         MsgIcon::Error},
        {QStringLiteral(".hidden"), QStringLiteral(u"\".\"で始める"), MsgIcon::Error},
        {QStringLiteral("a\nb"), QStringLiteral(u"制御文字"), MsgIcon::Error},
        {QStringLiteral("a:b"), QStringLiteral(u"ファイル名に< > : \" | ? *は使えません"),
         MsgIcon::Error},
        {QStringLiteral("nul.txt"),
         QStringLiteral(u"ファイル名にCON、NUL、COM1などの装置名は使えません"), MsgIcon::Error},
        {QStringLiteral("abc."), QStringLiteral(u"ファイル名を\".\"や空白で終えることはできません"),
         MsgIcon::Error},
    };
    for (const Case& c : cases) {
        // Otherwise a message from an earlier name could satisfy the check for this one; several
        // of them share a text.
        f.dialogs.script.calls.clear();
        bool stayedOpen = false;
        int outcome = -1;
        RunDialog([&](saved::SavedSetsDialog& d) {
            d.saveNameEdit->setText(c.name);
            d.saveButton->click();
            stayedOpen = d.isVisible();
            outcome = d.outcome;
        });
        EXPECT_TRUE(stayedOpen) << c.name.toStdString();
        EXPECT_EQ(outcome, saved::SavedSetsDialog::OutcomeNone) << c.name.toStdString();
        EXPECT_TRUE(HasMessage(f.dialogs.script, c.message, c.icon)) << c.name.toStdString();
        EXPECT_FALSE(
            HasMessage(f.dialogs.script, QStringLiteral(u"保存しました"), MsgIcon::Information));
    }
    // Nothing was made inside File, beside it or above the home.
    EXPECT_FALSE(fs::exists(FileDir()) && !fs::is_empty(FileDir()));
    // Where "../refused-set" would land if it were joined to File unchecked: File/../refused-set
    // is refused-set in the home.
    EXPECT_FALSE(fs::exists(f.home.Path("refused-set")));
    EXPECT_FALSE(fs::exists(fs::path(f.home.Dir()).parent_path().parent_path() / "refused-set"));
}

// The link already stands under the very name being saved, so a save that accepted it as an
// existing set directory would write the captures into "outside".
TEST_F(SavedSets, ALinkUnderFileIsNotFollowed)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows links need a privilege, and Wine makes none at all";
#endif
    f.Search(Thread(QStringLiteral("a.avi"), kHashA));
    ASSERT_TRUE(base::CreateDirectories(f.home.Path("outside")));
    ASSERT_TRUE(base::CreateDirectories(FileDir()));
    fs::create_directory_symlink(f.home.Path("outside"), FileDir() + "link");
    SaveAs(QStringLiteral("link"));
    EXPECT_TRUE(
        HasMessage(f.dialogs.script, QStringLiteral(u"保存に失敗しました"), MsgIcon::Error));
    EXPECT_TRUE(fs::is_empty(f.home.Path("outside")));
}

// The list is written only after the copies have succeeded. A failed save thus leaves a new
// directory without List.TXT, which the dialog does not show as a set.
TEST_F(SavedSets, ACopyThatFailsKeepsTheDialogOpenAndWritesNoList)
{
    f.Search(Thread(QStringLiteral("a.avi"), kHashA));
    // Only files of the capture directory itself are copied, by base name.
    ASSERT_TRUE(base::CreateDirectories(form.tempDir() + "sub"));
    WriteBytes(form.tempDir() + "sub/inner.TXT", "x\r\n");

    bool stayedOpen = false;
    RunDialog([&](saved::SavedSetsDialog& d) {
        d.saveNameEdit->setText(QStringLiteral("abc"));
        d.saveButton->click();
        stayedOpen = d.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(HasMessage(f.dialogs.script, QStringLiteral(u"作業中にエラーが発生しました"),
                           MsgIcon::Error));
    EXPECT_FALSE(base::FileExists(FileDir() + "abc/List.TXT"));
}

// Loading swaps the result lines, empties the trip box and the clipboard, and leaves the keyword
// alone. Each of these is given a different value beforehand, so that the change, or the lack of
// one, can be seen.
TEST_F(SavedSets, LoadingReplacesTheListAndShowsItsPosts)
{
    f.Search(Thread(QStringLiteral("saved.avi"), kHashA));
    const base::StringList saved = form.resultLines();
    SaveAs(QStringLiteral("set1"));

    // Another run: the captures are gone, other results are on screen.
    form.press("clearButton");
    // With the captures deleted, the post shown at the end can only come from the copy kept in the
    // set.
    for (const auto& e : base::ListDirectory(form.tempDir()))
        base::DeleteFileNoThrow(form.tempDir() + e.name);
    f.Search(Thread(QStringLiteral("other.avi"), kHashB));
    ASSERT_EQ(form.resultLines().size(), 1u);
    form.setKeyword(QStringLiteral("avi"));
    // Makes sure there is something to clear; otherwise the count of 0 after the load would prove
    // nothing.
    ASSERT_GT(form.tripBox()->count(), 0);
    platform::SetClipboardText(QStringLiteral("still here"));
    f.dialogs.script.calls.clear();

    Load(QStringLiteral("set1"));
    EXPECT_EQ(form.resultLines(), saved);
    EXPECT_EQ(form.tripBox()->count(), 0);
    EXPECT_TRUE(form.tripBox()->currentText().isEmpty());
    EXPECT_EQ(form.keyword(), QStringLiteral("avi"));
    EXPECT_TRUE(platform::ClipboardTextCp932().empty());
    // The heading and one result. Cells are addressed by column, then row, so Cell(2, 1) is the
    // file name of the first result.
    EXPECT_EQ(form.winnyGrid()->RowCount(), 2);
    EXPECT_EQ(form.winnyGrid()->Cell(2, 1), "saved.avi");
    EXPECT_EQ(form.winnyGrid()->Cell(5, 1), kHashA.toStdString());
    EXPECT_TRUE(
        HasMessage(f.dialogs.script, QStringLiteral(u"読み込みました"), MsgIcon::Information));
    // The posts come from the capture copied back into the capture directory.
    EXPECT_NE(form.postPane()->Text().find("saved.avi"), std::string::npos);
}

// The buttons are enabled as soon as a set exists, even with none selected, so the clicks do
// arrive and must be harmless.
TEST_F(SavedSets, DoubleClickLoadsAndNoSelectionDoesNothing)
{
    // No none.TXT exists in the set. The line loads all the same, so a capture that is absent does
    // not stop a load.
    MakeSet("abc", "001,,x.avi,,1," + kHashA.toStdString() + ",none.TXT,1\r\n");
    bool stillOpen = false;
    RunDialog([&](saved::SavedSetsDialog& d) {
        d.loadButton->click();  // nothing selected
        d.deleteButton->click();
        stillOpen = d.isVisible() && d.outcome == saved::SavedSetsDialog::OutcomeNone;
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(form.resultLines().empty());
    EXPECT_TRUE(fs::exists(FileDir() + "abc"));

    RunDialog([](saved::SavedSetsDialog& d) {
        Select(d, QStringLiteral("abc"));
        // The signal is emitted directly instead of simulating the mouse. It passes the current
        // item, which is why Select has to come first.
        emit d.setList->itemDoubleClicked(d.setList->currentItem());
    });
    EXPECT_EQ(form.resultLines().size(), 1u);
}

// Lines of 0, 3, 12 and 8 fields are taken as they stand: joined again with CRLF they give the
// same bytes.
TEST_F(SavedSets, OddListLinesLoadAsTheyAre)
{
    const std::string odd =
        "\r\n"
        "a,b,c\r\n"
        "1,2,3,4,5,6,7,8,9,10,11,12\r\n"
        "abc,,x.avi,AbCdEfGhIj,1.2," +
        kHashA.toStdString() + ",20060101000000.TXT,1\r\n";
    MakeSet("odd", odd);
    Load(QStringLiteral("odd"));
    EXPECT_EQ(base::JoinCrLf(form.resultLines()), odd);
    // The last row is selected and its posts asked for: its post number
    // does not convert, which is said after the load itself.
    const QStringList messages = f.dialogs.script.Messages();
    // Nothing was searched or shown before, so both messages stem from the load. The count is
    // asserted because the indexing below relies on it.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral(u"読み込みました"));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("abc")));
    bool shown = false;
    // Starts at 1 to skip the heading and looks through all rows, so the test does not depend on
    // where the line ends up.
    for (int r = 1; r < form.winnyGrid()->RowCount(); ++r)
        shown |= form.winnyGrid()->Cell(0, r) == "abc";
    EXPECT_TRUE(shown);
}

// A load has two stages: the click copies the set's files, and the list is read only after the
// action has returned. The old results may be replaced only once that read has succeeded.
TEST_F(SavedSets, AListThatCannotBeReadKeepsTheResults)
{
    MakeSet("broken", "001,,x.avi,,1," + kHashA.toStdString() + ",none.TXT,1\r\n");
    f.Search(Thread(QStringLiteral("current.avi"), kHashB));
    const base::StringList before = form.resultLines();
    const std::string list = FileDir() + "broken/List.TXT";
    RunDialog([&](saved::SavedSetsDialog& d) {
        Select(d, QStringLiteral("broken"));
        d.loadButton->click();
        // Gone between the copy and the read: a directory now has its name.
        base::DeleteFileNoThrow(list);
        base::CreateDirectories(list);
    });
    // Lines and grid are both checked, since clearing either one ahead of the read would already
    // lose what the user had.
    EXPECT_EQ(form.resultLines(), before);
    EXPECT_EQ(form.winnyGrid()->Cell(2, 1), "current.avi");
    EXPECT_TRUE(
        HasMessage(f.dialogs.script, QStringLiteral(u"検索結果はそのまま"), MsgIcon::Error));
    EXPECT_FALSE(
        HasMessage(f.dialogs.script, QStringLiteral(u"読み込みました"), MsgIcon::Information));
}

// A set is deleted only on Yes, and "keep" shows that nothing beside it is touched.
TEST_F(SavedSets, DeletingAsksByNameAndRemovesTheSet)
{
    MakeSet("abc", "");
    WriteBytes(FileDir() + "abc/20060101000000.TXT", "x\r\n");
    MakeSet("keep", "");

    // Used up in order: the first click on delete gets No, the second Yes.
    f.dialogs.script.answers = {platform::Answer::No, platform::Answer::Yes};
    QStringList afterNo, afterYes;
    RunDialog([&](saved::SavedSetsDialog& d) {
        Select(d, QStringLiteral("abc"));
        d.deleteButton->click();
        afterNo = Names(d.setList);
        // Selected anew, so the second click does not depend on the selection outlasting the
        // refused one.
        Select(d, QStringLiteral("abc"));
        d.deleteButton->click();
        afterYes = Names(d.setList);
    });
    int asked = 0;
    for (const auto& call : f.dialogs.script.calls) {
        if (call.kind != QStringLiteral("Ask")) continue;
        ++asked;
        // The name stands on a line of its own above the question, so splitting at CRLF must give
        // exactly two parts.
        EXPECT_EQ(call.text.split(QStringLiteral("\r\n")),
                  QStringList({QStringLiteral("abc"), QStringLiteral(u"を削除しますか？")}));
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(afterNo, QStringList({QStringLiteral("abc"), QStringLiteral("keep")}));
    EXPECT_EQ(afterYes, QStringList({QStringLiteral("keep")}));
    EXPECT_FALSE(fs::exists(FileDir() + "abc"));
    EXPECT_TRUE(fs::exists(FileDir() + "keep/List.TXT"));
}

// The delete looks through the directory before removing anything. List.TXT could have been
// deleted, yet it stays, and the set remains listed.
TEST_F(SavedSets, ASubdirectoryInASetStopsTheDeleteWithNothingLost)
{
    MakeSet("abc", "line\r\n");
    ASSERT_TRUE(base::CreateDirectories(FileDir() + "abc/sub"));
    WriteBytes(FileDir() + "abc/sub/mine.txt", "keep me\r\n");

    QStringList listed;
    RunDialog([&](saved::SavedSetsDialog& d) {
        Select(d, QStringLiteral("abc"));
        d.deleteButton->click();
        listed = Names(d.setList);
    });
    // The message has to name the entry in the way, so the user knows what to move.
    EXPECT_TRUE(HasMessage(f.dialogs.script, QStringLiteral("sub"), MsgIcon::Error));
    EXPECT_EQ(listed, QStringList({QStringLiteral("abc")}));
    EXPECT_EQ(ReadBytes(FileDir() + "abc/List.TXT"), "line\r\n");
    EXPECT_EQ(ReadBytes(FileDir() + "abc/sub/mine.txt"), "keep me\r\n");
}

// A name with a comma must stay one entry: split at the comma, "a,b" would show up as "a" and "b".
// Only directories directly under File count, so "a/nested" is left out although it has a
// List.TXT.
TEST_F(SavedSets, ListsSetsByTheirWholeNamesOnly)
{
    MakeSet("a,b", "");
    MakeSet("a", "");
    MakeSet("a/nested", "");  // inside a set: not a set of its own
    QStringList listed;
    RunDialog([&](saved::SavedSetsDialog& d) { listed = Names(d.setList); });
    EXPECT_EQ(listed, QStringList({QStringLiteral("a"), QStringLiteral("a,b")}));
}

// There are results and a name is typed in, so a save would be possible; Esc must close the dialog
// without making one.
TEST_F(SavedSets, EscClosesWithoutAnOutcome)
{
    f.Search(Thread(QStringLiteral("a.avi"), kHashA));
    bool closed = false;
    RunDialog([&](saved::SavedSetsDialog& d) {
        d.saveNameEdit->setText(QStringLiteral("abc"));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent to the dialog itself, not to the name box, and handled before the next line reads
        // the visibility.
        QCoreApplication::sendEvent(&d, &esc);
        closed = !d.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(fs::exists(FileDir() + "abc"));
}

}  // namespace
}  // namespace tavorin::testing
