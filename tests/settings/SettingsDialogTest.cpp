// The settings dialog on its own, over a settings store in a temporary home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/Utf8.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "support/FormFixture.h"

namespace {

using tavorin::platform::Answer;
using tavorin::platform::Cp932FromUtf8;
using tavorin::testing::ReadBytes;
using tavorin::testing::WriteBytes;

using tavorin::platform::U;

// Messages are compared whole with these texts, so a change of wording, width of a digit or line
// break in the dialog fails the tests that use them.
const QString kNotFound = U("Download.TXTに指定されたファイルがみつかりません");
const QString kTooManyTrips = U("登録できるTripは最大で10個です。");
const QString kSaved = U("保存しました");
const QString kQuestion = U("DownLoad.TXTの値が変更されています。\r\n\r\n変更を保存しますか？");

// The fixture keeps two views of the settings apart: ini is the store the dialog works on in
// memory, and Stored() builds another one from the file. A test that checks both can tell a value
// merely taken over from one that also reached the disk. Message boxes and file choosers are
// answered from dialogs.script, so no test waits for a user.
class SettingsDialog : public ::testing::Test {
protected:
    // Also called by hand at the top of a loop to start a case afresh: the home's list and INI are
    // put back and a new store is loaded. It does not empty the dialog script, so the loops clear
    // the recorded calls themselves.
    void SetUp() override
    {
        // Has to come before the store is made, which takes oldList as its download path from the
        // INI that this call leaves in the home.
        oldList = home.PrepareDownloadList();
        newList = home.Path("other.txt");
        WriteBytes(newList, "");
        // Taken before the store opens the file, so a later comparison would also show a write
        // made by merely loading it.
        iniBefore = ReadBytes(home.Path("Tavorin.INI"));
        // On a repeated call this destroys the store an earlier dialog was built on, so Open() has
        // to follow before the dialog is used again.
        ini = std::make_unique<tavorin::settings::Settings>(home.Dir());
    }

    // The dialog as the commands show it: created, then shown.
    tavorin::settings::SettingsDialog& Open()
    {
        // The new dialog is built before the assignment destroys the old one, and a reference from
        // an earlier Open() is invalid from then on.
        dialog = std::make_unique<tavorin::settings::SettingsDialog>(*ini, nullptr);
        dialog->show();
        return *dialog;
    }

    // Gives the kinds in the order of the calls, so one comparison checks number and sequence
    // alike: {Ask, Message} means a question and then a report, with nothing else shown.
    std::vector<QString> Kinds() const
    {
        std::vector<QString> kinds;
        for (const auto& call : dialogs.script.calls) kinds.push_back(call.kind);
        return kinds;
    }

    // The values a fresh start would read.
    tavorin::settings::Settings Stored() const { return tavorin::settings::Settings(home.Dir()); }

