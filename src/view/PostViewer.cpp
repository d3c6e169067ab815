#include "view/PostViewer.h"

#include <QColor>
#include <QFrame>
#include <QScopeGuard>
#include <string>
#include <vector>

#include "base/Error.h"
#include "platform/Cp932Codec.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "settings/Unit3.h"
#include "text/PostExtract.h"
#include "text/ResultColumns.h"
#include "text/TextFields.h"

namespace tavorin::view {

namespace p = tavorin::platform;
using p::RichPane;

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
        throw Error("キャプチャファイルの名前が正しくありません: " + p::NativePathFromCp932(name));
    }
    return tempDir + p::NativePathFromCp932(name);
}

}  // namespace

PostViewer::PostViewer(const PostViewerWidgets& widgets, const TiniUnit3& settings,
                       std::string tempDir, const bool& updating)
    : w_(widgets), settings_(settings), tempDir_(std::move(tempDir)), updating_(updating)
{
}

void PostViewer::Clear()
{
    w_.left->Clear();
    w_.right->Clear();
}

void PostViewer::Show(const p::StringGrid& grid)
{
    if (updating_) return;
    Clear();
    if (w_.panel->isHidden()) return;

    const int r = grid.Row();
    const std::string number(grid.Cell(kPostCol, r));
    // "000": the hash stood before the first header line of its capture.
    if (number.empty() || number == "000") return;
    const std::string fileName(grid.Cell(kFileCol, r));
    const std::string hash(grid.Cell(kHashCol, r));

    // The user sees only finished panes; they come back however this ends.
    w_.left->hide();
    w_.right->hide();
    const auto showPanes = qScopeGuard([this] {
        w_.left->show();
        w_.right->setVisible(w_.right->LineCount() > 0);
    });

    PostLists lists;
    ExtractPosts(number, hash, CapturePath(tempDir_, std::string(grid.Cell(kCaptureCol, r))),
                 settings_.ResName, lists);
    for (const std::string& text : lists.selectedTexts) w_.left->AddLines(text);
    for (const std::string& text : lists.answerTexts) w_.right->AddLines(text);

    if (settings_.Irowake == 1) {
        // Later colourings win where two overlap: headers over warning words,
        // the file name and the hash over both.
        for (RichPane* pane : {w_.left, w_.right}) {
            std::string words = settings_.NetuZoWord;
            while (!words.empty()) HighlightWord(pane, PopWord(words), kWarningColor);
        }
        w_.left->ShowBothScrollBars();
        for (const std::string& header : lists.selectedHeaders)
            HighlightWord(w_.left, header, kHeaderColor);
        for (const std::string& header : lists.answerHeaders)
            HighlightWord(w_.right, header, kHeaderColor);
        for (RichPane* pane : {w_.left, w_.right}) {
            HighlightWord(pane, fileName, kFileColor);
            HighlightWord(pane, hash, kHashColor);
        }
    }
    w_.left->ScrollLines(-w_.left->LineCount());
    w_.right->ScrollLines(-w_.right->LineCount());
}

void PostViewer::HighlightWord(RichPane* pane, const std::string& word, const QColor& color)
{
    if (word.empty()) return;
    // Every occurrence is coloured, however many: the table grows with them.
    std::vector<std::size_t> offsets;
    if (FindAllOccurrences(pane->Text(), word, offsets) > 0) {
        RichPane::ColoringScope scope(pane);
        for (std::size_t offset : offsets) pane->ColorBytes(offset, word.size(), color);
    }
    pane->ScrollCaretIntoView();
}

}  // namespace tavorin::view
