// The 注意 column: there only while a feature that fills it is on, filled
// after every rebuild, shown, hidden and sorted like the other columns.
#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QPushButton>

#include "settings/Unit3.h"
#include "support/ResultGrids.h"
#include "text/ResultColumns.h"
#include "view/NoteSource.h"
#include "view/ResultView.h"

namespace tavorin::testing {
namespace {

// A feature that notes the last character of each row's hash, and may mark
// the row of the hash kH2 as an alert.
class FakeSource : public view::NoteSource {
public:
    FakeSource(std::string tag, bool alerts) : tag_(std::move(tag)), alerts_(alerts) {}
    bool Enabled() const override { return on; }
    void Annotate(const platform::StringGrid& grid, std::vector<view::RowNote>& notes) override
    {
        ++calls;
        for (int r = 1; r < grid.RowCount(); ++r) {
            const std::string hash(grid.Cell(kHashCol, r));
            view::RowNote& note = notes[static_cast<std::size_t>(r - 1)];
            note.text =
                (alerts_ && hash == kH2 ? "\x81\xa6" : "") + tag_ + hash.substr(hash.size() - 1);
            note.tip = tag_ + " tip";
        }
    }
    bool on = false;
    int calls = 0;

private:
    std::string tag_;
    bool alerts_;
};

class NoteColumn : public ::testing::Test {
protected:
    NoteColumn() : form(f.Start())
    {
        form.Results->AddNoteSource(&first);
        form.Results->AddNoteSource(&second);
    }
    void SearchThread() { f.Search(Q(ThreeWinnyOneShare())); }

    FormFixture f;
    std::string list = f.home.PrepareDownloadList();
    TForm1& form;
    FakeSource first{"a", true};
    FakeSource second{"b", false};
};

TEST_F(NoteColumn, AbsentWhileNoFeatureIsOn)
{
    SearchThread();
    EXPECT_EQ(form.Grd->ColCount(), kGridColumns);
    EXPECT_EQ(form.Grd2->ColCount(), kGridColumns);
    EXPECT_EQ(form.Grd->RowCells(1).size(), 7u);
    EXPECT_FALSE(form.ViewNote->isVisible());
    EXPECT_FALSE(form.MenuSortNote->isVisible());
    EXPECT_EQ(first.calls, 0);  // nothing is computed either
}

TEST_F(NoteColumn, FilledFromEveryEnabledSourceAfterEachRebuild)
{
    first.on = true;
    SearchThread();
    ASSERT_EQ(form.Grd->NoteCol(), kNoteCol);
    EXPECT_EQ(platform::FromCp932(form.Grd->Cell(kNoteCol, 0)), QStringLiteral("注意"));
    EXPECT_EQ(Column(form.Grd, kNoteCol), (Strings{"af", "※a1", "a2"}));
    EXPECT_EQ(Column(form.Grd2, kNoteCol), (Strings{"a3"}));
    EXPECT_TRUE(form.ViewNote->isVisible());
    EXPECT_TRUE(form.MenuSortNote->isVisible());

    // A second feature adds its part beside the first one's, tips below.
    second.on = true;
    form.BtnKensakuClick(form.BtnKensaku);
    EXPECT_EQ(Column(form.Grd, kNoteCol), (Strings{"af bf", "※a1 b1", "a2 b2"}));
    EXPECT_EQ(std::string(form.Grd->NoteTip(1)), "a tip\r\n\r\nb tip");

    // The alert shows with a warning sign, red while colouring is on.
    const QModelIndex alert = form.Grd->model()->index(1, kNoteCol);
    EXPECT_EQ(form.Grd->model()->data(alert).toString(), QString::fromUtf8("⚠a1 b1"));
    EXPECT_EQ(form.Grd->model()->data(alert, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    form.iniUnit3->Irowake = 0;
    form.SettingsChanged();
    EXPECT_FALSE(form.Grd->model()->data(alert, Qt::ForegroundRole).isValid());

    // Both off again: the column goes, and the rows are as they were.
    first.on = second.on = false;
    form.SettingsChanged();
    EXPECT_EQ(form.Grd->ColCount(), kGridColumns);
    EXPECT_FALSE(form.ViewNote->isVisible());
}

TEST_F(NoteColumn, ShownHiddenAndSortedLikeTheOthers)
{
    first.on = true;
    SearchThread();
    form.FormResize(&form);
    EXPECT_EQ(form.Grd->ColWidth(kNoteCol), TiniUnit3::kDefaultNoteWidth);
    EXPECT_EQ(form.Grd2->ColWidth(kNoteCol), TiniUnit3::kDefaultNoteWidth);
    EXPECT_TRUE(form.ViewNote->isChecked());
    const int fileWidth = form.Grd->ColWidth(kFileCol);

    form.ViewNote->trigger();  // unticks itself, then the handler runs
    EXPECT_EQ(form.iniUnit3->NoteWidth, 0);
    EXPECT_EQ(form.Grd->ColWidth(kNoteCol), 0);
    EXPECT_TRUE(form.Grd->isColumnHidden(kNoteCol));
    EXPECT_EQ(form.Grd->ColWidth(kFileCol), fileWidth + TiniUnit3::kDefaultNoteWidth);
    form.ViewNote->trigger();
    EXPECT_EQ(form.iniUnit3->NoteWidth, TiniUnit3::kDefaultNoteWidth);
    EXPECT_FALSE(form.Grd->isColumnHidden(kNoteCol));

    form.MenuSortNote->trigger();
    // "※a1" sorts by its collation key; the notes move with their rows.
    const Strings notes = Column(form.Grd, kNoteCol);
    const Strings hashes = Column(form.Grd, kHashCol);
    for (std::size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(notes[i].back(), hashes[i].back()) << i;
    EXPECT_EQ(notes, (Strings{"a2", "af", "※a1"}));
}

TEST_F(NoteColumn, TheWidthIsKeptInTheExtensionSection)
{
    first.on = true;
    SearchThread();
    form.ViewNote->trigger();
    f.Close();
    const TiniUnit3 stored(f.home.Dir());
    EXPECT_EQ(stored.NoteWidth, 0);
}

}  // namespace
}  // namespace tavorin::testing
