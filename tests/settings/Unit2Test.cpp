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
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "support/FormFixture.h"

namespace {

using tavorin::platform::Answer;
using tavorin::platform::Cp932FromUtf8;
using tavorin::testing::ReadBytes;
using tavorin::testing::WriteBytes;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kNotFound = U("Download.TXTに指定されたファイルがみつかりません");
const QString kTooManyTrips = U("登録できるTripは最大で10個です。");
const QString kSaved = U("保存しました");
// The texts are compared exactly, down to the capitals: DownLoad.TXT here, Download.TXT in
// kNotFound.
const QString kQuestion = U("DownLoad.TXTの値が変更されています。\r\n\r\n変更を保存しますか？");

// Each test sets up the store, opens the dialog, presses its buttons and then looks in three
// places: the recorded calls, the store in memory and the file read afresh. The dialog works on
// *ini and is declared after it, so at the end of a test it is destroyed first.
class SettingsDialog : public ::testing::Test {
protected:
    // Tests that loop over cases call this again by hand, so that each case begins with the old
    // path stored and a newly read store.
    void SetUp() override
    {
        oldList = home.PrepareDownloadList();
        newList = home.Path("other.txt");
        WriteBytes(newList, "");
        // Taken before the store is created, so a later comparison also shows that loading wrote
        // nothing.
        iniBefore = ReadBytes(home.Path("Tavorin.INI"));
        ini = std::make_unique<TiniUnit3>(home.Dir());
    }

    // The dialog as the commands show it: created, then shown.
    TForm2& Open()
    {
        // Values a test puts into *ini must be set before this call to appear in the fields. A
        // second call replaces the first dialog, and references to the old one are then dead.
        dialog = std::make_unique<TForm2>(*ini, nullptr);
        dialog->show();
        return *dialog;
    }

    // Gives the order of the dialogs that came up, so one comparison checks both what was shown
    // and that nothing else was.
    std::vector<QString> Kinds() const
    {
        std::vector<QString> kinds;
        for (const auto& call : dialogs.script.calls) kinds.push_back(call.kind);
        return kinds;
    }

    // The values a fresh start would read.
    TiniUnit3 Stored() const { return TiniUnit3(home.Dir()); }

