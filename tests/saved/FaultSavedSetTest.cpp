// Faults of saved result sets, one row each: a hand-edited List.TXT, and a
// set directory holding what its delete would leave behind.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "base/FileSystem.h"
#include "platform/RichPane.h"
#include "saved/SavedSetsDialog.h"
#include "support/ResultGrids.h"

namespace tavorin::testing {

namespace {

namespace fs = std::filesystem;

// Checks the saved-set dialog against sets written straight to disk: a list with odd field counts,
// a leftover temporary file, and entries that the delete must refuse. A test lays out a directory
// under File, then Run queues an action and fires the menu command, so the action works the real
// dialog while it is open. What happened is read afterwards from the window's grids, the files and
// the messages in f.dialogs.script. The download list must be prepared before the window starts,
// and the recorded calls are cleared after that, so the messages belong to the test alone.
class SavedSetFault : public WindowTest {
protected:
    void SetUp() override
    {
        f.home.PrepareDownloadList();
        f.Start();
        f.dialogs.script.calls.clear();
    }
    std::string SetDir(const std::string& name) { return f.home.Path("File/" + name); }
    void Run(std::function<void(saved::SavedSetsDialog&)> action)
    {
        // Queued before the trigger, because the command opens the dialog and the action has to be
        // waiting by then. The cast is unchecked: the next modal dialog must be the saved-set one.
        f.dialogs.script.modalActions.push_back(
            [action](QDialog& d) { action(static_cast<saved::SavedSetsDialog&>(d)); });
        form.trigger("actSavedSets");
    }
    void Pick(saved::SavedSetsDialog& d, const char* name)
    {
        // A failed ASSERT returns from Pick only, and the calling action goes on to its click with
        // nothing picked.
        const auto items = d.setList->findItems(Q(name), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        d.setList->setCurrentItem(items.front());
    }
    QStringList Messages() const { return f.dialogs.script.Messages(); }
};

// Takes one list through load, display and save. Its four lines hold 0, 3, 12 and 8 fields. All
// four stay in the result lines, but only the two with a hash reach the winny grid; the
// three-field one goes to the share grid.
TEST_F(SavedSetFault, ListWithOddFieldCountsLoadsWhatItHoldsAndSavesItBackUnchanged)
{
    // The capture's post carries number 2 to match the row "002", so that row can find its post
    // while "abc" cannot.
    const std::string capture = Header(2) + "b.avi 1 " + kH1 + "\r\n";
    const std::string list =
        "\r\n"            // 0 fields
        "001,,a.avi\r\n"  // 3 fields
        "002,,b.avi,AbCdEfGhIj,1.024," +
        kH1 +  // 12 fields
        ",CAP.TXT,1,x,y,z,w\r\n"
        "abc,,c.avi,,1," +
        kH2 + ",CAP.TXT,1\r\n";  // 'abc'
    ASSERT_TRUE(base::CreateDirectories(SetDir("odd")));
    WriteBytes(SetDir("odd/List.TXT"), list);
    WriteBytes(SetDir("odd/CAP.TXT"), capture);

    Run([&](saved::SavedSetsDialog& d) {
        Pick(d, "odd");
        d.loadButton->click();
    });
    // The last row, whose post number is 'abc', cannot show its post: the
    // message names the text; the set is loaded all the same.
    EXPECT_TRUE(Messages().join(QLatin1Char('\n')).contains(Q("abc")))
        << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.resultLines().size(), 4u);
    EXPECT_EQ(Column(form.winnyGrid(), 5), (Strings{kH1, kH2}));
    EXPECT_EQ(Column(form.winnyGrid(), 0), (Strings{"002", "abc"}));
    EXPECT_EQ(Column(form.shareGrid(), 2), (Strings{"a.avi"}));

    // A row with a good number still shows its post from the set's capture.
    f.dialogs.script.calls.clear();
    // Row 0 is the heading, so row 1 is the "002" line. Moving there asks for its post again, this
    // time with a number that converts.
    form.winnyGrid()->SetRow(1);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(form.postPane()->Text().find("b.avi"), std::string::npos);

