// The warnings of the answers in the 注意 column: the row whose answers carry
// a warning word shows it before anything is clicked, and only that row.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <cstdio>

#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "support/ResultGrids.h"
#include "text/ResultColumns.h"
#include "view/WarningNotes.h"

namespace tavorin::testing {

namespace {

// A 32-digit hash that names post n.
std::string HashOf(int n)
{
    // kH1 supplies 29 digits and the post number three, so n = 40 ends in "040" and each post gets
    // its own hash. The 32 digits and the closing zero fit in the buffer as long as n stays below
    // 1000.
    char hash[40];
    std::snprintf(hash, sizeof hash, "%s%03d", kH1.substr(0, 29).c_str(), n);
    return hash;
}

// 120 posts, every tenth with a Winny hash, post 55 with a Share hash; post
// 41 answers 40 harmlessly and post 117 says answer117.
std::string Thread(const std::string& answer117)
{
    std::string text;
    for (int n = 1; n <= 120; ++n) {
        text += Header(n);
        if (n == 41) {
            text += ">>40 thanks\n";
        } else if (n == 117) {
            text += answer117 + "\n";
        } else {
            text += "chat " + std::to_string(n) + "\n";
        }
        // Posts 10, 20 and so on up to 120 get a file line under their other text. That makes
        // twelve Winny rows, the number the tests count on.
        if (n % 10 == 0) text += "f" + std::to_string(n) + ".avi 100 " + HashOf(n) + "\n";
        if (n == 55) text += "s.zip 100 " + kS1 + "\n";
    }
    return text;
}

// Row 0 is the heading, so the search starts at 1, and -1 means that no row has the post. The
// number is compared as text and must be written as in the grid, "040" and not "40".
int RowOfPost(const StringGrid* grid, const std::string& number)
{
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cell(text::kPostCol, r) == number) return r;
    return -1;
}

class WarningColumn : public WindowTest {
protected:
    WarningColumn() { StartAsIs(); }
    void SwitchOn()
    {
        form.settings->warnSummary = true;
        form.settingsChanged();
    }
    // The notes of the Winny grid, empty ones left out, by post number.
    std::vector<std::pair<std::string, std::string>> WinnyNotes() const
    {
        std::vector<std::pair<std::string, std::string>> notes;
        for (int r = 1; r < form.winnyGrid()->RowCount(); ++r) {
            // Leaving the empty notes out lets a test compare the whole result, so a warning on a
            // wrong row fails as surely as a missing one.
            if (form.winnyGrid()->Cell(text::kNoteCol, r).empty()) continue;
            notes.emplace_back(
                std::string(form.winnyGrid()->Cell(text::kPostCol, r)),
                platform::FromCp932(form.winnyGrid()->Cell(text::kNoteCol, r)).toStdString());
        }
        return notes;
    }

