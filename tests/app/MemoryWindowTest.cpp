// The hash memory through the real window: what a scan and an add leave
// behind shows in the 注意 column after a restart; with the switch off no
// database is made; a database that cannot be used is said once and the
// window goes on without it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

#include "base/FileSystem.h"
#include "history/HistoryDialog.h"
#include "history/MemoryNotes.h"
#include "memory/HashMemory.h"
#include "settings/SettingsDialog.h"
#include "support/ResultGrids.h"
#include "text/ResultColumns.h"

namespace tavorin::testing {

namespace {

const std::string kDb = "Tavorin.db";

class MemoryWindow : public WindowTest {
protected:
    // A home whose settings name a download list and set the memory's switch.
    void Prepare(bool on)
    {
        list = f.home.PrepareDownloadList();
        if (on) {
            const std::string ini = ReadBytes(f.home.Path("Tavorin.INI"));
            WriteBytes(f.home.Path("Tavorin.INI"), ini + "[Extension]\r\nHashMemory=1\r\n");
        }
    }
    // Presses 検索 on the thread and waits for its recording.
    void Scan(WindowDriver& form, const std::string& thread)
    {
        f.Search(Q(thread));
        form.memoryNotes()->Finish();
    }
    void AddRow(WindowDriver& form, int row)
    {
        form.winnyGrid()->SetRow(row);
        form.press("addButton");
        form.memoryNotes()->Finish();
    }

    std::string list;
};

TEST_F(MemoryWindow, AnAddedRowShowsFetchedAfterItsLineLeftTheListAndARestart)
{
    Prepare(true);
    StartAsIs();
    Scan(form, ThreeWinnyOneShare());
    ASSERT_EQ(form.winnyGrid()->NoteCol(), text::kNoteCol);
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol), (Strings{"", "", ""}));
    AddRow(form, 1);
    ASSERT_NE(ReadBytes(list).find(kH1), std::string::npos);
    // Winny fetched it and took the line out.
    WriteBytes(list, "");

    Restart();
    // The same hash kH2 under a new name, kH1 under its old one.
    Scan(form, Header(1) + "a.avi 100 " + kH1 + "\n" + "renamed.avi 200 " + kH2 + "\n");
    const std::string today = QDate::currentDate().toString(QStringLiteral("MM/dd")).toStdString();
    EXPECT_EQ(Column(form.winnyGrid(), text::kHashCol), (Strings{kH1, kH2}));
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol), (Strings{"取得済 " + today, "別名1"}));
    // The hover names the other name.
    EXPECT_NE(platform::FromCp932(form.winnyGrid()->NoteTip(2))
                  .indexOf(QStringLiteral("作品 第01話.avi")),
              -1);
    // The row is not in download.txt any more, so the classic mark is not there.
    EXPECT_EQ(Column(form.winnyGrid(), text::kCommentCol)[0], "");
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty())
        << f.dialogs.script.Messages().join(QStringLiteral("|")).toStdString();
}

TEST_F(MemoryWindow, OurOwnAppendsAreRememberedOnceTheyAreWritten)
{
    Prepare(true);
    StartAsIs();
    Scan(form, ThreeWinnyOneShare());
    form.press("addAllButton");
    form.memoryNotes()->Finish();
    const std::string today = QDate::currentDate().toString(QStringLiteral("MM/dd")).toStdString();
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol), (Strings(3, "取得済 " + today)));
    EXPECT_EQ(Column(form.shareGrid(), text::kNoteCol), (Strings{""}));
}

TEST_F(MemoryWindow, WithTheWarningsOnBothShareOneCell)
{
    Prepare(true);
    StartAsIs();
    form.settings->warnSummary = true;
    form.settingsChanged();
    Scan(form, Header(1) + "a.avi 100 " + kH1 + "\n" + "b.avi 100 " + kH2 + "\n" + Header(2) +
                   ">>1 ウイルス入り\n");
    AddRow(form, 2);
    const std::string today = QDate::currentDate().toString(QStringLiteral("MM/dd")).toStdString();
    // Side by side in one cell, the warnings first; the warning's tip stays.
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol),
              (Strings{"※ウイルス", "※ウイルス 取得済 " + today}));
    EXPECT_NE(platform::FromCp932(form.winnyGrid()->NoteTip(2))
                  .indexOf(QStringLiteral("2: >>1 ウイルス入り")),
              -1);
}

TEST_F(MemoryWindow, WithTheSwitchOffNoDatabaseIsMadeAndTheWindowIsAsToday)
{
    Prepare(false);
    StartAsIs();
    Scan(form, ThreeWinnyOneShare());
    AddRow(form, 1);
    EXPECT_EQ(form.winnyGrid()->ColCount(), text::kGridColumns);
    EXPECT_FALSE(form.action("actNoteColumn")->isVisible());
    EXPECT_EQ(Column(form.winnyGrid(), text::kCommentCol), (Strings{"追加済", "", ""}));
    form.settingsChanged();
    f.Restart();
    EXPECT_FALSE(base::FileExists(f.home.Path(kDb)));
    EXPECT_FALSE(base::FileExists(f.home.Path(kDb + "-wal")));
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
}

