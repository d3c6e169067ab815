// The settings dialog's command and the registered-trip menu of the main
// window; choosing a trip rebuilds the result view.
#include <QComboBox>
#include <QTabWidget>

#include "app/ImportCommands.h"
#include "app/Unit1.h"
#include "history/HistoryDialog.h"
#include "history/MemoryNotes.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "settings/TripMenu.h"
#include "settings/Unit2.h"
#include "view/PostViewer.h"
#include "view/ResultView.h"

namespace {

// The hash memory's line and button on the 拡張 page.
void PrepareHistoryPart(TForm2& dialog, tavorin::history::MemoryNotes& memory)
{
    dialog.historyStatus = [&memory] { return memory.StatusText(); };
    dialog.historyClear = [&memory, &dialog] { memory.AskAndClear(&dialog); };
    dialog.ShowHistoryStatus();
}

}  // namespace

void TForm1::OptionClick(QObject*)
{
    Trips->RunSettingsDialog([this](TForm2& dialog) { PrepareHistoryPart(dialog, *Memory); });
    SettingsChanged();
}

void TForm1::SettingsChanged()
{
    // Switches of the 拡張 page take effect at once, as the other settings do.
    // Filtered rows come back only with a rebuild.
    if (SyncWarnOnlyItem()) ShowResults(std::string(), 0);
    Memory->SwitchChanged();
    MenuHistory->setVisible(iniUnit3->HashMemory == 1);
    MenuHistory->setEnabled(iniUnit3->HashMemory == 1);
    Results->RefreshNotes();
    Imports->FollowSetting();
    Posts->SettingsChanged();
    ViewLiveFilter->setChecked(iniUnit3->LiveFilter == 1);
    FormResize(this);
}

void TForm1::MenuHistoryClick(QObject*)
{
    tavorin::HashMemory* memory = Memory->Memory();
    if (!memory) return;  // off, or its failure has been said
    Memory->Finish();
    tavorin::history::HistoryDialog dialog(*memory, *DownloadList, this);
    tavorin::platform::Dialogs().RunModal(dialog);
    Memory->Finish();
    // Rows added from the history show "追加済" in the grid too.
    tavorin::platform::Guarded(this, [this] { MarkRepeatsAndAdded(); });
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
    Trips->RunSettingsDialog([this](TForm2& dialog) {
        PrepareHistoryPart(dialog, *Memory);
        dialog.PageControlMain->setCurrentWidget(dialog.TabSheetTrip);
        dialog.PageControlTrip->setCurrentWidget(dialog.TabSheetTripHelp);
    });
    SettingsChanged();
}