    std::string list = f.home.PrepareDownloadList();
};

using Notes = std::vector<std::pair<std::string, std::string>>;

TEST_F(WarningColumn, OnlyTheAnsweredRowWarns)
{
    SwitchOn();
    const struct {
        const char* answer;
        const char* what;
    } cases[] = {
        {">>40 ウイルス入り", "a half-width anchor"},
        {"＞＞40 ウイルス入り", "a full-width anchor"},
        {">>41 ウイルス入り", "an answer to the answer"},
    };
    for (const auto& c : cases) {
        // Results add up from search to search, so without this the second case would find 24 rows
        // instead of 12.
        form.window().clearResults(form.find<QPushButton>("clearButton"));
        f.Search(Q(Thread(c.answer)));
        ASSERT_EQ(form.winnyGrid()->RowCount() - 1, 12) << c.what;
        // In the third case post 117 answers 41 and 41 answers 40, so the warning has to travel
        // two steps back to reach row 040.
        EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※ウイルス"}})) << c.what;
        const int row = RowOfPost(form.winnyGrid(), "040");
        EXPECT_EQ(platform::FromCp932(form.winnyGrid()->NoteTip(row)).toStdString(),
                  std::string("117: ") + c.answer)
            << c.what;
        // The cell text is CP932, which has no ⚠, so the grid keeps ※ there and the model shows ⚠
        // in its place. The model counts rows from 0, hence row - 1.
        const QModelIndex cell = form.winnyGrid()->model()->index(row - 1, text::kNoteCol);
        EXPECT_EQ(form.winnyGrid()->model()->data(cell).toString(), QString::fromUtf8("⚠ウイルス"));
        EXPECT_EQ(Column(form.shareGrid(), text::kNoteCol), (Strings{""}));
    }
}

TEST_F(WarningColumn, FollowsTheAnchorRuleOfTheAnswersPane)
{
    // Full-width digits are an anchor only by the wide rule.
    SwitchOn();
    f.Search(Q(Thread("＞＞４０ ウイルス入り")));
    EXPECT_EQ(WinnyNotes(), Notes{});
    form.settings->wideAnchors = true;
    // No new search runs between the checks: the rebuild alone has to apply the changed rule, and
    // the switch back further down has to take the note away again.
    form.window().applyFilter(form.filterButton());
    EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※ウイルス"}}));
    form.settings->wideAnchors = false;
    form.window().applyFilter(form.filterButton());
    EXPECT_EQ(WinnyNotes(), Notes{});
}

TEST_F(WarningColumn, CountsTheWarningAnswersAndUsesTheWordsOfTheSettings)
{
    SwitchOn();
    std::string thread = Thread(">>40 ウイルス入り");
    thread += Header(121) + ">>40 偽物でした\n" + Header(122) + ">>40 これもウイルス\n";
    f.Search(Q(thread));
    // Posts 117, 121 and 122 count together although 121 warns with another word. The note takes
    // its word from the first of them, 117, and adds the total.
    EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※ウイルス(3)"}}));
    EXPECT_EQ(platform::FromCp932(form.winnyGrid()->NoteTip(RowOfPost(form.winnyGrid(), "040")))
                  .toStdString(),
              "117: >>40 ウイルス入り\r\n121: >>40 偽物でした\r\n122: >>40 これもウイルス");

    // Another word list: the next rebuild uses it.
    form.settings->warningWords = Cp("偽");
    form.window().applyFilter(form.filterButton());
    // Only post 121 contains this word, and a single warning answer is shown without a number.
    EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※偽"}}));
}

TEST_F(WarningColumn, WithTheSwitchOffNothingIsComputedNorShown)
{
    f.Search(Q(Thread(">>40 ウイルス入り")));
    EXPECT_EQ(form.winnyGrid()->ColCount(), text::kGridColumns);
    EXPECT_EQ(form.shareGrid()->ColCount(), text::kGridColumns);
    // The counters show that the work itself is skipped, not just its display.
    EXPECT_EQ(form.warningNotes()->AnnotateCalls(), 0);
    EXPECT_EQ(form.warningNotes()->IndexBuilds(), 0);
    EXPECT_FALSE(form.action("actWarnOnly")->isVisible());
    EXPECT_FALSE(form.action("actWarnOnly")->isEnabled());
}

TEST_F(WarningColumn, TheSettingsDialogSwitchesItOnAndOff)
{
    f.Search(Q(Thread(">>40 ウイルス入り")));
    // The action is queued before the trigger because it runs while the dialog is open. The cast
    // to a reference throws if another kind of dialog comes up instead.
    auto tick = [this](bool on) {
        f.dialogs.script.modalActions.push_back([on](QDialog& dialog) {
            auto& d = dynamic_cast<settings::SettingsDialog&>(dialog);
            d.extensionCheck(&settings::Settings::warnSummary)->setChecked(on);
            d.saveButton->click();
        });
        form.trigger("actSettings");
    };
    // The search came first, so switching on has to annotate rows that are already in the grid.
    tick(true);
    EXPECT_TRUE(form.settings->warnSummary);
    EXPECT_EQ(form.winnyGrid()->NoteCol(), text::kNoteCol);
    EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※ウイルス"}}));
    EXPECT_TRUE(form.action("actWarnOnly")->isVisible());
    tick(false);
    EXPECT_EQ(form.winnyGrid()->ColCount(), text::kGridColumns);
    EXPECT_FALSE(form.action("actWarnOnly")->isVisible());
}

TEST_F(WarningColumn, OneIndexPerCaptureForBothGrids)
{
    SwitchOn();
    f.Search(Q(Thread(">>40 ウイルス入り")));
    EXPECT_EQ(form.warningNotes()->IndexBuilds(), 1);
    // A second capture: rows of each capture use their own.
    f.Search(Q(Thread(">>50 グロ注意")));  // the first word in the text is the one shown
    EXPECT_EQ(form.warningNotes()->IndexBuilds(), 2);
    ASSERT_EQ(form.winnyGrid()->RowCount() - 1, 24);
    // Post numbers repeat: two rows are 040 and two are 050. Only the first capture's 040 and the
    // second's 050 warn, so each count is 1. A row read against the wrong capture would change a
    // count or the total of 2.
    int warned40 = 0, warned50 = 0;
    for (const auto& [post, note] : WinnyNotes()) {
        if (post == "040" && note == "※ウイルス") ++warned40;
        if (post == "050" && note == "※グロ") ++warned50;
    }
    EXPECT_EQ(warned40, 1);
    EXPECT_EQ(warned50, 1);
    EXPECT_EQ(WinnyNotes().size(), 2u);
}

TEST_F(WarningColumn, AFilterOnlyRebuildReusesTheAnswersFound)
{
    SwitchOn();
    f.Search(Q(Thread(">>40 ウイルス入り")));
    EXPECT_EQ(form.warningNotes()->FinderBuilds(), 1);
    form.setKeyword(Q("f40"));
    form.window().applyFilter(form.filterButton());
    EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※ウイルス"}}));
    form.setKeyword(QString());
    form.window().applyFilter(form.filterButton());
    // Two rebuilds have passed since the search, and neither looked for the answers again.
    EXPECT_EQ(form.warningNotes()->FinderBuilds(), 1);
    EXPECT_EQ(form.warningNotes()->IndexBuilds(), 1);
    // Other words or the other anchor rule: found again, over the same index.
    form.settings->warningWords = Cp("偽");
    form.window().applyFilter(form.filterButton());
    // The answers found depend on the words and the anchor rule, the index on the capture alone.
    // So each changed setting adds one finder build while the index count stays at 1.
    EXPECT_EQ(form.warningNotes()->FinderBuilds(), 2);
    EXPECT_EQ(WinnyNotes(), Notes{});
    form.settings->wideAnchors = true;
    form.window().applyFilter(form.filterButton());
    EXPECT_EQ(form.warningNotes()->FinderBuilds(), 3);
    EXPECT_EQ(form.warningNotes()->IndexBuilds(), 1);
}

TEST_F(WarningColumn, AnUnreadableCaptureGivesNoSummaryAndNoMessage)
{
    SwitchOn();
    f.Search(Q(Thread(">>40 ウイルス入り")));
    // A note must exist before the capture files are removed, or the empty result at the end would
    // prove nothing.
    ASSERT_EQ(WinnyNotes().size(), 1u);
    QDir temp(QString::fromStdString(form.tempDir()));
    for (const QString& name : temp.entryList(QDir::Files)) ASSERT_TRUE(temp.remove(name));

    // The rebuild says what the answers pane of the selected row says
    // without the warnings, and nothing more.
    form.settings->warnSummary = false;
    form.settingsChanged();
    // This press gives the messages to compare with, taken with the switch off. The calls are
    // cleared before both presses, so each list holds the messages of its own rebuild.
    f.dialogs.script.calls.clear();
    form.pressFilter();
    const QStringList without = f.dialogs.script.Messages();
    form.settings->warnSummary = true;
    form.settingsChanged();
    f.dialogs.script.calls.clear();
    form.pressFilter();
    EXPECT_EQ(f.dialogs.script.Messages(), without);
    EXPECT_EQ(form.winnyGrid()->RowCount() - 1, 12);  // the rows stay
    EXPECT_EQ(form.winnyGrid()->NoteCol(), text::kNoteCol);
    EXPECT_TRUE(WinnyNotes().empty());
}

TEST_F(WarningColumn, OnlyRowsWithWarningsWhileTheItemIsTicked)
{
    SwitchOn();
    ASSERT_TRUE(form.action("actWarnOnly")->isVisible());
    ASSERT_TRUE(form.action("actWarnOnly")->isEnabled());
    f.Search(Q(Thread(">>40 ウイルス入り")));
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  12件");
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？ 1件");

    form.trigger("actWarnOnly");
    EXPECT_TRUE(form.action("actWarnOnly")->isChecked());
    EXPECT_EQ(Column(form.winnyGrid(), text::kPostCol), (Strings{"040"}));
    EXPECT_EQ(Column(form.winnyGrid(), text::kNoteCol), (Strings{"※ウイルス"}));
    // A grid without results keeps one blank row, which is why the column reads {""} while the
    // caption says 0.
    EXPECT_EQ(Column(form.shareGrid(), text::kHashCol), (Strings{""}));
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  1件");
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？ 0件");
    // The keyword box still filters by its own rules, on top of it.
    form.setKeyword(Q("f50"));
    form.window().applyFilter(form.filterButton());
    // Post 50 has a matching file but no warning. A row must pass both filters, so nothing is
    // left.
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  0件");
    form.setKeyword(QString());
    form.window().applyFilter(form.filterButton());
    EXPECT_EQ(Column(form.winnyGrid(), text::kPostCol), (Strings{"040"}));

    form.trigger("actWarnOnly");
    EXPECT_EQ(form.winnyGrid()->RowCount() - 1, 12);
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  12件");
    EXPECT_EQ(Caption(form, form.sharePage()), "Share？ 1件");

    // Ticked while the switch goes off: every row comes back, the item goes.
    form.trigger("actWarnOnly");
    ASSERT_EQ(form.winnyGrid()->RowCount() - 1, 1);
    form.settings->warnSummary = false;
    form.settingsChanged();
    EXPECT_FALSE(form.action("actWarnOnly")->isVisible());
    // The tick has to go along with the item, otherwise a filter nobody can see would keep eleven
    // rows hidden.
    EXPECT_FALSE(form.action("actWarnOnly")->isChecked());
    EXPECT_EQ(form.winnyGrid()->RowCount() - 1, 12);
    EXPECT_EQ(form.winnyGrid()->ColCount(), text::kGridColumns);
}

TEST_F(WarningColumn, TheFilterIsNotKeptInTheSettingsFile)
{
    SwitchOn();
    form.trigger("actWarnOnly");
    ASSERT_TRUE(form.action("actWarnOnly")->isChecked());
    f.Close();
    QFile ini(QString::fromStdString(f.home.Path(settings::Settings::kIniName)));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    // WarnSummary=1 proves that the settings were written, so the absence of "Only" means that the
    // tick was left out.
    EXPECT_TRUE(bytes.contains("WarnSummary=1"));
    EXPECT_FALSE(bytes.contains("Only"));
}

}  // namespace
}  // namespace tavorin::testing
