// The post viewer: the post that carries the selected row's hash with the
// five posts after it on the left, the posts that relate to it on the right,
// coloured; and the command that shows and hides the panel of the panes.
#include <QColor>
#include <QFrame>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "base/Error.h"
#include "platform/Cp932Codec.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "settings/Unit3.h"
#include "text/PostExtract.h"
#include "text/TextFields.h"
#include "view/GridColumns.h"

using namespace tavorin::view;

namespace p = tavorin::platform;

namespace {

const QColor kWarningColor(0xFF, 0x00, 0x00);  // red
const QColor kHeaderColor(0x00, 0x00, 0xFF);   // blue
const QColor kFileColor(0x00, 0x80, 0x80);     // teal
const QColor kHashColor(0x80, 0x00, 0x00);     // maroon

// A capture is a bare name inside TEMP; a hand-edited saved set must not make
// the viewer read a file elsewhere.
std::string CapturePath(const std::string& tempDir, const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name == "." || name == "..") {
        throw tavorin::Error("キャプチャファイルの名前が正しくありません: " +
                             p::NativePathFromCp932(name));
    }
    return tempDir + p::NativePathFromCp932(name);
}

}  // namespace

void TForm1::ShowPosts(StringGrid* grid)
{
    if (Updating) return;
    MemoRes1->Clear();
    MemoRes2->Clear();
    if (PnlBottom->isHidden()) return;

    const int r = grid->Row();
    const std::string number(grid->Cell(kPostCol, r));
    // "000": the hash stood before the first header line of its capture.
    if (number.empty() || number == "000") return;
    const std::string fileName(grid->Cell(kFileCol, r));
    const std::string hash(grid->Cell(kHashCol, r));

    // The user sees only finished panes; they come back however this ends.
    MemoRes1->hide();
    MemoRes2->hide();
    struct ShowPanes {
        TForm1& form;
        ~ShowPanes()
        {
            form.MemoRes1->show();
            form.MemoRes2->setVisible(form.MemoRes2->LineCount() > 0);
        }
    } showPanes{*this};

    tavorin::PostLists lists;
    tavorin::ExtractPosts(number, hash,
                          CapturePath(TempDir(), std::string(grid->Cell(kCaptureCol, r))),
                          iniUnit3->ResName, lists);
    for (const std::string& text : lists.selectedTexts) MemoRes1->AddLines(text);
    for (const std::string& text : lists.answerTexts) MemoRes2->AddLines(text);

    if (iniUnit3->Irowake == 1) {
        // Later colourings win where two overlap: headers over warning words,
        // the file name and the hash over both.
        for (RichPane* pane : {MemoRes1, MemoRes2}) {
            std::string words = iniUnit3->NetuZoWord;
            while (!words.empty()) HighlightWord(pane, tavorin::PopWord(words), kWarningColor);
        }
        MemoRes1->ShowBothScrollBars();
        for (const std::string& header : lists.selectedHeaders)
            HighlightWord(MemoRes1, header, kHeaderColor);
        for (const std::string& header : lists.answerHeaders)
            HighlightWord(MemoRes2, header, kHeaderColor);
        for (RichPane* pane : {MemoRes1, MemoRes2}) {
            HighlightWord(pane, fileName, kFileColor);
            HighlightWord(pane, hash, kHashColor);
        }
    }
    MemoRes1->ScrollLines(-MemoRes1->LineCount());
    MemoRes2->ScrollLines(-MemoRes2->LineCount());
}

void TForm1::HighlightWord(RichPane* pane, const std::string& word, const QColor& color)
{
    if (word.empty()) return;
    // Every occurrence is coloured, however many: the table grows with them.
    std::vector<std::size_t> offsets;
    if (tavorin::FindAllOccurrences(pane->Text(), word, offsets) > 0) {
        RichPane::ColoringScope scope(pane);
        for (std::size_t offset : offsets) pane->ColorBytes(offset, word.size(), color);
    }
    pane->ScrollCaretIntoView();
}

void TForm1::N4Click(QObject* Sender)
{
    {
        // The row moves below raise click events that must show no posts.
        Updating = true;
        struct ClearUpdating {
            bool& flag;
            ~ClearUpdating() { flag = false; }
        } clear{Updating};

        PnlBottom->setVisible(PnlBottom->isHidden());
        // Moving the selection away and back brings the selected row into view.
        if (Grd->Row() >= 2) {
            Grd->SetRow(Grd->Row() - 1);
            Grd->SetRow(Grd->Row() + 1);
        }
    }
    if (PnlBottom->isHidden()) return;
    // The menu command (Tag 0) shows the panel without refilling it.
    switch (TagOf(Sender)) {
        case 1:
            ShowPosts(Grd);
            break;
        case 2:
            ShowPosts(Grd2);
            break;
        default:
            break;
    }
}
