// The 注意 column's side of the hash memory: the window never waits for the
// notes; it shows what it has, the worker works out the rest, and a refresh
// fills them in. Notes of an older recording stand until the new ones come.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "history/MemoryNotes.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "support/HashMemory.h"
#include "text/ResultColumns.h"
#include "text/ResultFields.h"

namespace tavorin::testing {
namespace {

class MemoryNotesTest : public ::testing::Test {
protected:
    MemoryNotesTest() : settings(home.Dir(), settings::Settings::DefaultsOnly{})
    {
        settings.hashMemory = true;
        // kH1 seen as "a.avi" on day 1.
        memory::HashMemory::Open(home.Dir())->RecordScan(kDay1, {ResultLine("a.avi", kH1, kDay1)});
    }
    void Show(const std::vector<std::string>& lines)
    {
        grid.SetRowCount(static_cast<int>(lines.size()) + 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text::ResultFields f;
            f.Split(lines[i]);
            grid.SetRowCells(static_cast<int>(i) + 1, f.field, f.cells);
        }
    }
    std::vector<std::string> Annotate()
    {
        std::vector<view::RowNote> cells(static_cast<std::size_t>(grid.RowCount() - 1));
        notes.Annotate(grid, cells);
        std::vector<std::string> texts;
        for (const view::RowNote& c : cells) texts.push_back(c.text);
        return texts;
    }

    TempDir home;
    settings::Settings settings;
    platform::StringGrid grid{text::kGridColumns};
    int refreshes = 0;
    std::vector<std::vector<std::string>> shown;  // what each refresh showed
    history::MemoryNotes notes{settings, home.Dir(),
                               [this] {
                                   ++refreshes;
                                   shown.push_back(Annotate());
                               },
                               nullptr};
};

TEST_F(MemoryNotesTest, TheWindowGetsNothingAtOnceAndTheNotesFillInWhenTheWorkerIsDone)
{
    Show({ResultLine("b.avi", kH1, kDay2), ResultLine("c.avi", kH2, kDay2)});
    EXPECT_EQ(Annotate(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(refreshes, 0);
    notes.Finish();
    ASSERT_EQ(refreshes, 1);
    EXPECT_EQ(shown.back(), (std::vector<std::string>{Alias(1), ""}));
    // Rebuilt in another order (a sort, a filter): found at once, nothing asked.
    Show({ResultLine("c.avi", kH2, kDay2), ResultLine("b.avi", kH1, kDay2)});
    EXPECT_EQ(Annotate(), (std::vector<std::string>{"", Alias(1)}));
    notes.Finish();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(MemoryNotesTest, AfterARecordingTheOlderNotesStandUntilTheNewOnesCome)
{
    Show({ResultLine("b.avi", kH1, kDay2)});
    Annotate();
    notes.Finish();
    ASSERT_EQ(shown.back(), (std::vector<std::string>{Alias(1)}));
    shown.clear();
    notes.RecordAppends({"b.avi,,0,0," + kH1 + ",1"}, std::time(nullptr));
    notes.Finish();
    // The recording's refresh shows the old note and asks again; the next
    // one has the new.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{Alias(1)}));
    ASSERT_EQ(shown[1].size(), 1u);
    EXPECT_EQ(shown[1][0].rfind(Fetched(""), 0), 0u) << shown[1][0];
}

}  // namespace
}  // namespace tavorin::testing

namespace tavorin::testing {
namespace {

// With nothing else to do, the worker merges the recent tier into the main
// one, a step at a time; the notes stay what they were.
TEST_F(MemoryNotesTest, TheWorkerMergesTheRecentTierWhileIdle)
{
    notes.MergeFrom(1);
    notes.RecordScan(kDay2, {ResultLine("b.avi", kH1, kDay2), ResultLine("c.avi", kH2, kDay2)});
    Show({ResultLine("b.avi", kH1, kDay3), ResultLine("c.avi", kH2, kDay3)});
    notes.Finish();
    const std::vector<std::string> before = shown.back();
    EXPECT_EQ(before, (std::vector<std::string>{Alias(1), Seen(1)}));
    auto memory = memory::HashMemory::Open(home.Dir());
    for (int wait = 0; memory->RecentHashes() > 0 && wait < 500; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(memory->RecentHashes(), 0);
    EXPECT_EQ(memory->Stats().hashes, 2);
    EXPECT_EQ(Texts(memory->Labels(std::vector<std::string>{ResultLine("b.avi", kH1, kDay3),
                                                            ResultLine("c.avi", kH2, kDay3)})),
              before);
}

}  // namespace
}  // namespace tavorin::testing

namespace tavorin::testing {
namespace {

// A Tavorin.db that is a link to a device is refused before it is opened:
// said once, by its own reason, and the window goes on without the memory;
// nothing is made beside it.
TEST_F(MemoryNotesTest, ADatabaseThatIsADeviceIsRefusedOnceAndTheNotesGo)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device files, and its links need a privilege (Wine makes none)";
#endif
    namespace fs = std::filesystem;
    const std::string db = home / "Tavorin.db";
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(db + end);
    fs::create_symlink("/dev/null", db);
    platform::ScopedScriptedDialogs dialogs;
    Show({ResultLine("b.avi", kH1, kDay2)});
    notes.RecordScan(kDay2, {ResultLine("b.avi", kH1, kDay2)});
    notes.Finish();
    Annotate();
    notes.RecordAppends({"b.avi,,0,0," + kH1 + ",1"}, std::time(nullptr));
    notes.Finish();
    const QStringList messages = dialogs.script.Messages();
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral("|")).toStdString();
    EXPECT_NE(messages[0].indexOf(QStringLiteral("通常のファイルではありません")), -1)
        << messages[0].toStdString();
    EXPECT_NE(messages[0].indexOf(QString::fromStdString(db)), -1) << messages[0].toStdString();
    EXPECT_FALSE(notes.Enabled());
    EXPECT_EQ(Annotate(), (std::vector<std::string>{""}));
    EXPECT_EQ(fs::read_symlink(db), fs::path("/dev/null"));
    for (const char* end : {"-journal", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(db + end)) << end;
    EXPECT_FALSE(fs::exists("/dev/null-journal"));
}

}  // namespace
}  // namespace tavorin::testing
