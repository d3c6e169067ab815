// The rebuild of the two result grids after a search, with its captions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFrame>
#include <QPushButton>

#include "base/Error.h"
#include "platform/RichPane.h"
#include "settings/Settings.h"
#include "support/ResultGrids.h"

namespace tavorin::testing {

using ScanCapture = WindowTest;
using ShowResults = WindowTest;

namespace {

// A search with hits leaves one capture file in this folder, so the tests count these names to see
// which captures were kept.
Strings TempFiles(const WindowDriver& form)
{
    Strings names;
    for (const QString& name : QDir(QString::fromStdString(form.tempDir())).entryList(QDir::Files))
        names.push_back(name.toStdString());
    return names;
}

// The window as it must be once a search is over, whether it found something, found nothing or
// failed: progress panel hidden, search button usable, grid visible again.
void ExpectRestored(const WindowDriver& form)
{
    EXPECT_TRUE(form.find<QFrame>("meterPanel")->isHidden());
    EXPECT_TRUE(form.searchButton()->isEnabled());
    EXPECT_FALSE(form.winnyGrid()->isHidden());
}

TEST_F(ShowResults, FirstSearchFillsBothGridsAndCaptions)
{
    Start();
    f.Search(Q(ThreeWinnyOneShare()));

    // The one file left is the capture of this search, and the rows must name it in column 6,
    // since their posts are read from it later.
    const Strings captures = TempFiles(form);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(Column(form.winnyGrid(), 0), (Strings{"001", "001", "010"}));
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"a.avi", "作品 第01話.avi", "c.avi"}));
    EXPECT_EQ(Column(form.winnyGrid(), 3), (Strings{"", "AbCdEfGhIj", ""}));
    EXPECT_EQ(Column(form.winnyGrid(), 4), (Strings{"100", "123.456", "300"}));
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1, kH2, kH3}));
    EXPECT_EQ(Column(form.winnyGrid(), 6), (Strings(3, captures[0])));
    EXPECT_EQ(Column(form.shareGrid(), 5), (Strings{kS1}));
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  3件");
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？ 1件");
    // The rebuild selects the last row, here the third.
    EXPECT_EQ(form.winnyGrid()->Row(), 3);
    EXPECT_FALSE(form.updating());
    // Both grids are filled from one list, so it holds the three Winny lines and the Share line
    // together.
    EXPECT_EQ(form.resultLines().size(), 4u);
    ExpectRestored(form);
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
}

TEST_F(ShowResults, SecondSearchAppendsAfterTheFirst)
{
    Start();
    f.Search(Q(ThreeWinnyOneShare()));
    f.Search(Q(Header(5) + "e.avi 500 " + kH4 + "\n"));
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1, kH2, kH3, kH4}));
    // New rows go below the old ones whatever their post number: 005 comes after 010.
    EXPECT_EQ(Column(form.winnyGrid(), 0), (Strings{"001", "001", "010", "005"}));
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  4件");
    // Each search keeps a capture of its own, as the older rows still refer to the first one.
    EXPECT_EQ(TempFiles(form).size(), 2u);
}

// A line without a hash is no hit. With no row to refer to it, the capture is removed, yet the
// captions show a count of 0 because a search did run.
TEST_F(ShowResults, SearchWithoutHitsDeletesItsCapture)
{
    Start();
    f.Search(Q(Header(1) + "no hash here.avi 100\n"));
    EXPECT_TRUE(TempFiles(form).empty());
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  0件");
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？ 0件");
    // An empty grid is never down to its header: one row of seven empty cells remains below it.
    for (const StringGrid* grid : {form.winnyGrid(), form.shareGrid()}) {
        EXPECT_EQ(grid->RowCount(), 2);
        EXPECT_EQ(grid->RowCells(1), std::vector<std::string>(7));
    }
    ExpectRestored(form);
}

// With no text and no earlier results the captions keep their plain form, without even a count of
// 0.
TEST_F(ShowResults, NothingAtAllWithoutResultsAndWithoutText)
{
    Start();
    f.Search(QString());
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果");
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？");
    EXPECT_TRUE(TempFiles(form).empty());
}

TEST_F(ShowResults, UnreadableCaptureRestoresTheWindowAndReportsTheError)
{
    Start();
    f.Search(Q(ThreeWinnyOneShare()));
    // No capture of this name exists. The call clears the grids before it fails on the file, and
    // the window must still come out of its busy state.
    EXPECT_THROW(form.window().showResults("20990101000000.TXT", 10), base::Error);
    ExpectRestored(form);
    // The grids stay as the clear left them; the results stay in the list.
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果");
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？ 0件");
    EXPECT_EQ(form.winnyGrid()->RowCount(), 2);
    EXPECT_EQ(form.resultLines().size(), 4u);
}

