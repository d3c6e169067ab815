// The rebuild of the two result grids after a search, with its captions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFrame>
#include <QPushButton>

#include "base/Error.h"
#include "platform/RichPane.h"
#include "settings/Unit3.h"
#include "support/ResultGrids.h"

namespace tavorin::testing {
namespace {

Strings TempFiles(const TForm1& form)
{
    Strings names;
    for (const QString& name : QDir(QString::fromStdString(form.TempDir())).entryList(QDir::Files))
        names.push_back(name.toStdString());
    return names;
}

void ExpectRestored(const TForm1& form)
{
    EXPECT_TRUE(form.PnlMeter->isHidden());
    EXPECT_TRUE(form.BtnGo->isEnabled());
    EXPECT_FALSE(form.Grd->isHidden());
}

TEST(ShowResults, FirstSearchFillsBothGridsAndCaptions)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q(ThreeWinnyOneShare()));

    const Strings captures = TempFiles(form);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(Column(form.Grd, 0), (Strings{"001", "001", "010"}));
    EXPECT_EQ(Column(form.Grd, 2), (Strings{"a.avi", "作品 第01話.avi", "c.avi"}));
    EXPECT_EQ(Column(form.Grd, 3), (Strings{"", "AbCdEfGhIj", ""}));
    EXPECT_EQ(Column(form.Grd, 4), (Strings{"100", "123.456", "300"}));
    EXPECT_EQ(Column(form.Grd, 5), (Strings{kH1, kH2, kH3}));
    EXPECT_EQ(Column(form.Grd, 6), (Strings(3, captures[0])));
    EXPECT_EQ(Column(form.Grd2, 5), (Strings{kS1}));
    EXPECT_EQ(Caption(form, form.TabNy), "検索結果  3件");
    EXPECT_EQ(Caption(form, form.TabShare), "Share？ 1件");
    EXPECT_EQ(form.Grd->Row(), 3);
    EXPECT_FALSE(form.Updating);
    EXPECT_EQ(form.ResultList.size(), 4u);
    ExpectRestored(form);
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
}

TEST(ShowResults, SecondSearchAppendsAfterTheFirst)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q(ThreeWinnyOneShare()));
    f.Search(Q(Header(5) + "e.avi 500 " + kH4 + "\n"));
    EXPECT_EQ(Column(form.Grd, 5), (Strings{kH1, kH2, kH3, kH4}));
    EXPECT_EQ(Column(form.Grd, 0), (Strings{"001", "001", "010", "005"}));
    EXPECT_EQ(Caption(form, form.TabNy), "検索結果  4件");
    EXPECT_EQ(TempFiles(form).size(), 2u);
}

TEST(ShowResults, SearchWithoutHitsDeletesItsCapture)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q(Header(1) + "no hash here.avi 100\n"));
    EXPECT_TRUE(TempFiles(form).empty());
    EXPECT_EQ(Caption(form, form.TabNy), "検索結果  0件");
    EXPECT_EQ(Caption(form, form.TabShare), "Share？ 0件");
    for (const StringGrid* grid : {form.Grd, form.Grd2}) {
        EXPECT_EQ(grid->RowCount(), 2);
        EXPECT_EQ(grid->RowCells(1), std::vector<std::string>(7));
    }
    ExpectRestored(form);
}

TEST(ShowResults, NothingAtAllWithoutResultsAndWithoutText)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(QString());
    EXPECT_EQ(Caption(form, form.TabNy), "検索結果");
    EXPECT_EQ(Caption(form, form.TabShare), "Share？");
    EXPECT_TRUE(TempFiles(form).empty());
}

TEST(ShowResults, UnreadableCaptureRestoresTheWindowAndReportsTheError)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q(ThreeWinnyOneShare()));
    EXPECT_THROW(form.ShowResults("20990101000000.TXT", 10), Error);
    ExpectRestored(form);
    // The grids stay as the clear left them; the results stay in the list.
    EXPECT_EQ(Caption(form, form.TabNy), "検索結果");
    EXPECT_EQ(Caption(form, form.TabShare), "Share？ 0件");
    EXPECT_EQ(form.Grd->RowCount(), 2);
    EXPECT_EQ(form.ResultList.size(), 4u);
}

TEST(ShowResults, ShareHashesOnlyInTheShareGrid)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    f.Search(Q(Header(2) + "x.zip 1 " + kS1 + "\ny.zip 2 " + kS1 + "1\n"));
    EXPECT_EQ(Column(form.Grd2, 2), (Strings{"x.zip", "y.zip"}));
    EXPECT_EQ(Caption(form, form.TabShare), "Share？ 2件");
    EXPECT_EQ(Caption(form, form.TabNy), "検索結果  0件");
    EXPECT_EQ(Column(form.Grd, 5), (Strings{""}));
}

TEST(ShowResults, LoadedLinesOfAnyOtherKindGoToTheShareGrid)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    form.iniUnit3->DClick = 2;  // no capture files behind these lines
    form.ResultList = {"001,,a.avi,,1," + kH1 + ",c.TXT,1", "002,,b.avi,,1," + kH2 + ",c.TXT,X",
                       "003,,c.avi,,1," + kH3 + ",c.TXT,"};
    form.ShowResults(std::string(), 0);
    EXPECT_EQ(Column(form.Grd, 2), (Strings{"a.avi"}));
    EXPECT_EQ(Column(form.Grd2, 2), (Strings{"b.avi", "c.avi"}));
}

TEST(ShowResults, SearchFromTheSharePageBringsTheWinnyPageWithItsButtons)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    form.PageControl2->setCurrentWidget(form.TabShare);
    EXPECT_FALSE(form.BtnAll->isEnabled());
    EXPECT_FALSE(form.BtnAdd->isEnabled());
    f.Search(Q(ThreeWinnyOneShare()));
    EXPECT_EQ(form.PageControl2->currentWidget(), form.TabNy);
    EXPECT_TRUE(form.BtnAll->isEnabled());
    EXPECT_TRUE(form.BtnAdd->isEnabled());
}

TEST(ShowResults, PostsStayEmptyWhenAClickActionShowsThem)
{
    for (int which = 0; which < 2; ++which) {
        FormFixture f;
        f.home.PrepareDownloadList();
        TForm1& form = f.Start();
        (which == 0 ? form.iniUnit3->DClick : form.iniUnit3->RClick) = 2;
        f.Search(Q(ThreeWinnyOneShare()));
        EXPECT_EQ(form.Grd->Row(), 3);
        EXPECT_TRUE(form.MemoRes1->Text().empty());
        EXPECT_TRUE(form.MemoRes2->Text().empty());
    }
}

TEST(ScanCapture, OffersEachTripOnceInOrderAndKeepsTheBoxText)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    form.CmbTrip->setEditText(QStringLiteral("typed"));
    f.Search(Q(Header(1) + "a.avi 1 TripBbbbbb " + kH1 + "\nb.avi 1 TripAaaaaa " + kH2 +
               "\nc.avi 1 TripBbbbbb " + kH3 + "\n"));
    f.Search(Q(Header(1) + "d.avi 1 TripAaaaaa " + kH4 + "\ne.avi 1 TripCccccc " + kH1 + "\n"));
    EXPECT_EQ(Items(form.CmbTrip), (Strings{"TripBbbbbb", "TripAaaaaa", "TripCccccc"}));
    EXPECT_EQ(form.CmbTrip->currentText().toStdString(), "typed");
}

}  // namespace
}  // namespace tavorin::testing