    tavorin::testing::TempHome home;
    tavorin::platform::ScopedScriptedDialogs dialogs;
    std::string oldList, newList, iniBefore;
    std::unique_ptr<TiniUnit3> ini;
    std::unique_ptr<TForm2> dialog;
};

TEST_F(SettingsDialog, ShowsTheSettingsAndTheFixedTexts)
{
    ini->FTrip2 = Cp932FromUtf8("TripBxxx　コメント");
    TForm2& d = Open();
    EXPECT_EQ(d.windowTitle(), U("設定"));
    EXPECT_EQ(d.PageControlMain->currentWidget(), d.TabSheet1);
    EXPECT_EQ(d.PageControlMain->tabText(2), U("Tripを登録"));
    EXPECT_EQ(d.EdtDFilePath->text(), QString::fromStdString(oldList));
    EXPECT_EQ(d.EdtResName->text(), U("名前 投稿日 ID"));
    EXPECT_EQ(d.EdtNetuZoWord->text(), U("捏造 破損 警告 注意 地雷 途切れ ウイルス 偽 グロ"));
    EXPECT_TRUE(d.ChkIrowake->isChecked());
    // Ten slots give ten lines, each closed by a break: two empty ones for slots 0 and 1, the text
    // of slot 2, then seven empty ones.
    EXPECT_EQ(d.MemoTrip->toPlainText(), U("\n\nTripBxxx　コメント\n\n\n\n\n\n\n\n"));
    EXPECT_EQ(d.RdgDClick->ItemIndex(), 0);
    EXPECT_EQ(d.MemoTripHelp2->toPlainText().split(QLatin1Char('\n')).value(8),
              U("※登録できるTripは最大で10個です。"));
}

// A changed path is what makes closing ask. Other edited fields, here the word list, are given up
// silently and reach neither memory nor file.
TEST_F(SettingsDialog, CloseWithoutChangesAsksNothingAndSavesNothing)
{
    TForm2& d = Open();
    d.EdtNetuZoWord->setText(U("変更"));  // dropped without a question
    d.BtnClose->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(dialogs.script.calls.empty());
    EXPECT_EQ(ReadBytes(home.Path("Tavorin.INI")), iniBefore);
    EXPECT_EQ(ini->NetuZoWord, TiniUnit3::kDefaultNetuZoWord);
}

// Yes saves and closes, No closes without saving, Cancel does neither and leaves the dialog open
// with the typed path still in its field.
TEST_F(SettingsDialog, ChangedPathAsksAndTheAnswerDecides)
{
    struct Case {
        Answer answer;
        bool open;  // the dialog still open afterwards
        bool saved;
    };
    for (const Case c : {Case{Answer::Yes, false, true}, Case{Answer::No, false, false},
                         Case{Answer::Cancel, true, false}}) {
        SetUp();
        dialogs.script.calls.clear();
        TForm2& d = Open();
        d.EdtDFilePath->setText(QString::fromStdString(newList));
        // Set before the click, because the question is asked and answered inside it.
        dialogs.script.answers = {c.answer};
        d.BtnClose->click();
        ASSERT_FALSE(dialogs.script.calls.empty());
        EXPECT_EQ(dialogs.script.calls.front().kind, U("Ask"));
        EXPECT_EQ(dialogs.script.calls.front().text, kQuestion);
        EXPECT_EQ(d.isVisible(), c.open);
        EXPECT_EQ(d.EdtDFilePath->text(), QString::fromStdString(newList));
        EXPECT_EQ(ini->DFileName, c.saved ? newList : oldList);
        // Memory and file are checked separately: a save has to change both, and a refused one
        // neither.
        EXPECT_EQ(Stored().DFileName, c.saved ? newList : oldList);
        // Yes saves, reports and closes without a second question.
        EXPECT_EQ(dialogs.script.Messages(), c.saved ? QStringList{kSaved} : QStringList{});
        // Yes makes two calls, the question and the saved message; the other answers end after the
        // question.
        EXPECT_EQ(dialogs.script.calls.size(), c.saved ? 2u : 1u);
    }
}

TEST_F(SettingsDialog, EscAsksLikeTheCloseButton)
{
    TForm2& d = Open();
    d.EdtDFilePath->setText(QString::fromStdString(newList));
    dialogs.script.answers = {Answer::Cancel};
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and no event loop is needed.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &esc);
    EXPECT_EQ(Kinds(), std::vector<QString>{U("Ask")});
    EXPECT_TRUE(d.isVisible());
}

// A file that does not exist, an empty path and a directory are all refused. The path is checked
// before any field is stored, so the valid word list and check box edited alongside must not get
// through either.
TEST_F(SettingsDialog, MissingPathIsRefusedAndNothingStored)
{
    TForm2& d = Open();
    // The refusal leaves the dialog open, so the same one serves all three rounds without a new
    // SetUp.
    for (const QString& path : {QString::fromStdString(home.Path("missing.txt")), QString(),
                                QString::fromStdString(home.Dir())}) {
        dialogs.script.calls.clear();
        d.EdtDFilePath->setText(path);
        d.EdtNetuZoWord->setText(U("捏造　偽"));
        d.ChkIrowake->setChecked(false);
        dialogs.script.answers = {Answer::Yes};
        d.BtnClose->click();
        // Yes leads into the save, which ends with the not-found message in place of the saved
        // one.
        EXPECT_EQ(Kinds(), (std::vector<QString>{U("Ask"), U("Message")}));
        EXPECT_EQ(dialogs.script.Messages(), QStringList{kNotFound});
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(ini->DFileName, oldList);
        EXPECT_EQ(ini->NetuZoWord, TiniUnit3::kDefaultNetuZoWord);
        EXPECT_EQ(ini->Irowake, 1);
    }
    EXPECT_EQ(ReadBytes(home.Path("Tavorin.INI")), iniBefore);
    // The field still differs from the stored path after the refusals, so closing asks once more;
    // No is the way out that keeps the old path.
    dialogs.script.answers = {Answer::No};
    d.BtnClose->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Stored().DFileName, oldList);
}

