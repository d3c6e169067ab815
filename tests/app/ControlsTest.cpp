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
#include "support/FormFixture.h"

using tavorin::testing::FormFixture;

TEST(Controls, CaptionsByName)
{
    const char* const captions[][2] = {
        {"BtnGo", "検索"},
        {"BtnClear", "検索結果クリア"},
        {"BtnClose", "閉じる"},
        {"BtnAll", "全部追加"},
        {"BtnAdd", "追加"},
        {"Label1", "絞込み"},
        {"Label3", "Tripで絞込み"},
        {"BtnKensaku", "絞込み"},
        {"BtnToamiMake", "作成"},
        {"BtnToamiDownAdd", "下の内容でDownLoad.TXTに追加"},
        {"BtnClose2", "閉じる"},
        {"Label6", "ファイル名"},
        {"Label2", "前付文字"},
        {"Label7", "話数"},
        {"Label5", "～"},
        {"Label8", "後付文字"},
        {"Label10", "サイズ下限"},
        {"Label9", "サイズ上限"},
        {"Label19", "トリップ"},
        {"N1", "検索結果一覧の　保存　/　読込"},
        {"FileOut", "一覧をファイルへ出力"},
        {"Exit2", "終了"},
        {"N3", "《設定(&O)》"},
        {"View0", "レス№"},
        {"View4", "ファイルサイズ"},
        {"MenuSort5", "ファイルサイズ"},
        {"N8", "ハッシュ"},
        {"MenuTripAdd", "選択されているTripを登録"},
        {"MenuTripHelp", "この機能の説明を見る"},
        {"DownLoadTXT1", "《DownLoad.TXTを開く》"},
        {"N4", "《レス欄の表示<>非表示切替》"},
        {"utorial1", "使い方"},
        {"N7", "バージョン"},
    };
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    for (const auto& [name, caption] : captions) {
        const QString objectName = QString::fromLatin1(name);
        QString text;
        if (auto* b = form.findChild<QAbstractButton*>(objectName)) {
            text = b->text();
        } else if (auto* l = form.findChild<QLabel*>(objectName)) {
            text = l->text();
        } else if (auto* a = form.findChild<QAction*>(objectName)) {
            text = a->text();
        } else {
            ADD_FAILURE() << "no control " << name;
            continue;
        }
        EXPECT_EQ(text, QString::fromUtf8(caption)) << name;
    }
    EXPECT_EQ(form.PageControl1->tabText(0), QString::fromUtf8("検索結果"));
    EXPECT_EQ(form.PageControl1->tabText(1), QString::fromUtf8("投網支援機能"));
    EXPECT_EQ(form.MemoToami->objectName(), QStringLiteral("MemoToami"));
}

TEST(Controls, TagsTellSendersApart)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    EXPECT_EQ(TagOf(form.Grd), 1);
    EXPECT_EQ(TagOf(form.Grd2), 2);
    EXPECT_EQ(TagOf(form.MemoRes1), 1);
    EXPECT_EQ(TagOf(form.MemoRes2), 1);
    const QWidget* inputs[] = {form.CmbToami1,      form.EdtToami15,   form.EdtToami2,
                               form.EdtToami3,      form.EdtToami4,    form.EdtToami5,
                               form.EdtToami6,      form.CmbToamiTrip, form.BtnToamiMake,
                               form.BtnToamiDownAdd};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(TagOf(inputs[i]), i) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(TagOf(form.View[i]), i);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TagOf(form.MenuSort[i]), i);
    EXPECT_EQ(TagOf(form.N8), 5);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(TagOf(form.MenuTrip[i]), i);
}

TEST(Controls, MenuStatesAtStart)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(form.View[i]->isCheckable() && form.View[i]->isChecked()) << i;
        EXPECT_EQ(form.View[i]->isEnabled(), i != 2) << i;
    }
    form.View[3]->trigger();
    EXPECT_FALSE(form.View[3]->isChecked()) << "a view item ticks itself";
    for (QAction* sort : form.MenuSort) EXPECT_FALSE(sort->isChecked());
    form.MenuSort[2]->trigger();
    form.MenuSort[4]->trigger();
    EXPECT_FALSE(form.MenuSort[2]->isChecked());
    EXPECT_TRUE(form.MenuSort[4]->isChecked()) << "one sort item at a time";
    EXPECT_FALSE(form.N8->isCheckable());
    EXPECT_FALSE(form.MenuTripAdd->isEnabled());
    // Commands without sub-items sit in the bar itself.
    for (QAction* command : {form.N3, form.DownLoadTXT1, form.N4})
        EXPECT_TRUE(form.Menu->actions().contains(command));
    EXPECT_TRUE(form.PnlMeter->isHidden());
}