    // Members are destroyed from the last to the first. The dialog goes before the store it was
    // given by reference, and the temporary home goes after both.
    tavorin::testing::TempHome home;
    tavorin::platform::ScopedScriptedDialogs dialogs;
    std::string oldList, newList, iniBefore;
    std::unique_ptr<tavorin::settings::Settings> ini;
    std::unique_ptr<tavorin::settings::SettingsDialog> dialog;
};

TEST_F(SettingsDialog, ShowsTheSettingsAndTheFixedTexts)
{
    // Set in memory and not saved: the dialog must fill its fields from the store it is given, not
    // from the file.
    ini->trip2 = Cp932FromUtf8("TripBxxx　コメント");
    tavorin::settings::SettingsDialog& d = Open();
    EXPECT_EQ(d.windowTitle(), U("設定"));
    EXPECT_EQ(d.pageTabs->currentWidget(), d.basicPage);
    EXPECT_EQ(d.pageTabs->tabText(2), U("Tripを登録"));
    EXPECT_EQ(d.downloadPathEdit->text(), QString::fromStdString(oldList));
    EXPECT_EQ(d.postHeaderEdit->text(), U("名前 投稿日 ID"));
    EXPECT_EQ(d.warningWordsEdit->text(), U("捏造 破損 警告 注意 地雷 途切れ ウイルス 偽 グロ"));
    EXPECT_TRUE(d.colouringCheck->isChecked());
    // Ten slots give ten lines, each ended by a break: two empty ones for trip0 and trip1, the
    // text of trip2, its own break and seven more for trip3 to trip9.
    EXPECT_EQ(d.tripMemo->toPlainText(), U("\n\nTripBxxx　コメント\n\n\n\n\n\n\n\n"));
    EXPECT_EQ(d.doubleClickGroup->ItemIndex(), 0);
    // value(8) is the ninth line, and yields an empty string instead of failing hard if the help
    // text is shorter.
    EXPECT_EQ(d.tripHelpMemo2->toPlainText().split(QLatin1Char('\n')).value(8),
              U("※登録できるTripは最大で10個です。"));
}

TEST_F(SettingsDialog, CloseWithoutChangesAsksNothingAndSavesNothing)
{
    tavorin::settings::SettingsDialog& d = Open();
    d.warningWordsEdit->setText(U("変更"));  // dropped without a question
    d.closeButton->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(dialogs.script.calls.empty());
    // Closing looks for a change in the download path only, so the edited words must reach neither
    // the file nor, below, the store in memory.
    EXPECT_EQ(ReadBytes(home.Path("Tavorin.INI")), iniBefore);
    EXPECT_EQ(ini->warningWords, tavorin::settings::Settings::kDefaultNetuZoWord);
}

TEST_F(SettingsDialog, ChangedPathAsksAndTheAnswerDecides)
{
    struct Case {
        Answer answer;
        bool open;  // the dialog still open afterwards
        bool saved;
    };
    for (const Case c : {Case{Answer::Yes, false, true}, Case{Answer::No, false, false},
                         Case{Answer::Cancel, true, false}}) {
        // The Yes case leaves newList in the INI, so without a fresh start the No case would find
        // no changed path and ask nothing.
        SetUp();
        dialogs.script.calls.clear();
        tavorin::settings::SettingsDialog& d = Open();
        d.downloadPathEdit->setText(QString::fromStdString(newList));
        dialogs.script.answers = {c.answer};
        d.closeButton->click();
        // Stops the test here when nothing was asked, because front() on an empty list is
        // undefined.
        ASSERT_FALSE(dialogs.script.calls.empty());
        EXPECT_EQ(dialogs.script.calls.front().kind, U("Ask"));
        EXPECT_EQ(dialogs.script.calls.front().text, kQuestion);
        EXPECT_EQ(d.isVisible(), c.open);
        // The typed path stays in the field whatever the answer. No discards it by not storing it,
        // not by putting the old text back.
        EXPECT_EQ(d.downloadPathEdit->text(), QString::fromStdString(newList));
        EXPECT_EQ(ini->downloadListPath, c.saved ? newList : oldList);
        EXPECT_EQ(Stored().downloadListPath, c.saved ? newList : oldList);
        // Yes saves, reports and closes without a second question.
        EXPECT_EQ(dialogs.script.Messages(), c.saved ? QStringList{kSaved} : QStringList{});
        EXPECT_EQ(dialogs.script.calls.size(), c.saved ? 2u : 1u);
    }
}

TEST_F(SettingsDialog, EscAsksLikeTheCloseButton)
{
    tavorin::settings::SettingsDialog& d = Open();
    d.downloadPathEdit->setText(QString::fromStdString(newList));
    dialogs.script.answers = {Answer::Cancel};
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its effect can be checked on the next line.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &esc);
    EXPECT_EQ(Kinds(), std::vector<QString>{U("Ask")});
    EXPECT_TRUE(d.isVisible());
}

TEST_F(SettingsDialog, MissingPathIsRefusedAndNothingStored)
{
    tavorin::settings::SettingsDialog& d = Open();
    // A file that does not exist, an empty path and a directory are refused alike. The dialog
    // stays open between the rounds, and as the stored path is still oldList, each of them counts
    // as a change and is asked about again.
    for (const QString& path : {QString::fromStdString(home.Path("missing.txt")), QString(),
                                QString::fromStdString(home.Dir())}) {
        dialogs.script.calls.clear();
        d.downloadPathEdit->setText(path);
        // The other fields are changed too, to show that the path is checked before anything is
        // stored: a refusal must not leave half of the page in the store.
        d.warningWordsEdit->setText(U("捏造　偽"));
        d.colouringCheck->setChecked(false);
        dialogs.script.answers = {Answer::Yes};
        d.closeButton->click();
        EXPECT_EQ(Kinds(), (std::vector<QString>{U("Ask"), U("Message")}));
        EXPECT_EQ(dialogs.script.Messages(), QStringList{kNotFound});
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(ini->downloadListPath, oldList);
        EXPECT_EQ(ini->warningWords, tavorin::settings::Settings::kDefaultNetuZoWord);
        EXPECT_TRUE(ini->colouring);
    }
    EXPECT_EQ(ReadBytes(home.Path("Tavorin.INI")), iniBefore);
    // The field still holds the directory. No skips the check of the path, so the user can leave
    // the dialog without mending it.
    dialogs.script.answers = {Answer::No};
    d.closeButton->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Stored().downloadListPath, oldList);
}

