// The warnings of the answers in the 注意 column: the row whose answers carry
// a warning word shows it before anything is clicked, and only that row.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <cstdio>

#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "support/ResultGrids.h"
#include "text/ResultColumns.h"
#include "view/WarningNotes.h"

namespace tavorin::testing {
namespace {

// A 32-digit hash that names post n.
std::string HashOf(int n)
{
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
        if (n % 10 == 0) text += "f" + std::to_string(n) + ".avi 100 " + HashOf(n) + "\n";
        if (n == 55) text += "s.zip 100 " + kS1 + "\n";
    }
    return text;
}

int RowOfPost(const StringGrid* grid, const std::string& number)
{
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cell(kPostCol, r) == number) return r;
    return -1;
}

class WarningColumn : public ::testing::Test {
protected:
    WarningColumn() : form(f.Start()) {}
    void SwitchOn()
    {
        form.iniUnit3->WarnSummary = 1;
        form.SettingsChanged();
    }
    // The notes of the Winny grid, empty ones left out, by post number.
    std::vector<std::pair<std::string, std::string>> WinnyNotes() const
    {
        std::vector<std::pair<std::string, std::string>> notes;
        for (int r = 1; r < form.Grd->RowCount(); ++r) {
            if (form.Grd->Cell(kNoteCol, r).empty()) continue;
            notes.emplace_back(std::string(form.Grd->Cell(kPostCol, r)),
                               platform::FromCp932(form.Grd->Cell(kNoteCol, r)).toStdString());
        }
        return notes;
    }

    FormFixture f;
    std::string list = f.home.PrepareDownloadList();
    TForm1& form;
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
        form.BtnClearClick(form.BtnClear);
        f.Search(Q(Thread(c.answer)));
        ASSERT_EQ(form.Grd->RowCount() - 1, 12) << c.what;
        EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※ウイルス"}})) << c.what;
        const int row = RowOfPost(form.Grd, "040");
        EXPECT_EQ(platform::FromCp932(form.Grd->NoteTip(row)).toStdString(),
                  std::string("117: ") + c.answer)
            << c.what;
        const QModelIndex cell = form.Grd->model()->index(row - 1, kNoteCol);
        EXPECT_EQ(form.Grd->model()->data(cell).toString(), QString::fromUtf8("⚠ウイルス"));
        EXPECT_EQ(Column(form.Grd2, kNoteCol), (Strings{""}));
    }
}

TEST_F(WarningColumn, FollowsTheAnchorRuleOfTheAnswersPane)
{
    // Full-width digits are an anchor only by the wide rule.
    SwitchOn();
    f.Search(Q(Thread("＞＞４０ ウイルス入り")));
    EXPECT_EQ(WinnyNotes(), Notes{});
    form.iniUnit3->WideAnchors = 1;
    form.BtnKensakuClick(form.BtnKensaku);
    EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※ウイルス"}}));
    form.iniUnit3->WideAnchors = 0;
    form.BtnKensakuClick(form.BtnKensaku);
    EXPECT_EQ(WinnyNotes(), Notes{});
}

TEST_F(WarningColumn, CountsTheWarningAnswersAndUsesTheWordsOfTheSettings)
{
    SwitchOn();
    std::string thread = Thread(">>40 ウイルス入り");
    thread += Header(121) + ">>40 偽物でした\n" + Header(122) + ">>40 これもウイルス\n";
    f.Search(Q(thread));
    EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※ウイルス(3)"}}));
    EXPECT_EQ(platform::FromCp932(form.Grd->NoteTip(RowOfPost(form.Grd, "040"))).toStdString(),
              "117: >>40 ウイルス入り\r\n121: >>40 偽物でした\r\n122: >>40 これもウイルス");

    // Another word list: the next rebuild uses it.
    form.iniUnit3->NetuZoWord = Cp("偽");
    form.BtnKensakuClick(form.BtnKensaku);
    EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※偽"}}));
}

TEST_F(WarningColumn, WithTheSwitchOffNothingIsComputedNorShown)
{
    f.Search(Q(Thread(">>40 ウイルス入り")));
    EXPECT_EQ(form.Grd->ColCount(), kGridColumns);
    EXPECT_EQ(form.Grd2->ColCount(), kGridColumns);
    EXPECT_EQ(form.Warnings->AnnotateCalls(), 0);
    EXPECT_EQ(form.Warnings->IndexBuilds(), 0);
    EXPECT_FALSE(form.ViewWarnOnly->isVisible());
    EXPECT_FALSE(form.ViewWarnOnly->isEnabled());
}

TEST_F(WarningColumn, TheSettingsDialogSwitchesItOnAndOff)
{
    f.Search(Q(Thread(">>40 ウイルス入り")));
    auto tick = [this](bool on) {
        f.dialogs.script.modalActions.push_back([on](QDialog& dialog) {
            auto& d = dynamic_cast<TForm2&>(dialog);
            d.ChkWarnSummary->setChecked(on);
            d.BtnSave->click();
        });
        form.N3->trigger();
    };
    tick(true);
    EXPECT_EQ(form.iniUnit3->WarnSummary, 1);
    EXPECT_EQ(form.Grd->NoteCol(), kNoteCol);
    EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※ウイルス"}}));
    EXPECT_TRUE(form.ViewWarnOnly->isVisible());
    tick(false);
    EXPECT_EQ(form.Grd->ColCount(), kGridColumns);
    EXPECT_FALSE(form.ViewWarnOnly->isVisible());
}

