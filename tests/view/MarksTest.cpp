// The comment column of the Winny grid: repeats and hashes already in the
// download list.
#include <gtest/gtest.h>

#include <QFrame>
#include <QPushButton>
#include <cstdio>

#include "support/ResultGrids.h"

namespace tavorin::testing {

using MarkRepeatsAndAdded = WindowTest;

namespace {

// Rows 2, 4 and 7 hold kH1, in the posts 010, 015 and 020.
std::string Repeats()
{
    // Besides the three kH1 rows, three.avi and six.avi share kH3. Post 016 holds both five.avi
    // and six.avi, so row numbers and post numbers do not run in step.
    return Header(1) + "one.avi 1 " + kH2 + "\n" + Header(10) + "two.avi 1 " + kH1 + "\n" +
           Header(11) + "three.avi 1 " + kH3 + "\n" + Header(15) + "four.avi 1 " + kH1 + "\n" +
           Header(16) + "five.avi 1 " + kH4 + "\n" + "six.avi 1 " + kH3 + "\n" + Header(20) +
           "seven.avi 1 " + kH1 + "\n";
}

std::string Upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, which a plain char may hold; hence
    // the cast.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST_F(MarkRepeatsAndAdded, CommentsFromRepeatsAndTheDownloadList)
{
    // The comments are in row order. A repeat names the post of the first row with its hash, not
    // the nearest: seven.avi gets 010 although four.avi in 015 has it too. The mark for the
    // download list follows directly after. Under "case matters" the list holds kH1 in capitals
    // and kH4 without its first character, and neither may match.
    struct Case {
        const char* name;
        std::string download;
        Strings comments;
    } cases[] = {
        {"no download list entries", "", {"", "", "", "010で既出", "", "011で既出", "010で既出"}},
        {"the repeated hash in the list",
         "x.avi,,0,0," + kH1 + ",1\r\n",
         {"", "追加済", "", "010で既出追加済", "", "011で既出", "010で既出追加済"}},
        {"case matters",
         "x.avi,,0,0," + Upper(kH1) + ",1\r\n" + kH4.substr(1) + "\r\n",
         {"", "", "", "010で既出", "", "011で既出", "010で既出"}},
        {"casting-net lines hold no hash",
         "作品 01,,0,0,,1\r\n作品 02,Trip,0,0,,0\r\n",
         {"", "", "", "010で既出", "", "011で既出", "010で既出"}},
        {"a line of nothing but a hash; a line of three fields",
         kH2 + "\r\na,b," + kH4,
         {"追加済", "", "", "010で既出", "追加済", "011で既出", "010で既出"}},
    };
    for (const Case& c : cases) {
        FormFixture f;  // a home of its own each time
        f.home.PrepareDownloadList(Cp(c.download.c_str()));
        f.Start();
        // These locals hide the fixture's own f and form, so each case looks at a window that
        // started with its own list.
        WindowDriver form(f);
        f.Search(Q(Repeats()));
        EXPECT_EQ(Column(form.winnyGrid(), 1), c.comments) << c.name;
    }
}

TEST_F(MarkRepeatsAndAdded, RepeatsOnlyAmongTheRowsShown)
{
    Start();
    form.setKeyword(QStringLiteral("-two"));
    f.Search(Q(Repeats()));
    EXPECT_EQ(Column(form.winnyGrid(), 2),
              (Strings{"one.avi", "three.avi", "four.avi", "five.avi", "six.avi", "seven.avi"}));
    // The filter removes the first kH1 row, so four.avi now counts as the first and seven.avi
    // points to 015 instead of 010.
    EXPECT_EQ(Column(form.winnyGrid(), 1), (Strings{"", "", "", "", "011で既出", "015で既出"}));
}

TEST_F(MarkRepeatsAndAdded, ShareGridIsNeverMarked)
{
    Start("x,,0,0," + kS1 + ",1\r\n");
    f.Search(Q(Header(3) + "a.zip 1 " + kS1 + "\nb.zip 1 " + kS1 + "\n"));
    // kS1 is both repeated and in the list, so either mark would show up here.
    EXPECT_EQ(Column(form.shareGrid(), 1), (Strings{"", ""}));
    EXPECT_EQ(Column(form.winnyGrid(), 1), (Strings{""}));
}

TEST_F(MarkRepeatsAndAdded, EachRebuildMarksAfresh)
{
    const std::string list = f.home.PrepareDownloadList();
    StartAsIs();
    f.Search(Q(Repeats()));
    WriteBytes(list, "x,,0,0," + kH4 + ",1\r\n");
    // There is no new search: the filter alone has to read the list file again for five.avi, with
    // kH4, to get its mark.
    form.pressFilter();
    EXPECT_EQ(Column(form.winnyGrid(), 1),
              (Strings{"", "", "", "010で既出", "追加済", "011で既出", "010で既出"}));
}

TEST_F(MarkRepeatsAndAdded, UnreadableDownloadListLeavesGridsFilledAndCommentsEmpty)
{
    const std::string list = f.home.PrepareDownloadList("x,,0,0," + kH1 + ",1\r\n");
    StartAsIs();
    f.Search(Q(Repeats()));
    // Shows that the list was read the first time, so the empty comments below come from its
    // removal.
    ASSERT_EQ(Column(form.winnyGrid(), 1)[1], "追加済");
    std::remove(list.c_str());

    f.Search(Q(Header(30) + "eight.avi 1 " + kH1 + "\n"));
    // The second search adds its row to the seven already there.
    EXPECT_EQ(Column(form.winnyGrid(), 5).size(), 8u);
    // Even the repeats, which could be told without the list, go unmarked: the comments are left
    // out as a whole.
    EXPECT_EQ(Column(form.winnyGrid(), 1), Strings(8));
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  8件");
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？ 0件");
    // The error must not leave the window halfway through its work. A flag left set in updating()
    // would, for one, keep later layouts from changing the columns.
    EXPECT_TRUE(form.find<QFrame>("meterPanel")->isHidden());
    EXPECT_TRUE(form.searchButton()->isEnabled());
    EXPECT_FALSE(form.winnyGrid()->isHidden());
    EXPECT_FALSE(form.updating());
    // No row is selected for the new results.
    EXPECT_EQ(form.winnyGrid()->Row(), 1);
    const QStringList messages = f.dialogs.script.Messages();
    // One message for the failed search, and it names the path of the list file.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(list))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("ダウンロードリスト")));
}

}  // namespace
}  // namespace tavorin::testing
