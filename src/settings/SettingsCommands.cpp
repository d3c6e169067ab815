// The settings dialog's command and the registered-trip menu of the main window.
#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "app/Unit1.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "text/TextFields.h"

using namespace tavorin;
using platform::Dialogs;
using platform::FromCp932;
using platform::ToCp932;

namespace {

constexpr int kTripSlots = 10;

// Runs the settings dialog modally; the menu mirrors the trips afterwards,
// whatever was saved. The dialog is released also when showing it failed.
void RunSettingsDialog(TForm1& form, const std::function<void(TForm2&)>& prepare)
{
    auto dialog = std::make_unique<TForm2>(*form.iniUnit3, &form);
    if (prepare) prepare(*dialog);
    Dialogs().RunModal(*dialog);
    dialog.reset();
    form.RefreshTripMenu();
}

}  // namespace

void TForm1::OptionClick(QObject*) { RunSettingsDialog(*this, nullptr); }

void TForm1::RefreshTripMenu()
{
    for (int n = 0; n < kTripSlots; ++n) MenuTrip[n]->setText(FromCp932(iniUnit3->FTrip(n)));
    for (int n = 0; n < kTripSlots; ++n) MenuTrip[n]->setVisible(!MenuTrip[n]->text().isEmpty());
}

void TForm1::MenuTripClick(QObject* Sender)
{
    const int tag = TagOf(Sender);
    if (tag < 0 || tag >= kTripSlots) return;
    const std::string trip = NthWord(ToCp932(MenuTrip[tag]->text()), 1);
    CmbTrip->setCurrentText(FromCp932(trip));
    ShowResults(std::string(), 0);
}

void TForm1::MenuTripAddClick(QObject*)
{
    // The trip that the command's caption names: the trip cell of the row
    // clicked last, in Grd or Grd2, as it read at that click.
    const std::string trip = LastTripText;
    if (trip.empty()) return;

    int slot = -1;
    for (int n = 0; n < kTripSlots && slot < 0; ++n)
        if (MenuTrip[n]->text().isEmpty()) slot = n;
    if (slot < 0) {
        Dialogs().Message(
            this,
            QString::fromUtf8("登録できるTripは最大で10です\r\n"
                              "登録しているTripの削除は[設定]→[Tripを登録]の画面で行えます"),
            platform::MsgIcon::Information);
        return;
    }
    const QString comment =
        Dialogs().InputBox(this, QString::fromUtf8("Trip登録画面"),
                           QString::fromUtf8("コメントを付けることができます"), QString());
    // Saved with the other settings at close or by the settings dialog.
    iniUnit3->FTrip(slot) = trip + " " + ToCp932(comment) + "\x81\x40";
    RefreshTripMenu();
}

void TForm1::MenuTripHelpClick(QObject*)
{
    RunSettingsDialog(*this, [](TForm2& dialog) {
        dialog.PageControlMain->setCurrentWidget(dialog.TabSheetTrip);
        dialog.PageControlTrip->setCurrentWidget(dialog.TabSheetTripHelp);
    });
}
