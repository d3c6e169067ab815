// The casting-net page: builds condition lines for a series and appends them
// to Winny's download list.
#include "text/CastingNet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/Unit1.h"
#include "base/StringList.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "view/ComboItems.h"

using namespace tavorin;
using platform::Dialogs;
using platform::FromCp932;
using platform::ToCp932;

namespace {

// Also compared with the memo's lines when they are added to the list, so both uses must keep the
// same wording.
const char* const kHintLine = "タイトル、話数を入力し、作成ボタンをクリック";

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Sets the text only when it differs, because setText moves the cursor and drops the undo history
// even for equal text.
void SetBoxText(QLineEdit* box, const std::string& cp932)
{
    const QString text = FromCp932(cp932);
    if (box->text() != text) box->setText(text);
}

}  // namespace

void TForm1::BtnToamiMakeClick(QObject*)
{
    CastingNetBoxes boxes;
    boxes.title = ToCp932(CmbToami1->currentText());
    boxes.prefix = ToCp932(EdtToami15->currentText());
    boxes.first = ToCp932(EdtToami2->text());
    boxes.last = ToCp932(EdtToami3->text());
    boxes.suffix = ToCp932(EdtToami4->currentText());
    boxes.minSize = ToCp932(EdtToami5->text());
    boxes.maxSize = ToCp932(EdtToami6->text());
    boxes.trip = ToCp932(CmbToamiTrip->currentText());
    boxes.deleteWhenDone = ChkDownTXTDelToami->isChecked();

    // Works on boxes in place. The four number fields are shown again before the checks below, so
    // a refused click still leaves them corrected.
    CorrectCastingNetNumbers(boxes);
    SetBoxText(EdtToami2, boxes.first);
    SetBoxText(EdtToami3, boxes.last);
    SetBoxText(EdtToami5, boxes.minSize);
    SetBoxText(EdtToami6, boxes.maxSize);

    if (boxes.title.empty()) {
        CmbToami1->setFocus();
        Dialogs().Message(this, U("ファイル名を入力して下さい"), platform::MsgIcon::Information);
        return;
    }
    // A comma would add fields to Winny's six-field line; refuse it before
    // anything changes, like the empty title.
    if (const std::optional<CastingNetBox> box = BoxWithComma(boxes)) {
        // Indexed by the value of CastingNetBox, so the order must match that enum: value 2
        // focuses EdtToami2. A box added to one must be added to the other.
        QWidget* const widgets[] = {CmbToami1, EdtToami15, EdtToami2, EdtToami3,
                                    EdtToami4, EdtToami5,  EdtToami6, CmbToamiTrip};
        widgets[static_cast<int>(*box)]->setFocus();
        Dialogs().Message(
            this,
            U(CastingNetBoxLabel(*box)) +
                U("にカンマ「,」は入力できません。DownLoad.TXTでは項目の区切りになります"),
            platform::MsgIcon::Information);
        return;
    }

    BtnToamiDownAdd->setFocus();
    // Cleared before the lines are built, so that a failed build leaves no lines of an earlier
    // series to be added by mistake.
    MemoToami->clear();
    if (!boxes.trip.empty()) AddUniqueItem(CmbToamiTrip, boxes.trip, true);
    AddUniqueItem(CmbToami1, boxes.title, true);

    // Throws for a range that is no integer or too large; the memo stays empty.
    const StringList lines = BuildCastingNetLines(boxes);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    MemoToami->setPlainText(FromCp932(text));
}

// Takes the lines from the memo, not from the boxes: what the memo shows is what gets appended,
// even if a box was changed after the lines were made.
void TForm1::BtnToamiDownAddClick(QObject*)
{
    StringList lines = SplitStringList(ToCp932(MemoToami->toPlainText()));
    // The start-up hint is no condition: it must never reach Winny's list.
    const std::string hint = platform::Cp932FromUtf8(kHintLine);
    // Compares whole lines in CP932. A match is blanked, not removed, so the list passed on keeps
    // its length.
    for (std::string& line : lines)
        if (line == hint) line.clear();
    AppendToDownloadList(lines);
    lblToamiMsg->setText(U("追加しました"));
}

// Moves the focus along the boxes on key value 13. The sender's tag is the index of the box that
// follows it: tag 0 leads to EdtToami15, tag 7 to the make button.
void TForm1::CmbToamiKeyDown(QObject* Sender, int& Key)
{
    if (Key != 13) return;
    QWidget* const next[] = {EdtToami15, EdtToami2, EdtToami3,    EdtToami4,
                             EdtToami5,  EdtToami6, CmbToamiTrip, BtnToamiMake};
    const int tag = TagOf(Sender);
    // A tag outside 0 to 7 leaves the focus where it is instead of reading past the array.
    if (tag >= 0 && tag < static_cast<int>(std::size(next))) next[tag]->setFocus();
}
