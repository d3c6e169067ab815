// The settings dialog's command and the registered-trip menu of the main
// window; choosing a trip rebuilds the result view.
#include <QComboBox>
#include <QTabWidget>

#include "app/ImportCommands.h"
#include "app/Unit1.h"
#include "history/MemoryNotes.h"
#include "platform/Cp932Codec.h"
#include "settings/TripMenu.h"
#include "settings/Unit2.h"
#include "view/PostViewer.h"
#include "view/ResultView.h"

void TForm1::OptionClick(QObject*)
{
    Trips->RunSettingsDialog();
    SettingsChanged();
}

void TForm1::SettingsChanged()
{
    // Switches of the 拡張 page take effect at once, as the other settings do.
    // Filtered rows come back only with a rebuild.
    if (SyncWarnOnlyItem()) ShowResults(std::string(), 0);
    Memory->SwitchChanged();
    Results->RefreshNotes();
    Imports->FollowSetting();
    Posts->SettingsChanged();
    FormResize(this);
}

void TForm1::RefreshTripMenu() { Trips->Refresh(); }

void TForm1::MenuTripClick(QObject* Sender)
{
    const int tag = TagOf(Sender);
    if (tag < 0 || tag >= TiniUnit3::kTripSlots) return;
    CmbTrip->setCurrentText(tavorin::platform::FromCp932(Trips->TripOfItem(tag)));
    ShowResults(std::string(), 0);
}

void TForm1::MenuTripAddClick(QObject*) { Trips->AddSelectedTrip(); }

void TForm1::MenuTripHelpClick(QObject*)
{
    Trips->RunSettingsDialog([](TForm2& dialog) {
        dialog.PageControlMain->setCurrentWidget(dialog.TabSheetTrip);
        dialog.PageControlTrip->setCurrentWidget(dialog.TabSheetTripHelp);
    });
    SettingsChanged();
}