    // Saved again, the list comes back byte for byte: nothing was dropped.
    Run([](saved::SavedSetsDialog& d) {
        d.saveNameEdit->setText(QStringLiteral("copy"));
        d.saveButton->click();
    });
    // The empty line and the extra fields x,y,z,w must survive too, which a list rebuilt from the
    // grids would lose.
    EXPECT_EQ(ReadBytes(SetDir("copy/List.TXT")), list);
}

// A temporary file of an interrupted save counts as part of the set, so the delete takes it along
// without complaint. Compare the ".hidden" row below, which stops the delete: a leading dot alone
// is not enough.
TEST_F(SavedSetFault, HalfWrittenFileOfAKilledSaveGoesWithTheSet)
{
    ASSERT_TRUE(base::CreateDirectories(SetDir("set")));
    WriteBytes(SetDir("set/List.TXT"), "001,,a.avi,,1," + kH1 + ",C.TXT,1\r\n");
    WriteBytes(SetDir("set/C.TXT"), "capture");
    WriteBytes(SetDir("set/.List.TXT.tmp-4242-0-0"), "001,,a.a");
    Run([&](saved::SavedSetsDialog& d) {
        Pick(d, "set");
        d.deleteButton->click();
        // Checked inside the action, while the dialog is still open: the set leaves the list at
        // once.
        EXPECT_EQ(d.setList->count(), 0);
    });
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(fs::exists(SetDir("set")));
}

// One row of the table: a label, a step that puts one foreign entry into an otherwise deletable
// set, and the text that the refusal must contain.
struct LeftBehind {
    const char* name;
    // The path comes without a trailing slash, so each step adds its own.
    std::function<void(const std::string& setDir)> add;
    const char* entry;  // what the message names
};

class SetDirectoryFault : public SavedSetFault, public ::testing::WithParamInterface<LeftBehind> {};

// The foreign entry must be found before the first removal. Were files deleted one by one until
// something failed, List.TXT or C.TXT could already be gone when the message appears.
TEST_P(SetDirectoryFault, DeleteRefusesAndDeletesNothing)
{
    const LeftBehind& row = GetParam();
    ASSERT_TRUE(base::CreateDirectories(SetDir("set")));
    WriteBytes(SetDir("set/List.TXT"), "001,,a.avi,,1," + kH1 + ",C.TXT,1\r\n");
    WriteBytes(SetDir("set/C.TXT"), "capture");
    row.add(SetDir("set"));
    Run([&](saved::SavedSetsDialog& d) {
        Pick(d, "set");
        d.deleteButton->click();
    });
    // Stops here on any other count, since front() below needs a message to be there.
    ASSERT_EQ(Messages().size(), 1) << row.name;
    EXPECT_TRUE(Messages().front().contains(Q(row.entry))) << Messages().front().toStdString();
    EXPECT_EQ(ReadBytes(SetDir("set/List.TXT")), "001,,a.avi,,1," + kH1 + ",C.TXT,1\r\n");
    EXPECT_EQ(ReadBytes(SetDir("set/C.TXT")), "capture");
}

INSTANTIATE_TEST_SUITE_P(Table, SetDirectoryFault,
                         ::testing::Values(LeftBehind{"subdirectory",
                                                      [](const std::string& dir) {
                                                          fs::create_directory(dir + "/sub");
                                                          WriteBytes(dir + "/sub/x.TXT", "kept");
                                                      },
                                                      "sub"},
                                           LeftBehind{"dot file",
                                                      [](const std::string& dir) {
                                                          WriteBytes(dir + "/.hidden", "x");
                                                      },
                                                      ".hidden"}),
                         [](const ::testing::TestParamInfo<LeftBehind>& info) {
                             // Test names may hold no spaces, so the label cannot serve as it is.
                             // Any label but "dot file" becomes "Subdirectory", so a third row
                             // needs a name of its own here: names in a suite must be unique.
                             return std::string(info.param.name) == "dot file" ? "DotFile"
                                                                               : "Subdirectory";
                         });

}  // namespace
}  // namespace tavorin::testing
