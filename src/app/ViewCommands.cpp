// The main window's handlers of the result view and the post viewer: each
// hands the work to its subsystem.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

#include "app/Unit1.h"
#include "history/MemoryNotes.h"
#include "platform/ComboItems.h"
#include "platform/Cp932Codec.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "text/TextFields.h"
#include "view/PostViewer.h"
#include "view/ResultView.h"

namespace p = tavorin::platform;

bool TForm1::ScanCapture(const std::string& name, int lineCount)
{
    return Results->Scan(ResultList, name, lineCount);
}

void TForm1::ShowResults(const std::string& name, int lineCount)
{
    const std::size_t before = ResultList.size();
    // Every hash a scan meets is remembered (a loaded set or a filter change
    // is no scan); the memory's notes come once the recording is written.
    if (!name.empty()) Memory->ScanComing();
    try {
        Results->Show(ResultList, name, lineCount);
    } catch (...) {
        Memory->RecordScan(name, {});
        throw;
    }
    if (!name.empty())
        Memory->RecordScan(
            name, tavorin::StringList(ResultList.begin() + static_cast<std::ptrdiff_t>(before),
                                      ResultList.end()));
}

void TForm1::ClearResultView() { Results->Clear(); }

void TForm1::MarkRepeatsAndAdded() { Results->MarkRepeatsAndAdded(); }

void TForm1::BtnKensakuClick(QObject*)
{
    const std::string text =
        tavorin::ReplaceAll(p::ToCp932(CmbKensaku->currentText()), tavorin::kFullWidthSpace, " ");
    CmbKensaku->setEditText(p::FromCp932(text));
    p::AddUniqueItem(CmbKensaku, text, true);
    ShowResults(std::string(), 0);
}

void TForm1::CmbKensakuKeyDown(QObject*, int& Key)
{
    // A click from code works also while the button is disabled, as on
    // Windows; QPushButton::click would not.
    if (Key == 13) BtnKensakuClick(BtnKensaku);
}

void TForm1::BtnClearClick(QObject*)
{
    // The grids let go of the lines before the lines go.
    ClearResultView();
    tavorin::StringList().swap(ResultList);
    CmbTrip->clear();
    CmbTrip->clearEditText();
}

void TForm1::PageControl2Change(QObject*)
{
    const bool winny = PageControl2->currentWidget() == TabNy;
    BtnAll->setEnabled(winny);
    BtnAdd->setEnabled(winny);
}

void TForm1::FormResize(QObject*)
{
    // Before the settings exist (resize events of construction) there is
    // nothing to lay out from.
    if (Updating || !Results) return;

    EdtView->resize(PnlTop->width() - 5, EdtView->height());
    BtnClose->move(PnlTop->width() - BtnClose->width() - 30, BtnClose->y());
    BtnClose2->move(BtnClose->x(), BtnClose2->y());
    MemoRes2->setFixedWidth(PnlTopTop->width() / 2);
    Results->LayOutColumns(PnlMain->width());
}

void TForm1::Veiw1Clik(QObject* Sender)
{
    const int tag = TagOf(Sender);
    if ((tag < 0 || tag >= tavorin::kSetColumns) && tag != tavorin::kNoteCol) return;
    Results->ColumnItemToggled(tag);
    FormResize(this);
}

void TForm1::ViewLiveFilterClick(QObject*)
{
    // Stored with the other settings at the next save.
    iniUnit3->LiveFilter = ViewLiveFilter->isChecked() ? 1 : 0;
}

void TForm1::SortClick(QObject* Sender) { SortGridByColumn(Grd, TagOf(Sender)); }

void TForm1::SortGridByColumn(StringGrid* grid, int column)
{
    tavorin::view::ResultView::SortByColumn(*grid, column);
}

void TForm1::ShowPosts(StringGrid* grid) { Posts->Show(*grid); }

void TForm1::HighlightWord(RichPane* pane, const std::string& word, const QColor& color)
{
    tavorin::view::PostViewer::HighlightWord(pane, word, color);
}

void TForm1::N4Click(QObject* Sender)
{
    {
        // The row moves below raise click events that must show no posts.
        const QScopedValueRollback<bool> quiet(Updating, true);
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
