#pragma once
// The registered-trip menu of the main window (its ten trip items and the
// item that registers the trip of the selected row) and the settings dialog
// command, after which the menu mirrors the stored trips.
#include <array>
#include <functional>
#include <string>

#include "settings/Settings.h"

class QAction;
class QWidget;
namespace tavorin::settings {
class SettingsDialog;
}

namespace tavorin::settings {

class TripMenu {
public:
    // owner parents the dialogs.
    TripMenu(const std::array<QAction*, Settings::kTripSlots>& items, QAction* addItem,
             Settings& settings, QWidget* owner);

    // The items show the stored trips; empty slots are hidden.
    void Refresh();
    // The trip (first word) of the item with the given Tag; empty for none.
    std::string TripOfItem(int tag) const;
    // The selected row's trip (CP932): the add item's caption names it, and
    // AddSelectedTrip registers exactly it.
    void SelectTrip(const std::string& trip);
    const std::string& SelectedTrip() const { return selected_; }
    // Registers the selected trip in the first free slot, with a comment
    // asked of the user; says so when all slots are taken.
    void AddSelectedTrip();
    // Runs the settings dialog modally (prepare may choose its page), then
    // refreshes the menu, whatever was saved.
    void RunSettingsDialog(const std::function<void(SettingsDialog&)>& prepare = nullptr);

private:
    std::array<QAction*, Settings::kTripSlots> items_;
    QAction* addItem_;
    Settings& settings_;
    QWidget* owner_;
    std::string selected_;
};

}  // namespace tavorin::settings