TEST_F(MemoryWindow, TurningTheSwitchOnAndOffTakesEffectAtOnce)
{
    Prepare(false);
    StartAsIs();
    Scan(form, ThreeWinnyOneShare());
    form.settings->hashMemory = true;
    form.settingsChanged();
    EXPECT_EQ(form.winnyGrid()->NoteCol(), text::kNoteCol);
    Scan(form, Header(1) + "other.avi 100 " + kH1 + "\n");
    EXPECT_TRUE(base::FileExists(f.home.Path(kDb)));
    // Only the second scan was recorded: the first scan's row of kH1 has
    // the other name it was seen with since.
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol), (Strings{"別名1", "", "", ""}));

    form.settings->hashMemory = false;
    form.settingsChanged();
    EXPECT_EQ(form.winnyGrid()->ColCount(), text::kGridColumns);
    Scan(form, Header(1) + "third.avi 100 " + kH1 + "\n");
    // Nothing recorded while off: the row of "other.avi" has no other name.
    form.settings->hashMemory = true;
    form.settingsChanged();
    // The notes are worked out beside the window and fill in.
    form.memoryNotes()->Finish();
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol), (Strings{"別名1", "", "", "", "別名1"}));
}

TEST_F(MemoryWindow, TheHistorySearchAddsTheSelectedHashesNotYetInTheList)
{
    Prepare(true);
    StartAsIs();
    Scan(form, ThreeWinnyOneShare());
    WriteBytes(list, "x.avi,,0,0," + kH1 + ",1\r\n");
    ASSERT_TRUE(form.action("actHistory")->isVisible());
    ASSERT_TRUE(form.action("actHistory")->isEnabled());

    std::vector<int> shown;
    f.dialogs.script.modalActions.push_back([&](QDialog& d) {
        auto& dialog = dynamic_cast<history::HistoryDialog&>(d);
        // Words as the keyword filter takes them, a "-" word left out.
        dialog.wordsEdit->setText(QStringLiteral("avi -c"));
        dialog.searchButton->click();
        shown.push_back(dialog.table->rowCount());
        // A hash finds its rows.
        dialog.wordsEdit->setText(Q(kS1));
        dialog.searchButton->click();
        shown.push_back(dialog.table->rowCount());
        dialog.wordsEdit->setText(QStringLiteral("avi"));
        dialog.searchButton->click();
        shown.push_back(dialog.table->rowCount());
        dialog.table->selectAll();
        dialog.addButton->click();
        // A second add of the same rows adds nothing.
        dialog.addButton->click();
    });
    form.trigger("actHistory");
    form.memoryNotes()->Finish();

    EXPECT_EQ(shown, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(ReadBytes(list), "x.avi,,0,0," + kH1 + ",1\r\n" + Cp("作品 第01話.avi,,0,0,") + kH2 +
                                   ",1\r\nc.avi,,0,0," + kH3 + ",1\r\n");
    const QStringList messages = f.dialogs.script.Messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("2件を追加しました、1件は登録済のため除きました"));
    EXPECT_EQ(messages[1], QStringLiteral("0件を追加しました、3件は登録済のため除きました"));
    // The grid says so too; the appends are remembered.
    const std::string today = QDate::currentDate().toString(QStringLiteral("MM/dd")).toStdString();
    EXPECT_EQ(Column(form.winnyGrid(), text::kCommentCol), (Strings{"追加済", "追加済", "追加済"}));
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol),
              (Strings{"", "取得済 " + today, "取得済 " + today}));
}

TEST_F(MemoryWindow, TheHistorySearchTakesPatternsWithTheRegexSwitch)
{
    Prepare(true);
    StartAsIs();
    Scan(form, ThreeWinnyOneShare());
    form.trigger("actRegexFilter");
    std::vector<int> shown;
    QStringList tips, status;
    f.dialogs.script.modalActions.push_back([&](QDialog& d) {
        auto& dialog = dynamic_cast<history::HistoryDialog&>(d);
        dialog.wordsEdit->setText(QStringLiteral("^[a-c]\\.AVI$ -^b"));
        dialog.searchButton->click();
        shown.push_back(dialog.table->rowCount());
        // Not valid: the box says why and the rows stay.
        dialog.wordsEdit->setText(QStringLiteral("第０[1-2話"));
        dialog.searchButton->click();
        shown.push_back(dialog.table->rowCount());
        tips << dialog.wordsEdit->toolTip();
        status << dialog.statusLabel->text();
        dialog.wordsEdit->setText(QStringLiteral("第０[1-2]話"));
        dialog.searchButton->click();
        shown.push_back(dialog.table->rowCount());
        tips << dialog.wordsEdit->toolTip();
    });
    form.trigger("actHistory");
    form.memoryNotes()->Finish();
    EXPECT_EQ(shown, (std::vector<int>{2, 2, 1}));
    ASSERT_EQ(tips.size(), 2);
    EXPECT_TRUE(tips[0].startsWith(QStringLiteral("正規表現の誤り（8文字目）")))
        << tips[0].toStdString();
    EXPECT_EQ(status[0], tips[0]);
    EXPECT_TRUE(tips[1].isEmpty());
    EXPECT_TRUE(f.dialogs.script.Messages().isEmpty());
}

