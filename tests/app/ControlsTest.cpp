// The window as drawn: names, captions, tags and states that the handlers
// and the user rely on.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "support/WindowDriver.h"

using tavorin::testing::FormFixture;

using tavorin::testing::WindowDriver;
using Controls = tavorin::testing::WindowTest;

TEST_F(Controls, CaptionsByName)
{
    // Object name and expected caption. Buttons, labels and menu actions are mixed, since the loop
    // below finds out which kind a name belongs to.
    const char* const captions[][2] = {
        {"searchButton", "検索"},
        {"clearButton", "検索結果クリア"},
        {"closeButton", "閉じる"},
        {"addAllButton", "全部追加"},
        {"addButton", "追加"},
        {"keywordLabel", "絞込み"},
        {"tripLabel", "Tripで絞込み"},
        {"filterButton", "絞込み"},
        {"netMakeButton", "作成"},
        {"netAddButton", "下の内容でDownLoad.TXTに追加"},
        {"netCloseButton", "閉じる"},
        {"netTitleLabel", "ファイル名"},
        {"netPrefixLabel", "前付文字"},
        {"netFirstLabel", "話数"},
        {"netRangeLabel", "～"},
        {"netSuffixLabel", "後付文字"},
        {"netMinSizeLabel", "サイズ下限"},
        {"netMaxSizeLabel", "サイズ上限"},
        {"netTripLabel", "トリップ"},
        {"actSavedSets", "検索結果一覧の　保存　/　読込"},
        {"actExport", "一覧をファイルへ出力"},
        {"actQuit", "終了"},
        {"actSettings", "《設定(&O)》"},
        {"actColumn0", "レス№"},
        {"actColumn4", "ファイルサイズ"},
        {"actSort5", "ファイルサイズ"},
        {"actSortHash", "ハッシュ"},
        {"actTripAdd", "選択されているTripを登録"},
        {"actTripHelp", "この機能の説明を見る"},
        {"actOpenDownloadList", "《DownLoad.TXTを開く》"},
        {"actTogglePosts", "《レス欄の表示<>非表示切替》"},
        {"actGuide", "使い方"},
        {"actVersion", "バージョン"},
    };
    Start();
    for (const auto& [name, caption] : captions) {
        const QString objectName = QString::fromLatin1(name);
        QString text;
        // findChild matches type and name together and gives null otherwise, so the kinds are
        // tried in turn until one fits. The text comes back with its mnemonic, which is why the
        // table has "(&O)" in the settings caption.
        if (auto* b = form.window().findChild<QAbstractButton*>(objectName)) {
            text = b->text();
        } else if (auto* l = form.window().findChild<QLabel*>(objectName)) {
            text = l->text();
        } else if (auto* a = form.window().findChild<QAction*>(objectName)) {
            text = a->text();
        } else {
            // A missing control is reported and passed over, so one run lists every wrong name
            // instead of stopping at the first.
            ADD_FAILURE() << "no control " << name;
            continue;
        }
        EXPECT_EQ(text, QString::fromUtf8(caption)) << name;
    }
    // Tabs are asked by position, which fixes their order as well as their captions.
    EXPECT_EQ(form.find<QTabWidget>("mainTabs")->tabText(0), QString::fromUtf8("検索結果"));
    EXPECT_EQ(form.find<QTabWidget>("mainTabs")->tabText(1), QString::fromUtf8("投網支援機能"));
    // The memo has no caption to compare, so only its presence under this name is checked.
    EXPECT_EQ(form.find<QPlainTextEdit>("netMemo")->objectName(), QStringLiteral("netMemo"));
}

TEST_F(Controls, TagsTellSendersApart)
{
    Start();
    // Tags are unique only among controls of one kind: the first grid and both panes all have 1,
    // and only the two grids have to differ from each other.
    EXPECT_EQ(TagOf(form.winnyGrid()), 1);
    EXPECT_EQ(TagOf(form.shareGrid()), 2);
    EXPECT_EQ(TagOf(form.postPane()), 1);
    EXPECT_EQ(TagOf(form.answerPane()), 1);
    // The position in this list is the expected tag: netTitleBox 0, netLastEdit 3, netTripBox 7,
    // netAddButton 9. Moving an entry breaks the test, and a new one needs the bound of the loop
    // below raised.
    const QWidget* inputs[] = {
        form.find<QComboBox>("netTitleBox"),     form.find<QComboBox>("netPrefixBox"),
        form.find<QLineEdit>("netFirstEdit"),    form.find<QLineEdit>("netLastEdit"),
        form.find<QComboBox>("netSuffixBox"),    form.find<QLineEdit>("netMinSizeEdit"),
        form.find<QLineEdit>("netMaxSizeEdit"),  form.find<QComboBox>("netTripBox"),
        form.find<QPushButton>("netMakeButton"), form.find<QPushButton>("netAddButton")};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(TagOf(inputs[i]), i) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(TagOf(form.columnAction(i)), i);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TagOf(form.sortAction(i)), i);
    // The hash item continues the numbering of the five sort items 0 to 4, though it is fetched by
    // its own name.
    EXPECT_EQ(TagOf(form.action("actSortHash")), 5);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(TagOf(form.tripAction(i)), i);
}

TEST_F(Controls, MenuStatesAtStart)
{
    Start();
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(form.columnAction(i)->isCheckable() && form.columnAction(i)->isChecked()) << i;
        // Column 2, the file name, is ticked but disabled, so the user cannot hide it; the other
        // five can be switched.
        EXPECT_EQ(form.columnAction(i)->isEnabled(), i != 2) << i;
    }
    // trigger() acts like a click: the action flips its own tick, here from on to off, before any
    // handler has to.
    form.columnAction(3)->trigger();
    EXPECT_FALSE(form.columnAction(3)->isChecked()) << "a view item ticks itself";
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(form.sortAction(i)->isChecked()) << i;
    // Two sort items in a row: choosing 4 has to take the tick from 2. With a single trigger,
    // items that tick independently of each other would pass as well.
    form.sortAction(2)->trigger();
    form.sortAction(4)->trigger();
    EXPECT_FALSE(form.sortAction(2)->isChecked());
    EXPECT_TRUE(form.sortAction(4)->isChecked()) << "one sort item at a time";
    // Sorting by hash can be chosen but never shows a tick, unlike the five items above.
    EXPECT_FALSE(form.action("actSortHash")->isCheckable());
    EXPECT_FALSE(form.action("actTripAdd")->isEnabled());
    // Commands without sub-items sit in the bar itself.
    for (QAction* command : {form.action("actSettings"), form.action("actOpenDownloadList"),
                             form.action("actTogglePosts")})
        EXPECT_TRUE(form.find<QMenuBar>("mainMenu")->actions().contains(command));
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false merely
    // because the window around it is not shown, and would prove nothing.
    EXPECT_TRUE(form.find<QFrame>("meterPanel")->isHidden());
}
