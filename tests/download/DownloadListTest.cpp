// Adding rows of the Winny grid to Winny's download list.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "support/ResultGrids.h"

namespace tavorin::testing {

namespace {

// Rows: 1 a.avi kH1, 2 b.avi kH2, 3 c.avi kH3, 4 d.avi kH4, 5 e.avi kH1.
std::string FiveRows()
{
    // Row 5 repeats the hash of row 1 under another header, so its mark column starts as 001で既出
    // before anything is added.
    return Header(1) + "a.avi 1 " + kH1 + "\nb.avi 2 " + kH2 + "\nc.avi 3 " + kH3 + "\nd.avi 4 " +
           kH4 + "\n" + Header(2) + "e.avi 5 " + kH1 + "\n";
}

// The line expected for a row: name and hash are filled in, the trip stays empty, both sizes are 0
// and the last field is 1.
std::string Line(const char* name, const std::string& hash)
{
    return std::string(name) + ",,0,0," + hash + ",1\r\n";
}

// Call Start first: it sets list and old, which Added needs to find the file and to cut off its
// earlier content. Column 1 of the grid holds the marks, and each mark is added behind the text
// already there.
class AddRows : public WindowTest {
protected:
    WindowDriver& Start(const std::string& download)
    {
        old = download;
        // The list is written before the search, so rows whose hash it holds are marked as soon as
        // they appear.
        list = f.home.PrepareDownloadList(download);
        f.Start();
        f.Search(Q(FiveRows()));
        return form;
    }
    // Whatever was in Winny's file stays, byte for byte, at its start.
    std::string Added() const
    {
        const std::string now = ReadBytes(list);
        EXPECT_EQ(now.substr(0, old.size()), old);
        // A file that shrank gives an empty string, as substr would throw for a start beyond the
        // end.
        return now.size() < old.size() ? std::string() : now.substr(old.size());
    }
    void Select(WindowDriver& form, int top, int bottom)
    {
        // SetRow fixes one end of the range and the Shift click extends it to the other. Grid rows
        // count from 1 and model rows from 0, hence bottom - 1.
        form.winnyGrid()->SetRow(top);
        const QPoint at =
            form.winnyGrid()->visualRect(form.winnyGrid()->model()->index(bottom - 1, 5)).center();
        QTest::mouseClick(form.winnyGrid()->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
    }

    std::string list;
    std::string old;
};

TEST_F(AddRows, SelectedRowAppendsItsLineAndIsMarked)
{
    Start("x.avi,,0,0," + kH2 + ",1\r\n");
    form.winnyGrid()->SetRow(1);
    form.press("addButton");
    EXPECT_EQ(Added(), "a.avi,,0,0,0123456789abcdef0123456789abcdef,1\r\n");
    // Row 2 was marked by the search, row 1 by the add. Row 5 has the same hash as row 1 but was
    // not selected, so it gets no new mark.
    EXPECT_EQ(Column(form.winnyGrid(), 1), (Strings{"追加済", "追加済", "", "", "001で既出"}));
}

TEST_F(AddRows, RangeLeavesOutEmptyHashesAndHashesOfTheFileOrTheBatch)
{
    Start("x,,0,0," + kH2 + ",1\r\n");
    form.winnyGrid()->SetCell(5, 3, "");  // a row without hash
    Select(form, 2, 5);
    // Stops here if the mouse did not select the range, before a wrong selection looks like a
    // fault of the add.
    ASSERT_EQ(form.winnyGrid()->Selection().top, 2);
    ASSERT_EQ(form.winnyGrid()->Selection().bottom, 5);
    form.press("addButton");
    // Row 2 is in the file already and row 3 has no hash.
    EXPECT_EQ(Added(), Line("d.avi", kH4) + Line("e.avi", kH1));
    // A hash that is already in the file still earns a mark, so row 2 has two; a row without hash
    // gets none.
    EXPECT_EQ(Column(form.winnyGrid(), 1),
              (Strings{"", "追加済追加済", "", "追加済", "001で既出追加済"}));
}

// Each add says in the status bar what it did.
TEST_F(AddRows, TheStatusBarSaysWhatWasAdded)
{
    Start("x.avi,,0,0," + kH2 + ",1\r\n");
    form.winnyGrid()->SetRow(1);
    form.press("addButton");
    EXPECT_EQ(form.statusLine(), "1件を追加しました");
    form.press("addAllButton");
    // kH2 is in the file, kH1 was added above and is on row 5 too.
    EXPECT_EQ(form.statusLine(), "2件を追加しました（3件は追加済）");
    // All four different hashes are in the file now, so all five rows are left out.
    form.press("addAllButton");
    EXPECT_EQ(form.statusLine(), "追加済のため0件");
    form.press("clearButton");
    form.press("addAllButton");
    // A grid without rows has its own text, distinct from rows that were all added before.
    EXPECT_EQ(form.statusLine(), "追加する行がありません");
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
}

TEST_F(AddRows, SameHashTwiceInOneBatchGivesTheUpperRowsLine)
{
    Start("");
    form.press("addAllButton");
    EXPECT_EQ(Added(),
              Line("a.avi", kH1) + Line("b.avi", kH2) + Line("c.avi", kH3) + Line("d.avi", kH4));
    // Row 5 gives no line of its own but is marked, as its hash went in with row 1.
    EXPECT_EQ(Column(form.winnyGrid(), 1),
              (Strings{"追加済", "追加済", "追加済", "追加済", "001で既出追加済"}));
}

TEST_F(AddRows, PressingTwiceAddsOnceAndMarksTwice)
{
    Start("no line break at the end");
    form.winnyGrid()->SetRow(2);
    form.press("addButton");
    form.press("addButton");
    // The old text had no line break at its end, so one is put in before the first new line. The
    // second press finds the hash in the file and writes nothing.
    EXPECT_EQ(Added(), "\r\n" + Line("b.avi", kH2));
    EXPECT_EQ(Column(form.winnyGrid(), 1)[1], "追加済追加済");
}

TEST_F(AddRows, OtherCaseIsAnotherHashAndShortLinesGiveTheirLastField)
{
    std::string upper = kH1;
    // The cast matters because toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The first line has one field and the second three; in both, the last field counts as the
    // hash. Row 3 is thus known already, while the upper-case form does not match row 1.
    Start(upper + "\r\nx,y," + kH3 + "\r\n");
    Select(form, 1, 3);
    form.press("addButton");
    EXPECT_EQ(Added(), Line("a.avi", kH1) + Line("b.avi", kH2));
    EXPECT_EQ(Column(form.winnyGrid(), 1),
              (Strings{"追加済", "追加済", "追加済追加済", "", "001で既出"}));
}

TEST_F(AddRows, MissingListIsReportedAndNothingIsMarkedOrCreated)
{
    Start("");
    std::remove(list.c_str());
    // Leaves only the messages of the two clicks below to be counted.
    f.dialogs.script.calls.clear();
    for (QPushButton* button :
         {form.find<QPushButton>("addButton"), form.find<QPushButton>("addAllButton")})
        button->click();
    const QStringList messages = f.dialogs.script.Messages();
    ASSERT_EQ(messages.size(), 2);
    for (const QString& m : messages)
        EXPECT_TRUE(m.contains(QString::fromStdString(list))) << m.toStdString();
    // The mark on row 5 comes from the search, not from the failed adds.
    EXPECT_EQ(Column(form.winnyGrid(), 1), (Strings{"", "", "", "", "001で既出"}));
    EXPECT_EQ(ReadBytes(list), "");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(list)));
}

TEST_F(AddRows, EmptyGridAddsNothingButStillNeedsTheList)
{
    Start("keep\r\n");
    form.press("clearButton");
    form.press("addAllButton");
    EXPECT_EQ(Added(), "");
    // A cleared grid still has one row, and it is blank.
    EXPECT_EQ(Column(form.winnyGrid(), 1), (Strings{""}));
    std::remove(list.c_str());
    // The missing file is reported even though there is no row to write.
    form.press("addAllButton");
    EXPECT_EQ(f.dialogs.script.Messages().size(), 1);
}

TEST_F(AddRows, ButtonsWorkOnTheWinnyGridOnly)
{
    Start("");
    // This second search keeps the earlier Winny rows, so row 4 is still d.avi.
    f.Search(Q(Header(3) + "s.zip 1 " + kS1 + "\n"));
    form.gridTabs()->setCurrentWidget(form.sharePage());
    form.winnyGrid()->SetRow(4);
    // Called while the share page is in front, to show that the visible tab does not choose the
    // grid.
    form.window().addSelectedRows(form.find<QPushButton>("addButton"));
    EXPECT_EQ(Added(), Line("d.avi", kH4));
    EXPECT_EQ(Column(form.shareGrid(), 1), (Strings{""}));
}

}  // namespace
}  // namespace tavorin::testing