TEST_F(MemoryWindow, TheSettingsPageShowsTheMemoryAndClearsItAfterAsking)
{
    Prepare(true);
    StartAsIs();
    QStringList labels;
    auto look = [&](bool clear) {
        f.dialogs.script.modalActions.push_back([&labels, clear](QDialog& d) {
            auto& dialog = dynamic_cast<settings::SettingsDialog&>(d);
            labels << dialog.historyLabel->text();
            if (!clear) return;
            dialog.historyClearButton->click();
            labels << dialog.historyLabel->text();
        });
        form.window().showSettings(form.action("actSettings"));
    };
    // Nothing made just to be shown.
    look(false);
    EXPECT_FALSE(base::FileExists(f.home.Path(kDb)));
    EXPECT_EQ(labels.value(0), QStringLiteral("履歴はまだありません"));

    Scan(form, ThreeWinnyOneShare());
    f.dialogs.script.answers.push_back(platform::Answer::No);
    look(true);
    EXPECT_TRUE(labels.value(1).startsWith(QStringLiteral("4件のハッシュ、")))
        << labels.value(1).toStdString();
    EXPECT_EQ(labels.value(2), labels.value(1));  // refused
    look(true);
    EXPECT_TRUE(labels.value(4).startsWith(QStringLiteral("0件のハッシュ、")))
        << labels.value(4).toStdString();
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol), (Strings{"", "", ""}));
}

// A database the window cannot use: its one message, and the search and the
// add go on without the memory.
struct Fault {
    const char* name;
    std::function<void(const std::string& dir)> prepare;
    const char* says;  // a part of the message (UTF-8)
    bool goesOn;       // whether the memory still works (a damaged file is moved aside)
};

void Garbage(const std::string& dir) { WriteBytes(dir + kDb, std::string(5000, 'x')); }
void Newer(const std::string& dir)
{
    memory::HashMemory::Open(dir).reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + kDb).c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "UPDATE schema_version SET version = 99; PRAGMA wal_checkpoint(TRUNCATE);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

const Fault kFaults[] = {
    {"NotADatabase", Garbage, "壊れていた", true},
    {"NewerSchema", Newer, "新しい版", false},
    {"ADirectoryInItsPlace", [](const std::string& dir) { base::CreateDirectories(dir + kDb); },
     "開けません", false},
};

class MemoryFaultWindow : public MemoryWindow, public ::testing::WithParamInterface<Fault> {};

TEST_P(MemoryFaultWindow, OneMessageAndTheWindowGoesOn)
{
    const Fault& fault = GetParam();
    Prepare(true);
    fault.prepare(f.home.Dir());
    StartAsIs();
    Scan(form, ThreeWinnyOneShare());
    AddRow(form, 2);
    Scan(form, Header(1) + "e.avi 100 " + kH4 + "\n");

    const QStringList messages = f.dialogs.script.Messages();
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral("|")).toStdString();
    EXPECT_NE(messages[0].indexOf(QString::fromUtf8(fault.says)), -1) << messages[0].toStdString();
    EXPECT_EQ(Column(form.winnyGrid(), text::kHashCol), (Strings{kH1, kH2, kH3, kH4}));
    EXPECT_EQ(ReadBytes(list), Cp("作品 第01話.avi,,0,0,") + kH2 + ",1\r\n");
    EXPECT_EQ(form.winnyGrid()->NoteCol() == text::kNoteCol, fault.goesOn);
}

TEST_F(MemoryWindow, ADatabaseLockedByAnotherCopyIsSaidOnce)
{
    Prepare(true);
    memory::HashMemory::Open(f.home.Dir()).reset();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(f.home.Path(kDb).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    StartAsIs();
    Scan(form, ThreeWinnyOneShare());
    AddRow(form, 1);
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const QStringList messages = f.dialogs.script.Messages();
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral("|")).toStdString();
    EXPECT_NE(messages[0].indexOf(QStringLiteral("使用中")), -1) << messages[0].toStdString();
    EXPECT_EQ(Column(form.winnyGrid(), text::kHashCol), (Strings{kH1, kH2, kH3}));
    EXPECT_NE(ReadBytes(list).find(kH1), std::string::npos);
    EXPECT_EQ(form.winnyGrid()->ColCount(), text::kGridColumns);
}

INSTANTIATE_TEST_SUITE_P(Table, MemoryFaultWindow, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavorin::testing