TEST_F(WarningColumn, OneIndexPerCaptureForBothGrids)
{
    SwitchOn();
    f.Search(Q(Thread(">>40 ウイルス入り")));
    EXPECT_EQ(form.Warnings->IndexBuilds(), 1);
    // A second capture: rows of each capture use their own.
    f.Search(Q(Thread(">>50 グロ注意")));  // the first word in the text is the one shown
    EXPECT_EQ(form.Warnings->IndexBuilds(), 2);
    ASSERT_EQ(form.Grd->RowCount() - 1, 24);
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
    EXPECT_EQ(form.Warnings->FinderBuilds(), 1);
    form.CmbKensaku->setEditText(Q("f40"));
    form.BtnKensakuClick(form.BtnKensaku);
    EXPECT_EQ(WinnyNotes(), (Notes{{"040", "※ウイルス"}}));
    form.CmbKensaku->setEditText(QString());
    form.BtnKensakuClick(form.BtnKensaku);
    EXPECT_EQ(form.Warnings->FinderBuilds(), 1);
    EXPECT_EQ(form.Warnings->IndexBuilds(), 1);
    // Other words or the other anchor rule: found again, over the same index.
    form.iniUnit3->NetuZoWord = Cp("偽");
    form.BtnKensakuClick(form.BtnKensaku);
    EXPECT_EQ(form.Warnings->FinderBuilds(), 2);
    EXPECT_EQ(WinnyNotes(), Notes{});
    form.iniUnit3->WideAnchors = 1;
    form.BtnKensakuClick(form.BtnKensaku);
    EXPECT_EQ(form.Warnings->FinderBuilds(), 3);
    EXPECT_EQ(form.Warnings->IndexBuilds(), 1);
}

TEST_F(WarningColumn, AnUnreadableCaptureGivesNoSummaryAndNoMessage)
{
    SwitchOn();
    f.Search(Q(Thread(">>40 ウイルス入り")));
    ASSERT_EQ(WinnyNotes().size(), 1u);
    QDir temp(QString::fromStdString(form.TempDir()));
    for (const QString& name : temp.entryList(QDir::Files)) ASSERT_TRUE(temp.remove(name));

    // The rebuild says what the answers pane of the selected row says
    // without the warnings, and nothing more.
    form.iniUnit3->WarnSummary = 0;
    form.SettingsChanged();
    f.dialogs.script.calls.clear();
    form.BtnKensaku->click();
    const QStringList without = f.dialogs.script.Messages();
    form.iniUnit3->WarnSummary = 1;
    form.SettingsChanged();
    f.dialogs.script.calls.clear();
    form.BtnKensaku->click();
    EXPECT_EQ(f.dialogs.script.Messages(), without);
    EXPECT_EQ(form.Grd->RowCount() - 1, 12);  // the rows stay
    EXPECT_EQ(form.Grd->NoteCol(), kNoteCol);
    EXPECT_TRUE(WinnyNotes().empty());
}

TEST_F(WarningColumn, OnlyRowsWithWarningsWhileTheItemIsTicked)
{
    SwitchOn();
    ASSERT_TRUE(form.ViewWarnOnly->isVisible());
    ASSERT_TRUE(form.ViewWarnOnly->isEnabled());
    f.Search(Q(Thread(">>40 ウイルス入り")));
    EXPECT_EQ(Caption(form, form.TabNy), "検索結果  12件");
    EXPECT_EQ(Caption(form, form.TabShare), "Share？ 1件");

    form.ViewWarnOnly->trigger();
    EXPECT_TRUE(form.ViewWarnOnly->isChecked());
    EXPECT_EQ(Column(form.Grd, kPostCol), (Strings{"040"}));
    EXPECT_EQ(Column(form.Grd, kNoteCol), (Strings{"※ウイルス"}));
    EXPECT_EQ(Column(form.Grd2, kHashCol), (Strings{""}));
    EXPECT_EQ(Caption(form, form.TabNy), "検索結果  1件");
    EXPECT_EQ(Caption(form, form.TabShare), "Share？ 0件");
    // The keyword box still filters by its own rules, on top of it.
    form.CmbKensaku->setEditText(Q("f50"));
    form.BtnKensakuClick(form.BtnKensaku);
    EXPECT_EQ(Caption(form, form.TabNy), "検索結果  0件");
    form.CmbKensaku->setEditText(QString());
    form.BtnKensakuClick(form.BtnKensaku);
    EXPECT_EQ(Column(form.Grd, kPostCol), (Strings{"040"}));

    form.ViewWarnOnly->trigger();
    EXPECT_EQ(form.Grd->RowCount() - 1, 12);
    EXPECT_EQ(Caption(form, form.TabNy), "検索結果  12件");
    EXPECT_EQ(Caption(form, form.TabShare), "Share？ 1件");

    // Ticked while the switch goes off: every row comes back, the item goes.
    form.ViewWarnOnly->trigger();
    ASSERT_EQ(form.Grd->RowCount() - 1, 1);
    form.iniUnit3->WarnSummary = 0;
    form.SettingsChanged();
    EXPECT_FALSE(form.ViewWarnOnly->isVisible());
    EXPECT_FALSE(form.ViewWarnOnly->isChecked());
    EXPECT_EQ(form.Grd->RowCount() - 1, 12);
    EXPECT_EQ(form.Grd->ColCount(), kGridColumns);
}

TEST_F(WarningColumn, TheFilterIsNotKeptInTheSettingsFile)
{
    SwitchOn();
    form.ViewWarnOnly->trigger();
    ASSERT_TRUE(form.ViewWarnOnly->isChecked());
    f.Close();
    QFile ini(QString::fromStdString(f.home.Path(TiniUnit3::kIniName)));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    EXPECT_TRUE(bytes.contains("WarnSummary=1"));
    EXPECT_FALSE(bytes.contains("Only"));
}

}  // namespace
}  // namespace tavorin::testing