TEST_F(ShowResults, ShareHashesOnlyInTheShareGrid)
{
    Start();
    // The second hash is the first with one more character; it still counts as a Share hash and
    // gets a row of its own.
    f.Search(Q(Header(2) + "x.zip 1 " + kS1 + "\ny.zip 2 " + kS1 + "1\n"));
    EXPECT_EQ(Column(form.shareGrid(), 2), (Strings{"x.zip", "y.zip"}));
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？ 2件");
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  0件");
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{""}));
}

TEST_F(ShowResults, LoadedLinesOfAnyOtherKindGoToTheShareGrid)
{
    Start();
    // With this action the rebuild does not show the posts of the selected row, which would need
    // the file c.TXT.
    form.settings->doubleClickAction = 2;  // no capture files behind these lines
    // The last field of a line picks the grid: "1" goes to the Winny grid, while "X" and an empty
    // field both go to the Share grid.
    form.resultLines() = {"001,,a.avi,,1," + kH1 + ",c.TXT,1", "002,,b.avi,,1," + kH2 + ",c.TXT,X",
                          "003,,c.avi,,1," + kH3 + ",c.TXT,"};
    // An empty capture name rebuilds the grids from the list alone, with no new file to scan.
    form.window().showResults(std::string(), 0);
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"a.avi"}));
    EXPECT_EQ(Column(form.shareGrid(), 2), (Strings{"b.avi", "c.avi"}));
}

TEST_F(ShowResults, SearchFromTheSharePageBringsTheWinnyPageWithItsButtons)
{
    Start();
    form.gridTabs()->setCurrentWidget(form.sharePage());
    // The add buttons work on the Winny page only, so the search has to enable them again when it
    // switches the page.
    EXPECT_FALSE(form.find<QPushButton>("addAllButton")->isEnabled());
    EXPECT_FALSE(form.find<QPushButton>("addButton")->isEnabled());
    f.Search(Q(ThreeWinnyOneShare()));
    EXPECT_EQ(form.gridTabs()->currentWidget(), form.winnyPage());
    EXPECT_TRUE(form.find<QPushButton>("addAllButton")->isEnabled());
    EXPECT_TRUE(form.find<QPushButton>("addButton")->isEnabled());
}

// Either click action set to 2 is enough to keep the panes empty after a search, so each is tried
// alone.
TEST_F(ShowResults, PostsStayEmptyWhenAClickActionShowsThem)
{
    for (int which = 0; which < 2; ++which) {
        FormFixture f;  // a home of its own each time
        f.home.PrepareDownloadList();
        f.Start();
        // The local f and form hide the fixture's own, so the setting changed in the first round
        // cannot reach the second.
        WindowDriver form(f);
        (which == 0 ? form.settings->doubleClickAction : form.settings->rightClickAction) = 2;
        f.Search(Q(ThreeWinnyOneShare()));
        // The last row is selected as usual; only the display of its posts is left to the click.
        EXPECT_EQ(form.winnyGrid()->Row(), 3);
        EXPECT_TRUE(form.postPane()->Text().empty());
        EXPECT_TRUE(form.answerPane()->Text().empty());
    }
}

TEST_F(ScanCapture, OffersEachTripOnceInOrderAndKeepsTheBoxText)
{
    Start();
    form.tripBox()->setEditText(QStringLiteral("typed"));
    f.Search(Q(Header(1) + "a.avi 1 TripBbbbbb " + kH1 + "\nb.avi 1 TripAaaaaa " + kH2 +
               "\nc.avi 1 TripBbbbbb " + kH3 + "\n"));
    f.Search(Q(Header(1) + "d.avi 1 TripAaaaaa " + kH4 + "\ne.avi 1 TripCccccc " + kH1 + "\n"));
    // Trips are listed in the order they first appear, not sorted, and across searches: the first
    // search gives TripBbbbbb and TripAaaaaa, and the second adds only TripCccccc.
    EXPECT_EQ(Items(form.tripBox()), (Strings{"TripBbbbbb", "TripAaaaaa", "TripCccccc"}));
    EXPECT_EQ(form.tripBox()->currentText().toStdString(), "typed");
}

}  // namespace
}  // namespace tavorin::testing