// Saving converts fields differently: full-width spaces in the two word lists become half-width,
// while trip lines keep theirs and are closed with one.
TEST_F(SettingsDialog, SaveStoresConvertedValuesAndClosesAtOnce)
{
    TForm2& d = Open();
    d.EdtDFilePath->setText(QString::fromStdString(newList));
    d.EdtNetuZoWord->setText(U("捏造　偽"));
    d.EdtResName->setText(U("名前　ID"));
    d.ChkIrowake->setChecked(false);
    d.RdgDClick->SetItemIndex(2);
    d.RdgRClick->SetItemIndex(1);
    d.MemoTrip->setPlainText(U("TripAxxx\n\nTripBxxx　コメント\nTripCxxx 済　\n"));
    d.BtnSave->click();
    // The save button stores a changed path without asking; the question belongs to closing.
    EXPECT_EQ(Kinds(), std::vector<QString>{U("Message")});
    EXPECT_EQ(dialogs.script.Messages(), QStringList{kSaved});
    EXPECT_FALSE(d.isVisible());

    const TiniUnit3 stored = Stored();
    EXPECT_EQ(stored.DFileName, newList);
    EXPECT_EQ(stored.NetuZoWord, Cp932FromUtf8("捏造 偽"));
    EXPECT_EQ(stored.ResName, Cp932FromUtf8("名前 ID"));
    EXPECT_EQ(stored.Irowake, 0);
    EXPECT_EQ(stored.DClick, 2);
    EXPECT_EQ(stored.RClick, 1);
    EXPECT_EQ(stored.FTrip0, Cp932FromUtf8("TripAxxx　"));
    EXPECT_EQ(stored.FTrip1, "");
    // The full-width space inside stays; one is appended at the end.
    EXPECT_EQ(stored.FTrip2, Cp932FromUtf8("TripBxxx　コメント　"));
    // A line that already ends with one gets no second.
    EXPECT_EQ(stored.FTrip3, Cp932FromUtf8("TripCxxx 済　"));
    EXPECT_EQ(stored.FTrip4, "");
    EXPECT_EQ(stored.FTrip9, "");
}

// The switches are stored as 1 or 0. A stored 7 shows as off and is therefore written back as 0,
// although nobody touched that box.
TEST_F(SettingsDialog, ExtensionPageShowsAndStoresItsSwitches)
{
    ini->WideAnchors = 1;
    ini->LiveFilter = 7;  // anything but 1 is off, as Irowake
    TForm2& d = Open();
    EXPECT_EQ(d.PageControlMain->count(), 5);
    EXPECT_EQ(d.PageControlMain->tabText(4), U("拡張"));
    const std::vector<std::pair<QCheckBox*, QString>> boxes = {
        {d.ChkWarnSummary, U("回答の警告語を一覧に表示する")},
        {d.ChkWideAnchors, U("返信の判定を拡張する")},
        {d.ChkLiveFilter, U("入力しながら絞込む")},
        {d.ChkClipboardWatch, U("クリップボードを監視")},
        {d.ChkHashMemory, U("ハッシュ履歴を記録する")}};
    for (const auto& [box, caption] : boxes) EXPECT_EQ(box->text(), caption);
    EXPECT_FALSE(d.ChkWarnSummary->isChecked());
    EXPECT_TRUE(d.ChkWideAnchors->isChecked());
    EXPECT_FALSE(d.ChkLiveFilter->isChecked());

    d.ChkWarnSummary->setChecked(true);
    d.ChkWideAnchors->setChecked(false);
    d.ChkHashMemory->setChecked(true);
    d.BtnSave->click();
    const TiniUnit3 stored = Stored();
    EXPECT_EQ(stored.WarnSummary, 1);
    EXPECT_EQ(stored.WideAnchors, 0);
    EXPECT_EQ(stored.LiveFilter, 0);
    EXPECT_EQ(stored.ClipboardWatch, 0);
    EXPECT_EQ(stored.HashMemory, 1);
}

