// Filtering as you type: the rows 絞込み would show, shortly after the last
// key, off the GUI thread, without touching the keyword history.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "settings/Settings.h"
#include "support/ResultGrids.h"
#include "text/ResultColumns.h"
#include "view/NoteSource.h"
#include "view/ResultView.h"

namespace tavorin::testing {

using LiveFilterStart = WindowTest;

namespace {

std::string Episodes()
{
    // Four rows go to the Winny grid and the zip, with kS1, to the Share one. The second and the
    // fourth are the same file and hash, a repeat to be marked; the third alone has a lower case
    // trip and the ending mkv.
    return Header(1) + "作品 第01話.avi 100 AbCdEfGhIj " + kH1 + "\n" +
           "作品 第02話.avi 200 AbCdEfGhIj " + kH2 + "\n" + "作品 第03話.mkv 300 abcdefghij " +
           kH3 + "\n" + "作品 第02話.avi 200 AbCdEfGhIj " + kH2 + "\n" + "説明.zip 400 " + kS1 +
           "\n";
}

// Notes each row with its file name, counting the rebuilds it sees.
class NameSource : public view::NoteSource {
public:
    bool Enabled() const override { return true; }
    // Grid row r goes to notes[r - 1], as row 0 is the header. The list is indexed and not
    // resized, so the caller has to hand it over with at least RowCount() - 1 entries.
    void Annotate(const platform::StringGrid& grid, std::vector<view::RowNote>& notes) override
    {
        ++calls;
        for (int r = 1; r < grid.RowCount(); ++r)
            notes[static_cast<std::size_t>(r - 1)] = {
                "n" + std::string(grid.Cell(text::kFileCol, r)), "tip"};
    }
    // The search in the fixture's constructor may already have added to this, so tests compare
    // differences, not totals.
    int calls = 0;
};

// Everything of the result view a user sees.
struct Shown {
    // Copies of the cells, so a snapshot stays as it was while the grids are rebuilt.
    std::vector<std::vector<std::string>> winny, share;
    std::string winnyCaption, shareCaption, rowLine;
    int winnyRow = 0;
    // Compares member by member, so a field added to the struct takes part in the comparisons at
    // once.
    bool operator==(const Shown&) const = default;
};

Shown Snapshot(const WindowDriver& form)
{
    Shown s;
    // Starts at row 0, so the header texts are compared too.
    for (int r = 0; r < form.winnyGrid()->RowCount(); ++r)
        s.winny.push_back(form.winnyGrid()->RowCells(r));
    for (int r = 0; r < form.shareGrid()->RowCount(); ++r)
        s.share.push_back(form.shareGrid()->RowCells(r));
    s.winnyCaption = Caption(form, form.winnyPage());
    s.shareCaption = Caption(form, form.sharePage());
    s.rowLine = form.find<QLineEdit>("rowSummary")->text().toStdString();
    s.winnyRow = form.winnyGrid()->Row();
    return s;
}

class LiveFilter : public WindowTest {
protected:
    LiveFilter()
    {
        Started();
        // Added before the search, so that its rows already pass through the source. The fixture
        // owns the source and hands over only its address.
        form.resultView()->AddNoteSource(&notes);
        f.Search(Q(Episodes()));
    }
    void Started()
    {
        // The first episode is in the download list: its row is marked.
        downloadList = f.home.PrepareDownloadList("a.avi,,0,0," + kH1 + ",1\r\n");
        f.Start();
    }
    void TurnOn()
    {
        // Goes through the menu item as a user does. Triggering flips the item, so a test calls
        // this while it is off.
        form.trigger("actLiveFilter");
        ASSERT_EQ(form.settings->liveFilter, 1);
    }
    // One key per character, as a user types (QTest knows only ASCII keys).
    static void Type(QWidget* box, const char* utf8)
    {
        // The character travels as the event's text, without a real key code. sendEvent delivers
        // directly and does not run the event loop, so a whole word arrives as one burst with no
        // pause between keys.
        for (const QChar c : QString::fromUtf8(utf8)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        }
    }
    QLineEdit* KeywordLine() { return form.keywordBox()->lineEdit(); }
    bool Settled()
    {
        // Runs the event loop while waiting, which a timer or a result from another thread needs
        // to get through. Gives false after ten seconds, so callers assert on it; with nothing
        // pending it returns at once.
        return QTest::qWaitFor([this] { return !form.resultView()->LiveFilterPending(); }, 10000);
    }

