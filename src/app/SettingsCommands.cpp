// The settings dialog's command and the registered-trip menu of the main
// window; choosing a trip rebuilds the result view.
#include <QComboBox>
#include <QTabWidget>

#include "app/ImportCommands.h"
#include "app/MainWindow.h"
#include "history/HistoryDialog.h"
#include "history/MemoryNotes.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "settings/SettingsDialog.h"
#include "settings/TripMenu.h"
#include "view/PostViewer.h"
#include "view/ResultView.h"
namespace tavorin::app {

namespace {

// The hash memory's line and button on the 拡張 page.
void PrepareHistoryPart(settings::SettingsDialog& dialog, tavorin::history::MemoryNotes& memory)
{
    dialog.historyStatus = [&memory] { return memory.StatusText(); };
    dialog.historyClear = [&memory, &dialog] { memory.AskAndClear(&dialog); };
    dialog.showHistoryStatus();
}

}  // namespace

void MainWindow::showSettings(QObject*)
{
    const bool regex = settings->regexFilter;
    tripMenu->RunSettingsDialog(
        [this](settings::SettingsDialog& dialog) { PrepareHistoryPart(dialog, *memoryNotes); });
    settingsChanged();
    if (settings->regexFilter != regex) regexSwitchChanged();
}

void MainWindow::settingsChanged()
{
    // Switches of the 拡張 page take effect at once, as the other settings do.
    // Filtered rows come back only with a rebuild.
    if (syncWarnOnlyItem()) showResults(std::string(), 0);
    memoryNotes->SwitchChanged();
    actHistory->setVisible(settings->hashMemory);
    actHistory->setEnabled(settings->hashMemory);
    resultView->RefreshNotes();
    imports->FollowSetting();
    postViewer->SettingsChanged();
    actLiveFilter->setChecked(settings->liveFilter);
    actRegexFilter->setChecked(settings->regexFilter);
    followPlaceSwitch();
    layOutPanels(this);
}

void MainWindow::showHistory(QObject*)
{
    tavorin::memory::HashMemory* memory = memoryNotes->Memory();
    if (!memory) return;  // off, or its failure has been said
    memoryNotes->Finish();
    tavorin::history::HistoryDialog dialog(*memory, *downloadList, this, settings->regexFilter);
    tavorin::platform::Dialogs().RunModal(dialog);
    memoryNotes->Finish();
    // Rows added from the history show "追加済" in the grid too.
    tavorin::platform::Guarded(this, [this] { markRepeatsAndAdded(); });
}

void MainWindow::refreshTripMenu() { tripMenu->Refresh(); }

void MainWindow::tripChosen(QObject* Sender)
{
    const int tag = TagOf(Sender);
    if (tag < 0 || tag >= settings::Settings::kTripSlots) return;
    tripBox->setCurrentText(tavorin::platform::FromCp932(tripMenu->TripOfItem(tag)));
    showResults(std::string(), 0);
}

void MainWindow::addTrip(QObject*) { tripMenu->AddSelectedTrip(); }

void MainWindow::showTripHelp(QObject*)
{
    tripMenu->RunSettingsDialog([this](settings::SettingsDialog& dialog) {
        PrepareHistoryPart(dialog, *memoryNotes);
        dialog.pageTabs->setCurrentWidget(dialog.tripPage);
        dialog.tripPages->setCurrentWidget(dialog.tripHelpPage);
    });
    settingsChanged();
}

}  // namespace tavorin::app