// The value goes through the memo and back twice. A closing full-width space is added when it is
// missing, so it must not pile up with each save.
TEST_F(SettingsDialog, SavingTwiceDoesNotGrowTheTrips)
{
    ini->FTrip0 = Cp932FromUtf8("T1 良職人　");
    Open().BtnSave->click();
    Open().BtnSave->click();
    EXPECT_EQ(Stored().FTrip0, Cp932FromUtf8("T1 良職人　"));
}

// The limit counts lines, not trips. In the second case a first line, eight empty ones and a tenth
// make ten, while an eleventh line is refused even when it is empty.
TEST_F(SettingsDialog, TenTripLinesAreTheLimit)
{
    struct Case {
        const char* memo;
        bool accepted;
    };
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
        // Set before the dialog opens and then replaced in the memo, so it shows whether a refused
        // save left the trips alone.
        ini->FTrip5 = "old";
        TForm2& d = Open();
        d.MemoTrip->setPlainText(QString::fromUtf8(c.memo));
        d.EdtNetuZoWord->setText(U("x"));
        d.BtnSave->click();
        EXPECT_EQ(dialogs.script.Messages(), QStringList{c.accepted ? kSaved : kTooManyTrips})
            << c.memo;
        EXPECT_EQ(d.isVisible(), !c.accepted) << c.memo;
        // The word list is valid in every case, yet it is stored only with an accepted memo: the
        // line count is checked before anything is written.
        EXPECT_EQ(ini->NetuZoWord, c.accepted ? "x" : TiniUnit3::kDefaultNetuZoWord) << c.memo;
        if (!c.accepted) {
            EXPECT_EQ(ini->FTrip5, "old");
        }
    }
}

// DClick=9 is limited to the last item, 3, and RClick=-5 to -1, which is no selection. Opening and
// saving without an edit writes the limited values back, and Irowake=5, shown as off, becomes 0.
TEST_F(SettingsDialog, OutOfRangeValuesShowAsTheGroupLimitsThem)
{
    WriteBytes(home.Path("Tavorin.INI"),
               "[Main]\r\nDFileName=" + oldList +
                   "\r\n[Color]\r\nIrowake=5\r\n[Click]\r\nDClick=9\r\nRClick=-5\r\n");
    // SetUp has already read the earlier file, so the store must be created again to see these
    // bytes. They keep DFileName valid, or the save below would be refused.
    ini = std::make_unique<TiniUnit3>(home.Dir());
    TForm2& d = Open();
    EXPECT_FALSE(d.ChkIrowake->isChecked());
    EXPECT_EQ(d.RdgDClick->ItemIndex(), 3);
    EXPECT_EQ(d.RdgRClick->ItemIndex(), -1);
    d.BtnSave->click();
    const TiniUnit3 stored = Stored();
    EXPECT_EQ(stored.Irowake, 0);
    EXPECT_EQ(stored.DClick, 3);
    EXPECT_EQ(stored.RClick, -1);
}

TEST_F(SettingsDialog, BrowseReplacesThePathUnlessCancelled)
{
    TForm2& d = Open();
    // Taken in order, one for each click: first a cancelled file box, then a chosen file.
    dialogs.script.files = {std::nullopt, QString::fromStdString(newList)};
    d.BtnDFileOpen->click();
    EXPECT_EQ(d.EdtDFilePath->text(), QString::fromStdString(oldList));
    d.BtnDFileOpen->click();
    EXPECT_EQ(d.EdtDFilePath->text(), QString::fromStdString(newList));
    EXPECT_EQ(Kinds(), (std::vector<QString>{U("OpenFile"), U("OpenFile")}));
    EXPECT_EQ(ini->DFileName, oldList);  // only saving stores it
}

}  // namespace
