// The casting-net page: builds condition lines for a series and appends them
// to Winny's download list.
#include "download/CastingNetPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <iterator>

#include "base/StringList.h"
#include "download/DownloadListFile.h"
#include "platform/ComboItems.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/Utf8.h"
#include "text/CastingNet.h"

namespace tavorin::download {

using platform::AddUniqueItem;
using platform::Dialogs;
using platform::FromCp932;
using platform::ToCp932;

namespace {

using platform::U;

void SetBoxText(QLineEdit* box, const std::string& cp932)
{
    const QString text = FromCp932(cp932);
    if (box->text() != text) box->setText(text);
}

}  // namespace

CastingNetPage::CastingNetPage(const CastingNetWidgets& widgets, QWidget* owner,
                               const DownloadListFile& list)
    : w_(widgets), owner_(owner), list_(list)
{
}

void CastingNetPage::Make()
{
    text::CastingNetBoxes boxes;
    boxes.title = ToCp932(w_.title->currentText());
    boxes.prefix = ToCp932(w_.prefix->currentText());
    boxes.first = ToCp932(w_.first->text());
    boxes.last = ToCp932(w_.last->text());
    boxes.suffix = ToCp932(w_.suffix->currentText());
    boxes.minSize = ToCp932(w_.minSize->text());
    boxes.maxSize = ToCp932(w_.maxSize->text());
    boxes.trip = ToCp932(w_.trip->currentText());
    boxes.deleteWhenDone = w_.deleteWhenDone->isChecked();

    text::CorrectCastingNetNumbers(boxes);
    SetBoxText(w_.first, boxes.first);
    SetBoxText(w_.last, boxes.last);
    SetBoxText(w_.minSize, boxes.minSize);
    SetBoxText(w_.maxSize, boxes.maxSize);

    if (boxes.title.empty()) {
        w_.title->setFocus();
        Dialogs().Message(owner_, U("ファイル名を入力して下さい"), platform::MsgIcon::Information);
        return;
    }
    // A comma would add fields to Winny's six-field line; refuse it before
    // anything changes, like the empty title.
    if (const std::optional<text::CastingNetBox> box = text::BoxWithComma(boxes)) {
        QWidget* const widgets[] = {w_.title,  w_.prefix,  w_.first,   w_.last,
                                    w_.suffix, w_.minSize, w_.maxSize, w_.trip};
        widgets[static_cast<int>(*box)]->setFocus();
        Dialogs().Message(
            owner_,
            U(text::CastingNetBoxLabel(*box)) +
                U("にカンマ「,」は入力できません。DownLoad.TXTでは項目の区切りになります"),
            platform::MsgIcon::Information);
        return;
    }

    w_.add->setFocus();
    w_.memo->clear();
    if (!boxes.trip.empty()) AddUniqueItem(w_.trip, boxes.trip, true);
    AddUniqueItem(w_.title, boxes.title, true);

    // Throws for a range that is no integer or too large; the memo stays empty.
    const base::StringList lines = text::BuildCastingNetLines(boxes);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    w_.memo->setPlainText(FromCp932(text));
}

void CastingNetPage::AddToDownloadList()
{
    base::StringList lines = base::SplitStringList(ToCp932(w_.memo->toPlainText()));
    // The start-up hint is no condition: it must never reach Winny's list.
    const std::string hint = platform::Cp932FromUtf8(kCastingNetHint);
    for (std::string& line : lines)
        if (line == hint) line.clear();
    list_.Append(lines);
    w_.message->setText(U("追加しました"));
}

void CastingNetPage::KeyDown(int tag, int& key)
{
    if (key != platform::kVkReturn) return;
    QWidget* const next[] = {w_.prefix,  w_.first,   w_.last, w_.suffix,
                             w_.minSize, w_.maxSize, w_.trip, w_.make};
    if (tag >= 0 && tag < static_cast<int>(std::size(next))) next[tag]->setFocus();
}

}  // namespace tavorin::download