TEST_F(SettingsDialog, SaveStoresConvertedValuesAndClosesAtOnce)
{
    tavorin::settings::SettingsDialog& d = Open();
    d.downloadPathEdit->setText(QString::fromStdString(newList));
    d.warningWordsEdit->setText(U("捏造　偽"));
    d.postHeaderEdit->setText(U("名前　ID"));
    d.colouringCheck->setChecked(false);
    d.doubleClickGroup->SetItemIndex(2);
    d.rightClickGroup->SetItemIndex(1);
    // Line n of the memo goes to slot n, empty lines included: the second line empties trip1 and
    // the third becomes trip2.
    d.tripMemo->setPlainText(U("TripAxxx\n\nTripBxxx　コメント\nTripCxxx 済　\n"));
    d.saveButton->click();
    // The save button reports without asking first, although the path was changed.
    EXPECT_EQ(Kinds(), std::vector<QString>{U("Message")});
    EXPECT_EQ(dialogs.script.Messages(), QStringList{kSaved});
    EXPECT_FALSE(d.isVisible());

    const tavorin::settings::Settings stored = Stored();
    EXPECT_EQ(stored.downloadListPath, newList);
    // Full-width spaces become half-width ones in the warning words and in the header rule, while
    // the trips below keep theirs.
    EXPECT_EQ(stored.warningWords, Cp932FromUtf8("捏造 偽"));
    EXPECT_EQ(stored.postHeaderRule, Cp932FromUtf8("名前 ID"));
    EXPECT_FALSE(stored.colouring);
    EXPECT_EQ(stored.doubleClickAction, 2);
    EXPECT_EQ(stored.rightClickAction, 1);
    EXPECT_EQ(stored.trip0, Cp932FromUtf8("TripAxxx　"));
    // An empty line stays empty; the closing full-width space is added only to a line with text.
    EXPECT_EQ(stored.trip1, "");
    // The full-width space inside stays; one is appended at the end.
    EXPECT_EQ(stored.trip2, Cp932FromUtf8("TripBxxx　コメント　"));
    // A line that already ends with one gets no second.
    EXPECT_EQ(stored.trip3, Cp932FromUtf8("TripCxxx 済　"));
    // Slots past the last line of the memo are stored as empty.
    EXPECT_EQ(stored.trip4, "");
    EXPECT_EQ(stored.trip9, "");
}

TEST_F(SettingsDialog, ExtensionPageShowsAndStoresItsSwitches)
{
    // One switch starts on, so that the checks below can tell a box that follows its setting from
    // one that is simply off.
    ini->wideAnchors = true;
    tavorin::settings::SettingsDialog& d = Open();
    EXPECT_EQ(d.pageTabs->count(), 5);
    EXPECT_EQ(d.pageTabs->tabText(4), U("拡張"));
    // extensionCheck finds a box by the pointer to its settings member, so each pair ties a stored
    // switch to the caption the user sees.
    const std::vector<std::pair<QCheckBox*, QString>> boxes = {
        {d.extensionCheck(&tavorin::settings::Settings::warnSummary),
         U("回答の警告語を一覧に表示する")},
        {d.extensionCheck(&tavorin::settings::Settings::wideAnchors), U("返信の判定を拡張する")},
        {d.extensionCheck(&tavorin::settings::Settings::liveFilter), U("入力しながら絞込む")},
        {d.extensionCheck(&tavorin::settings::Settings::clipboardWatch), U("クリップボードを監視")},
        {d.extensionCheck(&tavorin::settings::Settings::hashMemory), U("ハッシュ履歴を記録する")},
        {d.extensionCheck(&tavorin::settings::Settings::keepSortAfterFilter),
         U("絞込み後も並び順を保つ")},
        {d.extensionCheck(&tavorin::settings::Settings::regexFilter), U("正規表現で絞込む")},
        {d.extensionCheck(&tavorin::settings::Settings::keepWindowPlace),
         U("ウィンドウの位置と大きさを保つ")}};
    for (const auto& [box, caption] : boxes) EXPECT_EQ(box->text(), caption);
    // Made top to bottom in this order, under the names the boxes have always had.
    QStringList names;
    // findChildren lists the direct children in the order they were made, which is how the order
    // of the boxes is checked.
    for (const QCheckBox* box : d.extensionPage->findChildren<QCheckBox*>())
        names << box->objectName();
    EXPECT_EQ(names.join(u' '),
              QStringLiteral("warnSummaryCheck wideAnchorsCheck liveFilterCheck "
                             "clipboardWatchCheck hashMemoryCheck "
                             "keepSortAfterFilterCheck regexFilterCheck keepWindowPlaceCheck"));
    EXPECT_FALSE(d.extensionCheck(&tavorin::settings::Settings::warnSummary)->isChecked());
    EXPECT_TRUE(d.extensionCheck(&tavorin::settings::Settings::wideAnchors)->isChecked());
    EXPECT_FALSE(d.extensionCheck(&tavorin::settings::Settings::liveFilter)->isChecked());

    d.extensionCheck(&tavorin::settings::Settings::warnSummary)->setChecked(true);
    d.extensionCheck(&tavorin::settings::Settings::wideAnchors)->setChecked(false);
    d.extensionCheck(&tavorin::settings::Settings::hashMemory)->setChecked(true);
    d.saveButton->click();
    const tavorin::settings::Settings stored = Stored();
    EXPECT_TRUE(stored.warnSummary);
    EXPECT_FALSE(stored.wideAnchors);
    EXPECT_FALSE(stored.liveFilter);
    EXPECT_FALSE(stored.clipboardWatch);
    EXPECT_TRUE(stored.hashMemory);
}

