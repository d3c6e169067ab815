// The registered-trip menu and the settings command on the real main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "platform/Utf8.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "support/WindowDriver.h"

namespace {

using tavorin::platform::Cp932FromUtf8;
using tavorin::platform::FromCp932;

using tavorin::platform::U;

// The first two lines end in 32 hex digits and the third in 42. The tests look for the first two
// trips in winnyGrid and for ShareTrip1 in shareGrid, so one search fills both grids.
const char* const kThread =
    "a.avi 100 AbCdEfGhIj 0123456789abcdef0123456789abcdef\n"
    "b.avi 200 KlMnOpQrSt 1123456789abcdef0123456789abcdef\n"
    "c.zip 300 ShareTrip1 2123456789abcdef0123456789abcdef0123456789\n";

// Compared as a whole, so the \r\n in the middle counts as part of the expected text.
const QString kAllUsed = U(
    "登録できるTripは最大で10です\r\n登録しているTripの削除は[設定]→[Tripを登録]の画面で行えます");

// Drives the menu through the window's own actions and grids. The usual order is search, click a
// row, register: the click is what tells the register action which trip to use.
class TripMenu : public tavorin::testing::WindowTest {
protected:
    // The list must be in place before the window starts. Without a usable path the start itself
    // brings up a message and the settings dialog, as the FirstStart test below shows.
    void SetUp() override
    {
        f.home.PrepareDownloadList();
        StartAsIs();
    }

    // Clicks the row of the grid that carries the trip, as the user would.
    void ClickRowWithTrip(StringGrid* grid, const char* trip)
    {
        // Row 0 is the heading, so the search begins at 1. Column 3 holds the trip.
        for (int row = 1; row < grid->RowCount(); ++row) {
            if (grid->Cell(3, row) == trip) {
                grid->SetRow(row);
                // SetRow moves the selection, and the click handler is then called by hand because
                // no mouse event takes place.
                form.window().gridClicked(grid);
                return;
            }
        }
        // FAIL leaves this helper but not the test that called it, so later expectations still run
        // and may fail as well.
        FAIL() << "no row with trip " << trip;
    }

    // Needs a clicked row, since the action must be enabled. The comment is queued before the
    // trigger because the input box is answered while the action runs. nullopt stands for a
    // cancelled box, a QString, even a null one, for an accepted box.
    void Register(const std::optional<QString>& comment)
    {
        f.dialogs.script.inputs = {comment};
        ASSERT_TRUE(form.action("actTripAdd")->isEnabled());
        form.trigger("actTripAdd");
    }

