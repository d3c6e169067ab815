// The keyword and trip filters, the filter button with its history, and the
// clear button.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/ResultGrids.h"

namespace tavorin::testing {

namespace {

// Episodes 01 and 02 of one title, a text file, and a Share hash.
std::string Episodes()
{
    // One post with three Winny hashes and one Share hash. The first two lines share a trip, the
    // third has the same letters in lower case, and the last has none, so a trip filter that
    // ignored case would show.
    return Header(1) + "作品 第01話.avi 100 AbCdEfGhIj " + kH1 + "\n" +
           "作品 第02話.avi 200 AbCdEfGhIj " + kH2 + "\n" + "作品 第03話.mkv 300 abcdefghij " +
           kH3 + "\n" + "説明.zip 400 " + kS1 + "\n";
}

// Every test starts with the four results already listed and no filter set.
class Filters : public WindowTest {
protected:
    Filters()
    {
        Started();
        f.Search(Q(Episodes()));
    }
    void Started()
    {
        f.home.PrepareDownloadList();
        f.Start();
    }
    // Both boxes are set on each call, so leaving out the trip also clears the one from an earlier
    // call.
    void Filter(const char* keyword, const char* trip = "")
    {
        form.setKeyword(QString::fromUtf8(keyword));
        form.tripBox()->setEditText(QString::fromUtf8(trip));
        form.pressFilter();
    }
};

TEST_F(Filters, KeywordRuleOverTheWholeLine)
{
    struct Case {
        const char* keyword;
        Strings winny;
        Strings share;
    } cases[] = {
        {"avi -第01話", {"作品 第02話.avi"}, {""}},
        // The capture name ends in ".TXT" and every line holds it.
        {"TXT", {"作品 第01話.avi", "作品 第02話.avi", "作品 第03話.mkv"}, {"説明.zip"}},
        // The hash is part of the line too; case matters. The run of ones is
        // longer than any the clock-named capture can hold.
        {"1111111111111111", {"作品 第02話.avi"}, {""}},
        {"MKV", {""}, {""}},
        {"", {"作品 第01話.avi", "作品 第02話.avi", "作品 第03話.mkv"}, {"説明.zip"}},
    };
    // The cases run one after another in the same window. Each filter starts from the full result
    // list, not from the rows the last one left: "MKV" leaves none, and the empty keyword after it
    // brings all four back.
    for (const Case& c : cases) {
        Filter(c.keyword);
        EXPECT_EQ(Column(form.winnyGrid(), 2), c.winny) << c.keyword;
        EXPECT_EQ(Column(form.shareGrid(), 2), c.share) << c.keyword;
    }
    // The captions count hits, so they say 0 although each grid still has its blank row.
    Filter("MKV");
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  0件");
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？ 0件");
}

TEST_F(Filters, FullWidthSpaceBecomesHalfWidthAndTheTextEntersTheHistoryOnce)
{
    // With its space converted the text is two words, and both must match. The second call gives
    // the same text in half-width form and adds no new entry; the list runs newest first, and an
    // empty keyword is an entry like the others.
    Filter("第01話　avi");
    EXPECT_EQ(form.keyword().toStdString(), "第01話 avi");
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"作品 第01話.avi"}));
    Filter("第01話 avi");
    Filter("mkv");
    Filter("");
    Filter("");
    EXPECT_EQ(Items(form.keywordBox()), (Strings{"", "mkv", "第01話 avi"}));
}

// Only the filter button converts the space and records the text. A search applies the keyword as
// it stands, to the old results as well as the new one.
TEST_F(Filters, NewSearchTakesTheKeywordTextUnconverted)
{
    form.setKeyword(QStringLiteral("作品　第02話"));
    f.Search(Q(Header(2) + "x.avi 1 " + kH4 + "\n"));
    // One word, with its full-width space: no line holds it.
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{""}));
    EXPECT_TRUE(Items(form.keywordBox()).empty());
}

TEST_F(Filters, EnterInTheKeywordBoxFilters)
{
    form.setKeyword(QStringLiteral("mkv"));
    form.keywordBox()->setFocus();
    QTest::keyClick(form.keywordBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"作品 第03話.mkv"}));
    EXPECT_EQ(Items(form.keywordBox()), (Strings{"mkv"}));
    // Any key code but Enter will do: the handler must not filter on it, so the rows of "mkv" stay
    // although the box now says "avi".
    int other = 65;
    form.setKeyword(QStringLiteral("avi"));
    form.window().keywordKeyDown(form.keywordBox(), other);
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"作品 第03話.mkv"}));
}

TEST_F(Filters, TripFilterIsByteExact)
{
    Filter("", "AbCdEfGhIj");
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"作品 第01話.avi", "作品 第02話.avi"}));
    EXPECT_EQ(Column(form.shareGrid(), 2), (Strings{""}));
    Filter("", "abcdefghij");
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"作品 第03話.mkv"}));
    // One character short of the real trip matches nothing, as the whole trip is compared and not
    // its beginning.
    Filter("", "AbCdEfGhI");
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  0件");
    // Both filters apply together: the trip alone would leave episodes 01 and 02.
    Filter("第02話", "AbCdEfGhIj");
    EXPECT_EQ(Column(form.winnyGrid(), 2), (Strings{"作品 第02話.avi"}));
}

TEST_F(Filters, FilterWithoutResultsOnlyRecordsTheText)
{
    // With no results left, the button still records the keyword, but the captions stay without a
    // count.
    form.press("clearButton");
    Filter("avi");
    EXPECT_EQ(Items(form.keywordBox()), (Strings{"avi"}));
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果");
}

TEST_F(Filters, ClearEmptiesResultsTripsAndViewButKeepsTheKeywordBox)
{
    Filter("avi");
    form.tripBox()->setEditText(QStringLiteral("AbCdEfGhIj"));
    form.press("clearButton");
    EXPECT_TRUE(form.resultLines().empty());
    EXPECT_EQ(form.tripBox()->count(), 0);
    EXPECT_TRUE(form.tripBox()->currentText().isEmpty());
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果");
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？");
    // Two rows are an empty grid: the header and one blank row.
    EXPECT_EQ(form.winnyGrid()->RowCount(), 2);
    EXPECT_EQ(form.shareGrid()->RowCount(), 2);
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{""}));
    EXPECT_TRUE(form.find<QLineEdit>("rowSummary")->text().isEmpty());
    // The keyword survives the clear, so it will filter the next search too.
    EXPECT_EQ(form.keyword().toStdString(), "avi");
    EXPECT_EQ(Items(form.keywordBox()), (Strings{"avi"}));
    EXPECT_TRUE(form.find<QPushButton>("clearButton")->isEnabled());
}

}  // namespace
}  // namespace tavorin::testing