TEST_F(SettingsDialog, SavingTwiceDoesNotGrowTheTrips)
{
    // Starts with the closing full-width space already there. Each round shows the stored text and
    // saves it again, so a space added without a look at the end would make the trip longer every
    // time.
    ini->trip0 = Cp932FromUtf8("T1 良職人　");
    Open().saveButton->click();
    Open().saveButton->click();
    EXPECT_EQ(Stored().trip0, Cp932FromUtf8("T1 良職人　"));
}

TEST_F(SettingsDialog, TenTripLinesAreTheLimit)
{
    struct Case {
        const char* memo;
        bool accepted;
    };
    // Ten lines pass with or without a break at the end. The third row is ten breaks, thus ten
    // empty lines; the last is eleven breaks after the 1, thus eleven lines, and is refused
    // although only one has text.
    const Case cases[] = {
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", true},
        {"1\n\n\n\n\n\n\n\n\n10\n", true},  // a break after the last line is no line
        {"\n\n\n\n\n\n\n\n\n\n", true},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11", false},
        {"1\n\n\n\n\n\n\n\n\n\n\n", false},  // empty lines count
    };
    for (const Case& c : cases) {
        SetUp();
        dialogs.script.calls.clear();
        // A mark in memory: a refused memo must leave it there, while an accepted one overwrites
        // it, so it is checked for the refused rows only.
        ini->trip5 = "old";
        tavorin::settings::SettingsDialog& d = Open();
        d.tripMemo->setPlainText(QString::fromUtf8(c.memo));
        // Shows that the count of trips is checked before the other fields are stored: a refusal
        // keeps the default words.
        d.warningWordsEdit->setText(U("x"));
        d.saveButton->click();
        EXPECT_EQ(dialogs.script.Messages(), QStringList{c.accepted ? kSaved : kTooManyTrips})
            << c.memo;
        EXPECT_EQ(d.isVisible(), !c.accepted) << c.memo;
        EXPECT_EQ(ini->warningWords,
                  c.accepted ? "x" : tavorin::settings::Settings::kDefaultNetuZoWord)
            << c.memo;
        if (!c.accepted) {
            EXPECT_EQ(ini->trip5, "old");
        }
    }
}

TEST_F(SettingsDialog, OutOfRangeValuesShowAsTheGroupLimitsThem)
{
    WriteBytes(home.Path("Tavorin.INI"),
               "[Main]\r\nDFileName=" + oldList +
                   "\r\n[Color]\r\nIrowake=5\r\n[Click]\r\nDClick=9\r\nRClick=-5\r\n");
    // The store from SetUp was loaded before the file was rewritten, so it has to be made again to
    // see these values.
    ini = std::make_unique<tavorin::settings::Settings>(home.Dir());
    tavorin::settings::SettingsDialog& d = Open();
    EXPECT_FALSE(d.colouringCheck->isChecked());
    // 9 is limited to 3, the last choice, and -5 to -1, which means none is chosen. Saving then
    // writes the limited numbers, not those found in the file. Irowake=5 counts as off because
    // only 1 turns it on.
    EXPECT_EQ(d.doubleClickGroup->ItemIndex(), 3);
    EXPECT_EQ(d.rightClickGroup->ItemIndex(), -1);
    d.saveButton->click();
    const tavorin::settings::Settings stored = Stored();
    EXPECT_FALSE(stored.colouring);
    EXPECT_EQ(stored.doubleClickAction, 3);
    EXPECT_EQ(stored.rightClickAction, -1);
}

TEST_F(SettingsDialog, BrowseReplacesThePathUnlessCancelled)
{
    tavorin::settings::SettingsDialog& d = Open();
    // The choosers' answers are used in order: the first is cancelled and must leave the field
    // alone, the second picks newList.
    dialogs.script.files = {std::nullopt, QString::fromStdString(newList)};
    d.browseButton->click();
    EXPECT_EQ(d.downloadPathEdit->text(), QString::fromStdString(oldList));
    d.browseButton->click();
    EXPECT_EQ(d.downloadPathEdit->text(), QString::fromStdString(newList));
    EXPECT_EQ(Kinds(), (std::vector<QString>{U("OpenFile"), U("OpenFile")}));
    EXPECT_EQ(ini->downloadListPath, oldList);  // only saving stores it
}

}  // namespace