    // Gives the value in memory, in CP932 bytes. Writing through the reference does not touch the
    // menu, so tests that fill slots call refreshTripMenu afterwards.
    std::string& Slot(int n) { return form.settings->trip(n); }
};

// The ten actions exist from the start and are shown or hidden as slots fill, so tripAction(i) can
// be asked even for an empty slot.
TEST_F(TripMenu, NoRegisteredTripHidesTheTenItems)
{
    for (int i = 0; i < tavorin::settings::Settings::kTripSlots; ++i)
        EXPECT_FALSE(form.tripAction(i)->isVisible()) << i;
    EXPECT_TRUE(form.action("actTripAdd")->isVisible());
    EXPECT_TRUE(form.action("actTripHelp")->isVisible());
}

// Follows one trip all the way: row, input box, slot, menu item, then back into the trip box as a
// filter.
TEST_F(TripMenu, RegisterThenChooseFiltersByExactlyThatTrip)
{
    f.Search(QString::fromUtf8(kThread));
    ClickRowWithTrip(form.winnyGrid(), "AbCdEfGhIj");
    Register(U("良職人"));
    ASSERT_FALSE(f.dialogs.script.calls.empty());
    EXPECT_EQ(f.dialogs.script.calls.back().kind, U("InputBox"));
    EXPECT_EQ(f.dialogs.script.calls.back().text, U("コメントを付けることができます"));
    // The stored value is the trip, a half-width space, the comment and a closing full-width
    // space.
    EXPECT_EQ(Slot(0), Cp932FromUtf8("AbCdEfGhIj 良職人　"));
    EXPECT_TRUE(form.tripAction(0)->isVisible());
    EXPECT_EQ(form.tripAction(0)->text(), U("AbCdEfGhIj 良職人　"));
    EXPECT_FALSE(form.tripAction(1)->isVisible());

    form.tripAction(0)->trigger();
    EXPECT_EQ(form.tripBox()->currentText(), U("AbCdEfGhIj"));
    // Two rows are the heading and the one hit; b.avi has been filtered out.
    ASSERT_EQ(form.winnyGrid()->RowCount(), 2);
    EXPECT_EQ(form.winnyGrid()->Cell(3, 1), "AbCdEfGhIj");
}

// Cancelling drops the comment, not the registration. With an empty comment the value is the trip,
// a half-width space and the full-width space, whose CP932 bytes are 81 40.
TEST_F(TripMenu, CancelledCommentStillRegisters)
{
    f.Search(QString::fromUtf8(kThread));
    ClickRowWithTrip(form.winnyGrid(), "KlMnOpQrSt");
    Register(std::nullopt);
    EXPECT_EQ(Slot(0), "KlMnOpQrSt \x81\x40");
    EXPECT_EQ(form.tripAction(0)->text(), U("KlMnOpQrSt 　"));
}

// With slots 0 and 2 taken, the new trip fills the gap at 1 instead of going to 3 behind the last
// one, and slot 2 keeps its value.
TEST_F(TripMenu, TheFirstFreeSlotIsTaken)
{
    Slot(0) = "T0 ";
    Slot(2) = "T2 ";
    form.window().refreshTripMenu();
    f.Search(QString::fromUtf8(kThread));
    ClickRowWithTrip(form.winnyGrid(), "AbCdEfGhIj");
    Register(U("x"));
    EXPECT_EQ(Slot(1), "AbCdEfGhIj x\x81\x40");
    EXPECT_EQ(Slot(2), "T2 ");
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(form.tripAction(n)->isVisible()) << n;
    EXPECT_FALSE(form.tripAction(3)->isVisible());
}

// With all ten slots taken the refusal comes before the input box, so the queued comment is never
// asked for and no slot is overwritten.
TEST_F(TripMenu, AnEleventhRegistrationIsRefused)
{
    for (int n = 0; n < 10; ++n) Slot(n) = "T" + std::to_string(n) + " ";
    form.window().refreshTripMenu();
    f.Search(QString::fromUtf8(kThread));
    ClickRowWithTrip(form.winnyGrid(), "AbCdEfGhIj");
    // Cleared here so that the count below covers the registration alone.
    f.dialogs.script.calls.clear();
    Register(U("x"));
    EXPECT_EQ(f.dialogs.script.Messages(), QStringList{kAllUsed});
    EXPECT_EQ(f.dialogs.script.calls.size(), 1u);  // no input box
    for (int n = 0; n < 10; ++n) EXPECT_EQ(Slot(n), "T" + std::to_string(n) + " ");
}

// Both grids can have a clicked row at once. The later click decides, so the share row's trip
// replaces AbCdEfGhIj in the caption and in the slot.
TEST_F(TripMenu, AShareRowRegistersTheShareRowsTrip)
{
    f.Search(QString::fromUtf8(kThread));
    ClickRowWithTrip(form.winnyGrid(), "AbCdEfGhIj");
    ClickRowWithTrip(form.shareGrid(), "ShareTrip1");
    EXPECT_EQ(form.action("actTripAdd")->text(), U("選択中のTrip ( ShareTrip1 ) を登録"));
    // An accepted box without text stores the same value as a cancelled one.
    Register(QString());
    EXPECT_EQ(Slot(0), "ShareTrip1 \x81\x40");
}

// The trip is remembered at the click and not read again from the selected row. KlMnOpQrSt is
// clicked in one row, the sort brings the other trip there, and the caption and the slot must
// still agree on KlMnOpQrSt.
TEST_F(TripMenu, ASortAfterTheClickStillRegistersTheTripTheCaptionNames)
{
    f.Search(
        U("b.avi 200 KlMnOpQrSt 1123456789abcdef0123456789abcdef\n"
          "a.avi 100 AbCdEfGhIj 0123456789abcdef0123456789abcdef\n"));
    ClickRowWithTrip(form.winnyGrid(), "KlMnOpQrSt");
    // Sorting by trip moves another row under the selection.
    form.window().sortGridByColumn(form.winnyGrid(), 3);
    // Makes sure the sort really changed the selected row; otherwise the checks below would prove
    // nothing.
    ASSERT_NE(form.winnyGrid()->Cell(3, form.winnyGrid()->Row()), "KlMnOpQrSt");
    EXPECT_EQ(form.action("actTripAdd")->text(), U("選択中のTrip ( KlMnOpQrSt ) を登録"));
    Register(QString());
    EXPECT_EQ(Slot(0), "KlMnOpQrSt \x81\x40");
}

TEST_F(TripMenu, ChoosingTakesTheFirstWordOfTheValue)
{
    struct Case {
        const char* value;
        const char* trip;
    };
    // A full-width separator counts; a leading space gives the empty trip.
    for (const Case& c : {Case{"TripBxxx　コメント　", "TripBxxx"}, Case{" T コメント", ""}}) {
        // A known text beforehand shows that choosing replaces the box even when the new trip is
        // empty.
        form.tripBox()->setCurrentText(U("before"));
        Slot(4) = Cp932FromUtf8(c.value);
        form.window().refreshTripMenu();
        form.tripAction(4)->trigger();
        EXPECT_EQ(form.tripBox()->currentText(), U(c.trip)) << c.value;
        // A grid without hits also has two rows, the heading and one blank row, so the empty cell
        // below is what tells it from a single hit.
        EXPECT_EQ(form.winnyGrid()->RowCount(), 2);  // the empty list stays empty
        EXPECT_EQ(form.winnyGrid()->Cell(2, 1), "");
    }
}

TEST_F(TripMenu, HelpOpensTheDialogOnItsHowToPageAndRefreshesTheMenu)
{
    bool onHelpPage = false;
    // Turns null by itself when the dialog is destroyed, which lets the test check the release
    // without touching a dead object.
    QPointer<QDialog> shown;
    // Runs while the dialog is open inside the trigger below, so the captured locals are still
    // alive. Saving here also ends the dialog.
    f.dialogs.script.modalActions.push_back([&](QDialog& dialog) {
        shown = &dialog;
        auto& d = dynamic_cast<tavorin::settings::SettingsDialog&>(dialog);
        onHelpPage = d.pageTabs->currentWidget() == d.tripPage &&
                     d.tripPages->currentWidget() == d.tripHelpPage;
        // Line n of the memo goes to slot n. The empty first line leaves slot 0 free, the text
        // lands in slot 1, and saving adds the closing full-width space.
        d.tripMemo->setPlainText(U("\nTripNew　メモ"));
        d.saveButton->click();
    });
    form.trigger("actTripHelp");
    EXPECT_TRUE(onHelpPage);
    EXPECT_TRUE(shown.isNull());  // released
    EXPECT_FALSE(form.tripAction(0)->isVisible());
    EXPECT_TRUE(form.tripAction(1)->isVisible());
    EXPECT_EQ(form.tripAction(1)->text(), U("TripNew　メモ　"));
}

TEST_F(TripMenu, OptionsCommandRunsTheDialogAndRefreshesEvenWithoutSaving)
{
    Slot(3) = "T3 ";  // changed in memory only: the menu shows it after the dialog
    f.dialogs.script.calls.clear();
    form.trigger("actSettings");
    // No modal action is queued, so nothing presses save: the dialog is the single call and no
    // saved message follows.
    ASSERT_EQ(f.dialogs.script.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.script.calls.front().kind, U("Modal"));
    EXPECT_EQ(f.dialogs.script.calls.front().text, U("設定"));
    EXPECT_TRUE(form.tripAction(3)->isVisible());
}

// Uses the fixture directly, without TripMenu's SetUp, because that would prepare the list and the
// first-start path would not be taken.
TEST(FirstStart, MessageThenDialogUntilAValidPathIsSaved)
{
    tavorin::testing::FormFixture fx;
    const std::string list = fx.home.Path("download.txt");
    // An empty file is enough for the path to be accepted.
    tavorin::testing::WriteBytes(list, "");
    // Queued before Start, since the dialog opens and must be answered during the start.
    fx.dialogs.script.modalActions.push_back([&](QDialog& dialog) {
        auto& d = dynamic_cast<tavorin::settings::SettingsDialog&>(dialog);
        d.downloadPathEdit->setText(QString::fromStdString(list));
        d.saveButton->click();
    });
    fx.Start();
    std::vector<QString> kinds;
    for (const auto& call : fx.dialogs.script.calls) kinds.push_back(call.kind);
    EXPECT_EQ(kinds, (std::vector<QString>{U("Message"), U("Modal"), U("Message")}));
    EXPECT_TRUE(fx.dialogs.script.calls.front().text.startsWith(
        U("WinnyのDownload.txtの指定をして下さい")));
    EXPECT_EQ(fx.dialogs.script.calls.back().text, U("保存しました"));
    EXPECT_EQ(tavorin::testing::WindowDriver(fx).settings->downloadListPath, list);
    fx.Close();

    // The next start finds the list: neither the message nor the dialog.
    fx.dialogs.script.calls.clear();
    // Built over the same home, so it reads the path saved by the first window.
    auto again = std::make_unique<tavorin::app::MainWindow>(fx.home.Dir());
    EXPECT_TRUE(fx.dialogs.script.calls.empty());
    tavorin::testing::WindowDriver(*again).updating() = true;
}

}  // namespace