    // Path of the list file, for the test that rewrites it while the window is open.
    std::string downloadList;
    NameSource notes;
};

TEST_F(LiveFilter, TypingShowsAfterTheLastKeyWhatTheFilterButtonShows)
{
    TurnOn();
    // A copy from before the typing, to show further down that live filtering adds no entry.
    const Strings history = Items(form.keywordBox());
    const int rebuilds = notes.calls;

    form.keywordBox()->setFocus();
    // Asks which widget really holds the focus, since the box may share it with its line edit. The
    // check that follows makes sure the focus is not on the search button.
    QWidget* typing = form.window().focusWidget();
    ASSERT_NE(typing, form.searchButton());
    Type(KeywordLine(), "avi -第01");
    // Nothing yet: the rebuild waits for a pause in the typing.
    EXPECT_TRUE(form.resultView()->LiveFilterPending());
    EXPECT_EQ(form.winnyGrid()->RowCount() - 1, 4);
    ASSERT_TRUE(Settled());

    const Shown live = Snapshot(form);
    // avi is required and 第01 shut out: the first episode goes because of the minus, the mkv lacks
    // avi, and both copies of the second remain.
    EXPECT_EQ(Column(form.winnyGrid(), text::kFileCol),
              (Strings{"作品 第02話.avi", "作品 第02話.avi"}));
    // An empty grid still has one blank row, hence one empty string and not an empty list.
    EXPECT_EQ(Column(form.shareGrid(), text::kFileCol), (Strings{""}));
    EXPECT_EQ(live.winnyCaption, "検索結果  2件");
    EXPECT_EQ(live.shareCaption, "Share？ 0件");
    EXPECT_EQ(live.winnyRow, 2);
    // The whole word went by in one rebuild, with its notes.
    EXPECT_EQ(notes.calls - rebuilds, 1);
    EXPECT_EQ(Column(form.winnyGrid(), form.winnyGrid()->NoteCol()),
              (Strings{"n作品 第02話.avi", "n作品 第02話.avi"}));
    EXPECT_EQ(Items(form.keywordBox()), history);
    EXPECT_EQ(KeywordLine()->text(), QStringLiteral("avi -第01"));
    // Typing goes on where it was.
    EXPECT_EQ(form.window().focusWidget(), typing);

    // The button, pressed on the same text, must change nothing in the snapshot; only the history
    // gains an entry.
    form.pressFilter();
    EXPECT_EQ(Snapshot(form), live);
    EXPECT_EQ(Items(form.keywordBox()), (Strings{"avi -第01"}));
}

TEST_F(LiveFilter, MarksAndCaptionsAreThoseOfTheFilterButton)
{
    TurnOn();
    Type(KeywordLine(), "avi");
    ASSERT_TRUE(Settled());
    const Shown live = Snapshot(form);
    // The hash already in the list and the repeat are marked as 絞込み marks them.
    EXPECT_FALSE(form.winnyGrid()->Cell(text::kCommentCol, 1).empty());
    // Rows 2 and 3 share kH2, and here it is enough that one of them is marked; the comparison
    // after the button press covers the exact text.
    EXPECT_FALSE(form.winnyGrid()->Cell(text::kCommentCol, 2).empty() &&
                 form.winnyGrid()->Cell(text::kCommentCol, 3).empty());
    form.pressFilter();
    EXPECT_EQ(Snapshot(form), live);
}

TEST_F(LiveFilter, MarksFollowTheDownloadListBetweenKeys)
{
    TurnOn();
    Type(KeywordLine(), "avi");
    ASSERT_TRUE(Settled());
    // Row 1 has kH1, which the list holds. Row 3 repeats the hash of row 2 and names the post
    // where it came first, 001.
    ASSERT_EQ(Column(form.winnyGrid(), text::kCommentCol), (Strings{"追加済", "", "001で既出"}));
    // Winny took the first hash out and added the second, in a file of the
    // same size.
    WriteBytes(downloadList, "a.avi,,0,0," + kH2 + ",1\r\n");
    // A space changes the text and so starts another rebuild, but adds no word: the same three
    // rows stay and only their marks differ.
    Type(KeywordLine(), " ");
    ASSERT_TRUE(Settled());
    const Shown live = Snapshot(form);
    // kH2 is in the list now, so row 3 carries both marks, the repeat first.
    EXPECT_EQ(Column(form.winnyGrid(), text::kCommentCol),
              (Strings{"", "追加済", "001で既出追加済"}));
    form.pressFilter();
    EXPECT_EQ(Snapshot(form), live);
}

TEST_F(LiveFilter, TheTripBoxFiltersToo)
{
    TurnOn();
    // Only the mkv row has the trip in lower case. The rows with AbCdEfGhIj stay out, so case
    // counts here, unlike in a sort by trip.
    Type(form.tripBox()->lineEdit(), "abcdefghij");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Column(form.winnyGrid(), text::kFileCol), (Strings{"作品 第03話.mkv"}));
    const Shown live = Snapshot(form);
    form.pressFilter();
    EXPECT_EQ(Snapshot(form), live);
}

TEST_F(LiveFilter, AFullWidthSpaceSeparatesWordsAsTheButtonMakesIt)
{
    TurnOn();
    // Taken as one word this would match no row, as none of the file names holds a full-width
    // space.
    Type(KeywordLine(), "第02話　avi");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Column(form.winnyGrid(), text::kFileCol),
              (Strings{"作品 第02話.avi", "作品 第02話.avi"}));
    // The box keeps what was typed until the button or Enter.
    EXPECT_EQ(KeywordLine()->text(), QStringLiteral("第02話　avi"));
}

