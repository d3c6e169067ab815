#include "settings/TripMenu.h"

#include <QAction>
#include <memory>

#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "settings/SettingsDialog.h"
#include "text/TextFields.h"
namespace tavorin::settings {

using platform::Dialogs;
using platform::FromCp932;
using platform::ToCp932;

TripMenu::TripMenu(const std::array<QAction*, Settings::kTripSlots>& items, QAction* addItem,
                   Settings& settings, QWidget* owner)
    : items_(items), addItem_(addItem), settings_(settings), owner_(owner)
{
}

void TripMenu::Refresh()
{
    for (int n = 0; n < Settings::kTripSlots; ++n)
        items_[static_cast<std::size_t>(n)]->setText(FromCp932(settings_.trip(n)));
    for (QAction* item : items_) item->setVisible(!item->text().isEmpty());
}

std::string TripMenu::TripOfItem(int tag) const
{
    if (tag < 0 || tag >= Settings::kTripSlots) return std::string();
    return text::NthWord(ToCp932(items_[static_cast<std::size_t>(tag)]->text()), 1);
}

void TripMenu::SelectTrip(const std::string& trip)
{
    addItem_->setText(QString::fromUtf8("選択中のTripを登録"));
    addItem_->setEnabled(!trip.empty());
    if (!trip.empty()) {
        addItem_->setText(QString::fromUtf8("選択中のTrip ( ") + FromCp932(trip) +
                          QString::fromUtf8(" ) を登録"));
    }
    // A sort of the grid afterwards cannot change what is registered.
    selected_ = trip;
}

void TripMenu::AddSelectedTrip()
{
    const std::string trip = selected_;
    if (trip.empty()) return;

    int slot = -1;
    for (int n = 0; n < Settings::kTripSlots && slot < 0; ++n)
        if (items_[static_cast<std::size_t>(n)]->text().isEmpty()) slot = n;
    if (slot < 0) {
        Dialogs().Message(owner_,
                          QStringLiteral("登録できるTripは最大で%1です\r\n"
                                         "登録しているTripの削除は[設定]→[Tripを登録]の画面で"
                                         "行えます")
                              .arg(Settings::kTripSlots),
                          platform::MsgIcon::Information);
        return;
    }
    const QString comment =
        Dialogs().InputBox(owner_, QString::fromUtf8("Trip登録画面"),
                           QString::fromUtf8("コメントを付けることができます"), QString());
    // Saved with the other settings at close or by the settings dialog.
    settings_.trip(slot) = trip + " " + ToCp932(comment) + std::string(text::kFullWidthSpace);
    Refresh();
}

void TripMenu::RunSettingsDialog(const std::function<void(SettingsDialog&)>& prepare)
{
    // The dialog is released also when showing it failed.
    auto dialog = std::make_unique<SettingsDialog>(settings_, owner_);
    if (prepare) prepare(*dialog);
    Dialogs().RunModal(*dialog);
    dialog.reset();
    Refresh();
}

}  // namespace tavorin::settings
