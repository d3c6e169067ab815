// The 注意 column: there only while a feature that fills it is on, filled
// after every rebuild, shown, hidden and sorted like the other columns.
#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QPushButton>

#include "settings/Settings.h"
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
            const std::string hash(grid.Cell(text::kHashCol, r));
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

class NoteColumn : public WindowTest {
protected:
    NoteColumn()
    {
        StartAsIs();
        form.resultView()->AddNoteSource(&first);
        form.resultView()->AddNoteSource(&second);
    }
    void SearchThread() { f.Search(Q(ThreeWinnyOneShare())); }

    std::string list = f.home.PrepareDownloadList();
    FakeSource first{"a", true};
    FakeSource second{"b", false};
};

TEST_F(NoteColumn, AbsentWhileNoFeatureIsOn)
{
    SearchThread();
    EXPECT_EQ(form.winnyGrid()->ColCount(), text::kGridColumns);
    EXPECT_EQ(form.shareGrid()->ColCount(), text::kGridColumns);
    EXPECT_EQ(form.winnyGrid()->RowCells(1).size(), 7u);
    EXPECT_FALSE(form.action("actNoteColumn")->isVisible());
    EXPECT_FALSE(form.action("actSortNote")->isVisible());
    EXPECT_EQ(first.calls, 0);  // nothing is computed either
}

TEST_F(NoteColumn, FilledFromEveryEnabledSourceAfterEachRebuild)
{
    first.on = true;
    SearchThread();
    ASSERT_EQ(form.winnyGrid()->NoteCol(), text::kNoteCol);
    EXPECT_EQ(platform::FromCp932(form.winnyGrid()->Cell(text::kNoteCol, 0)),
              QStringLiteral("注意"));
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol), (Strings{"af", "※a1", "a2"}));
    EXPECT_EQ(Column(form.shareGrid(), text::kNoteCol), (Strings{"a3"}));
    EXPECT_TRUE(form.action("actNoteColumn")->isVisible());
    EXPECT_TRUE(form.action("actSortNote")->isVisible());

    // A second feature adds its part beside the first one's, tips below.
    second.on = true;
    form.window().applyFilter(form.filterButton());
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol), (Strings{"af bf", "※a1 b1", "a2 b2"}));
    EXPECT_EQ(std::string(form.winnyGrid()->NoteTip(1)), "a tip\r\n\r\nb tip");

    // The alert shows with a warning sign, red while colouring is on.
    const QModelIndex alert = form.winnyGrid()->model()->index(1, text::kNoteCol);
    EXPECT_EQ(form.winnyGrid()->model()->data(alert).toString(), QString::fromUtf8("⚠a1 b1"));
    EXPECT_EQ(form.winnyGrid()->model()->data(alert, Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
    form.settings->colouring = false;
    form.settingsChanged();
    EXPECT_FALSE(form.winnyGrid()->model()->data(alert, Qt::ForegroundRole).isValid());

    // Both off again: the column goes, and the rows are as they were.
    first.on = second.on = false;
    form.settingsChanged();
    EXPECT_EQ(form.winnyGrid()->ColCount(), text::kGridColumns);
    EXPECT_FALSE(form.action("actNoteColumn")->isVisible());
}

TEST_F(NoteColumn, ShownHiddenAndSortedLikeTheOthers)
{
    first.on = true;
    SearchThread();
    form.window().layOutPanels(&form.window());
    EXPECT_EQ(form.winnyGrid()->ColWidth(text::kNoteCol), settings::Settings::kDefaultNoteWidth);
    EXPECT_EQ(form.shareGrid()->ColWidth(text::kNoteCol), settings::Settings::kDefaultNoteWidth);
    EXPECT_TRUE(form.action("actNoteColumn")->isChecked());
    const int fileWidth = form.winnyGrid()->ColWidth(text::kFileCol);

    form.trigger("actNoteColumn");  // unticks itself, then the handler runs
    EXPECT_EQ(form.settings->noteWidth, 0);
    EXPECT_EQ(form.winnyGrid()->ColWidth(text::kNoteCol), 0);
    EXPECT_TRUE(form.winnyGrid()->isColumnHidden(text::kNoteCol));
    EXPECT_EQ(form.winnyGrid()->ColWidth(text::kFileCol),
              fileWidth + settings::Settings::kDefaultNoteWidth);
    form.trigger("actNoteColumn");
    EXPECT_EQ(form.settings->noteWidth, settings::Settings::kDefaultNoteWidth);
    EXPECT_FALSE(form.winnyGrid()->isColumnHidden(text::kNoteCol));

    form.trigger("actSortNote");
    // "※a1" sorts by its collation key; the notes move with their rows.
    const Strings notes = Column(form.winnyGrid(), text::kNoteCol);
    const Strings hashes = Column(form.winnyGrid(), text::kHashCol);
    for (std::size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(notes[i].back(), hashes[i].back()) << i;
    EXPECT_EQ(notes, (Strings{"a2", "af", "※a1"}));
}

TEST_F(NoteColumn, TheWidthIsKeptInTheExtensionSection)
{
    first.on = true;
    SearchThread();
    form.trigger("actNoteColumn");
    f.Close();
    const settings::Settings stored(f.home.Dir());
    EXPECT_EQ(stored.noteWidth, 0);
}

}  // namespace
}  // namespace tavorin::testing