TEST_F(LiveFilter, EnterFiltersAtOnceAndEntersTheHistory)
{
    TurnOn();
    Type(KeywordLine(), "mkv");
    QTest::keyClick(form.keywordBox(), Qt::Key_Return);
    // Checked without waiting, since Enter has to filter within the key press itself.
    EXPECT_EQ(Column(form.winnyGrid(), text::kFileCol), (Strings{"作品 第03話.mkv"}));
    EXPECT_EQ(Items(form.keywordBox()), (Strings{"mkv"}));
    // Waits out whatever the typing may have left pending; it must not change the rows afterwards.
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Column(form.winnyGrid(), text::kFileCol), (Strings{"作品 第03話.mkv"}));
}

TEST_F(LiveFilter, ClearingBeforeThePauseLeavesTheGridsEmpty)
{
    TurnOn();
    Type(KeywordLine(), "avi");
    form.press("clearButton");
    // Checked before events run again, so it is the clear button that drops the pending rebuild,
    // not a timer that ran out.
    EXPECT_FALSE(form.resultView()->LiveFilterPending());
    // Twice the delay gives a leftover timer the time to fire and fill the grids again.
    QTest::qWait(2 * view::ResultView::kLiveDelayMs);
    EXPECT_EQ(Column(form.winnyGrid(), text::kFileCol), (Strings{""}));
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果");
    // Typing over an empty list rebuilds nothing.
    Type(KeywordLine(), "x");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Column(form.winnyGrid(), text::kFileCol), (Strings{""}));
}

TEST_F(LiveFilter, OffTypingChangesNothing)
{
    const Shown before = Snapshot(form);
    const int rebuilds = notes.calls;
    Type(KeywordLine(), "avi -第01");
    EXPECT_FALSE(form.resultView()->LiveFilterPending());
    QTest::qWait(2 * view::ResultView::kLiveDelayMs);
    EXPECT_EQ(Snapshot(form), before);
    // Catches a rebuild that happened to end in the same rows, which the snapshot could not show.
    EXPECT_EQ(notes.calls, rebuilds);
}

TEST_F(LiveFilter, TheMenuItemIsTheSettingAndIsStoredAtTheNextSave)
{
    EXPECT_FALSE(form.action("actLiveFilter")->isChecked());
    EXPECT_EQ(form.action("actLiveFilter")->text(), QStringLiteral("入力しながら絞込む"));
    TurnOn();
    // Closing writes the settings, so the file is read only after this.
    f.Close();
    std::ifstream ini(f.home.Path("Tavorin.INI"), std::ios::binary);
    std::stringstream text;
    text << ini.rdbuf();
    EXPECT_NE(text.str().find("LiveFilter=1"), std::string::npos);

    // The settings page's switch ticks the item after the dialog.
    form.settings->liveFilter = false;
    // The test changes the value itself, as the dialog would, and this call brings the menu item
    // in line with it.
    form.settingsChanged();
    EXPECT_FALSE(form.action("actLiveFilter")->isChecked());
    form.settings->liveFilter = true;
    form.settingsChanged();
    EXPECT_TRUE(form.action("actLiveFilter")->isChecked());
}

// Uses the plain fixture because LiveFilter starts its window in the constructor, too early for
// the settings file to be written first.
TEST_F(LiveFilterStart, TheItemIsTickedFromTheSettingsFile)
{
    f.home.PrepareDownloadList();
    {
        // Appends, to keep what the file may already hold. The braces close the stream, and so
        // write it out, before the window starts.
        std::ofstream ini(f.home.Path("Tavorin.INI"), std::ios::binary | std::ios::app);
        ini << "[Extension]\r\nLiveFilter=1\r\n";
    }
    StartAsIs();
    EXPECT_TRUE(form.action("actLiveFilter")->isChecked());
}

}  // namespace
}  // namespace tavorin::testing
