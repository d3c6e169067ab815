// The result list and its two grids: the scan of a new capture, the rebuild
// through the keyword and trip filters, the page captions, and the commands
// around the rebuild.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/Unit1.h"
#include "base/FileSystem.h"
#include "platform/Cp932Codec.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "settings/Unit3.h"
#include "text/PostHeader.h"
#include "text/ResultFields.h"
#include "text/TextFields.h"
#include "text/ThreadScan.h"
#include "view/ComboItems.h"
#include "view/GridColumns.h"

using namespace tavorin::view;

namespace p = tavorin::platform;

namespace {

bool HoldsHits(const StringGrid* grid) { return !grid->Cell(kHashCol, 1).empty(); }

int HitCount(const StringGrid* grid) { return HoldsHits(grid) ? grid->RowCount() - 1 : 0; }

void SetPageCaption(QTabWidget* pages, QWidget* page, const QString& caption)
{
    pages->setTabText(pages->indexOf(page), caption);
}

}  // namespace

bool TForm1::ScanCapture(const std::string& name, int lineCount)
{
    // Results go straight into ResultList, so lines found before a read
    // error stay there, and each trip is offered once per scan.
    struct Sink : tavorin::ScanSink {
        explicit Sink(TForm1& f, int s) : form(f), step(s) {}
        void OnLine() override { form.StepMeter(count, lamp, false, step); }
        void OnResult(const std::string& resultLine, std::string_view trip) override
        {
            form.ResultList.push_back(resultLine);
            if (!trip.empty() && offered.emplace(trip).second)
                AddUniqueItem(form.CmbTrip, std::string(trip), false);
        }
        TForm1& form;
        int step;
        int count = 0;
        int lamp = 0;
        std::unordered_set<std::string> offered;
    };

    Sink sink(*this, lineCount / 5);
    StepMeter(sink.count, sink.lamp, true, sink.step);
    // The post header rule may have changed in the settings since the last scan.
    return tavorin::ScanThreadFile(TempDir() + name, name, iniUnit3->ResName, sink);
}

void TForm1::ShowResults(const std::string& name, int lineCount)
{
    if (ResultList.empty() && lineCount == 0) return;

    {
        // The window comes back also when the scan, the filling or the marks
        // fail on the way; an error then leaves before the selection below.
        struct Restore {
            TForm1& form;
            ~Restore()
            {
                SetPageCaption(form.PageControl2, form.TabShare,
                               QStringLiteral("Share？ %1件").arg(HitCount(form.Grd2)));
                form.PnlMeter->hide();
                form.BtnGo->setEnabled(true);
                form.BtnGo->setFocus();
                form.Grd->show();
            }
        } restore{*this};

        Grd->hide();
        BtnGo->setEnabled(false);
        {
            // One reset of each view for the whole rebuild instead of a signal
            // per row.
            StringGrid::UpdateScope winnyUpdate(Grd);
            StringGrid::UpdateScope shareUpdate(Grd2);
            ClearResultView();
            for (QToolButton* lamp : MCnt) lamp->hide();
            PnlMeter->show();

            if (!name.empty() && !ScanCapture(name, lineCount))
                tavorin::DeleteFileNoThrow(TempDir() + name);

            int count = 0;
            int lamp = 0;
            const int step = static_cast<int>(ResultList.size() / 5);
            StepMeter(count, lamp, true, step);

            const std::string keyword = p::ToCp932(CmbKensaku->currentText());
            const std::string trip = p::ToCp932(CmbTrip->currentText());
            const tavorin::WordRule rule(keyword);
            tavorin::ResultFields fields;
            for (const std::string& line : ResultList) {
                StepMeter(count, lamp, false, step);
                if (!keyword.empty() && !rule.Matches(line)) continue;
                fields.Split(line);
                if (!trip.empty() && fields.Nth(4) != trip) continue;
                StringGrid* grid = fields.Nth(8) == "1" ? Grd : Grd2;
                if (!grid->Cell(kHashCol, grid->RowCount() - 1).empty())
                    grid->SetRowCount(grid->RowCount() + 1);
                grid->SetRowCells(grid->RowCount() - 1, fields.field, fields.cells);
            }

            SetPageCaption(PageControl2, TabNy,
                           QStringLiteral("検索結果  %1件").arg(HitCount(Grd)));
            MarkRepeatsAndAdded();
        }
    }

    // The last row's click fills the selected-row line and the trip menu,
    // while the posts are shown once, below.
    {
        struct ClearUpdating {
            bool& flag;
            ~ClearUpdating() { flag = false; }
        } clear{Updating};
        Updating = true;
        Grd->SetRow(Grd->RowCount() - 1);
    }
    if (iniUnit3->DClick != 2 && iniUnit3->RClick != 2) ShowPosts(Grd);
}

void TForm1::ClearResultView()
{
    struct Enable {
        QPushButton* button;
        ~Enable() { button->setEnabled(true); }
    } enable{BtnClear};
    BtnClear->setEnabled(false);

    PageControl1->setCurrentWidget(TabSheet1Main);
    PageControl2->setCurrentWidget(TabNy);
    MemoRes1->Clear();
    MemoRes2->Clear();
    lblToamiMsg->clear();
    SetPageCaption(PageControl2, TabShare, QStringLiteral("Share？"));
    SetPageCaption(PageControl2, TabNy, QStringLiteral("検索結果"));
    EdtView->clear();
    for (StringGrid* grid : {Grd, Grd2}) {
        grid->SetRowCount(2);
        grid->ClearRow(1);
    }
}

void TForm1::BtnKensakuClick(QObject*)
{
    const std::string text =
        tavorin::ReplaceAll(p::ToCp932(CmbKensaku->currentText()), "\x81\x40", " ");
    CmbKensaku->setEditText(p::FromCp932(text));
    AddUniqueItem(CmbKensaku, text, true);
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
    tavorin::StringList().swap(ResultList);
    CmbTrip->clear();
    CmbTrip->clearEditText();
    ClearResultView();
}

void TForm1::PageControl2Change(QObject*)
{
    const bool winny = PageControl2->currentWidget() == TabNy;
    BtnAll->setEnabled(winny);
    BtnAdd->setEnabled(winny);
}
