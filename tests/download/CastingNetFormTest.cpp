// The casting-net page of the real main window: building lines, the
// refusals, the focus on Enter and appending to the download list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>

#include "base/FileSystem.h"
#include "platform/Cp932Codec.h"
#include "support/FormFixture.h"

namespace {

using tavorin::platform::Cp932FromUtf8;
using tavorin::testing::ReadBytes;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class CastingNetPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = fx.home.PrepareDownloadList(before);
        form = &fx.Start();
    }

    void Fill(const char* title, const char* first, const char* last)
    {
        form->netTitleBox->setEditText(U(title));
        form->netFirstEdit->setText(U(first));
        form->netLastEdit->setText(U(last));
    }

    QStringList MemoLines() const
    {
        QStringList lines = form->netMemo->toPlainText().split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        return lines;
    }

    // The widget that has the focus within the window (a combo box's edit
    // counts as the box).
    bool HasFocus(QWidget* widget) const
    {
        QWidget* focus = form->focusWidget();
        return focus == widget || (focus && widget->isAncestorOf(focus));
    }

    // Bytes already in Winny's list, without a final line break and with
    // double-byte text, which appending must leave exactly as they are.
    const std::string before =
        "x.avi,,0,0,0123456789abcdef0123456789abcdef,1\r\n" + Cp932FromUtf8("作品") + ",,0,0,,1";
    tavorin::testing::FormFixture fx;
    std::string list;
    MainWindow* form = nullptr;
};

TEST_F(CastingNetPage, BuildsOneLinePerEpisodeAndRemembersTheTitle)
{
    Fill("ABC", "1", "12");
    form->netPrefixBox->setEditText(U("第"));
    form->netMakeButton->click();
    const QStringList lines = MemoLines();
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.front(), U("ABC 第01話,,0,0,,1"));
    EXPECT_EQ(lines.back(), U("ABC 第12話,,0,0,,1"));
    EXPECT_EQ(form->netTitleBox->itemText(0), U("ABC"));
    EXPECT_EQ(form->netTitleBox->currentText(), U("ABC"));
    EXPECT_EQ(form->netTripBox->count(), 0);  // an empty trip is not remembered
    EXPECT_TRUE(HasFocus(form->netAddButton));
    EXPECT_TRUE(fx.dialogs.script.calls.empty());
}

TEST_F(CastingNetPage, TripClearedCheckBoxAndCorrectedBoxes)
{
    Fill("ABC", "1a", "3");
    form->netMinSizeEdit->setText(U("abc"));
    form->netMaxSizeEdit->setText(QString());
    form->netTripBox->setEditText(U("TripAbcdef"));
    form->netDeleteWhenDone->setChecked(false);
    form->netMakeButton->click();
    EXPECT_EQ(form->netFirstEdit->text(), QString());
    EXPECT_EQ(form->netMinSizeEdit->text(), U("0"));
    EXPECT_EQ(form->netMaxSizeEdit->text(), U("0"));
    EXPECT_EQ(MemoLines(), QStringList{U("ABC,TripAbcdef,0,0,,0")});
    EXPECT_EQ(form->netTripBox->itemText(0), U("TripAbcdef"));
}

TEST_F(CastingNetPage, EmptyTitleKeepsTheMemoButCorrectsTheSizes)
{
    Fill("ABC", "5", "6");
    form->netMakeButton->click();
    const QString built = form->netMemo->toPlainText();
    Fill("", "1", "2");
    form->netMaxSizeEdit->setText(U("x"));
    form->netMakeButton->click();
    EXPECT_EQ(fx.dialogs.script.Messages(), QStringList{U("ファイル名を入力して下さい")});
    EXPECT_TRUE(HasFocus(form->netTitleBox));
    EXPECT_EQ(form->netMemo->toPlainText(), built);
    EXPECT_EQ(form->netMaxSizeEdit->text(), U("0"));
}

TEST_F(CastingNetPage, CommasThatWouldAddFieldsAreRefusedNamingTheBox)
{
    struct Case {
        QWidget* box;
        const char* label;
    };
    const Case cases[] = {{form->netTitleBox, "ファイル名"},
                          {form->netSuffixBox, "後付文字"},
                          {form->netMinSizeEdit, "サイズ下限"},
                          {form->netTripBox, "トリップ"}};
    for (const Case& c : cases) {
        Fill("ABC", "1", "2");
        form->netSuffixBox->setEditText(U("話"));
        form->netMinSizeEdit->setText(U("0"));
        form->netTripBox->setEditText(QString());
        form->netMemo->setPlainText(U("kept"));
        fx.dialogs.script.calls.clear();
        if (auto* edit = qobject_cast<QLineEdit*>(c.box)) edit->setText(U("1,000"));
        if (auto* combo = qobject_cast<QComboBox*>(c.box)) combo->setEditText(U("a,b"));
        form->netMakeButton->click();
        ASSERT_EQ(fx.dialogs.script.Messages().size(), 1) << c.label;
        EXPECT_TRUE(fx.dialogs.script.Messages().front().startsWith(U(c.label))) << c.label;
        EXPECT_EQ(form->netMemo->toPlainText(), U("kept")) << c.label;
        EXPECT_TRUE(HasFocus(c.box)) << c.label;
    }
    EXPECT_EQ(form->netTitleBox->count(), 0);
}

TEST_F(CastingNetPage, BadOrHugeRangesGetAMessageAndNoLines)
{
    for (const auto& [first, last, words] :
         {std::tuple{"1,0", "12", "0～2147483647"}, std::tuple{"1", "2147483648", "0～2147483647"},
          std::tuple{"1", "2000000000", "10000行まで"}}) {
        fx.dialogs.script.calls.clear();
        Fill("ABC", first, last);
        form->netMakeButton->click();
        ASSERT_EQ(fx.dialogs.script.Messages().size(), 1) << first << " " << last;
        EXPECT_TRUE(fx.dialogs.script.Messages().front().contains(U(words)))
            << first << " " << last;
        EXPECT_EQ(MemoLines(), QStringList{});
    }
    Fill("ABC", "5", "3");
    fx.dialogs.script.calls.clear();
    form->netMakeButton->click();
    EXPECT_TRUE(fx.dialogs.script.calls.empty());
    EXPECT_EQ(MemoLines(), QStringList{});
}

TEST_F(CastingNetPage, EnterMovesTheFocusAlongThePage)
{
    QWidget* const order[] = {form->netTitleBox,    form->netPrefixBox, form->netFirstEdit,
                              form->netLastEdit,    form->netSuffixBox, form->netMinSizeEdit,
                              form->netMaxSizeEdit, form->netTripBox,   form->netMakeButton};
    form->activateWindow();
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        order[i]->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(order[i], &enter);
        EXPECT_TRUE(HasFocus(order[i + 1])) << i;
    }
    form->netFirstEdit->setFocus();
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, U("a"));
    QApplication::sendEvent(form->netFirstEdit, &other);
    EXPECT_TRUE(HasFocus(form->netFirstEdit));
}

TEST_F(CastingNetPage, AddingAppendsTheLinesAndNeverTheHint)
{
    // Before any build the memo holds only the hint: nothing reaches the list.
    form->netAddButton->click();
    EXPECT_EQ(ReadBytes(list), before);
    EXPECT_EQ(form->netMessage->text(), U("追加しました"));

    Fill("ABC", "9", "10");
    form->netMakeButton->click();
    form->netAddButton->click();
    form->netAddButton->click();
    const std::string after = ReadBytes(list);
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    const std::string lines = Cp932FromUtf8("ABC 09話,,0,0,,1\r\nABC 10話,,0,0,,1\r\n");
    ASSERT_GE(after.size(), 2 * lines.size());
    EXPECT_EQ(after.substr(after.size() - 2 * lines.size()), lines + lines);
    EXPECT_TRUE(fx.dialogs.script.calls.empty());
}

TEST_F(CastingNetPage, MissingListIsReportedAndTheMessageLineStays)
{
    Fill("ABC", "1", "");
    form->netMakeButton->click();
    std::remove(list.c_str());
    form->netAddButton->click();
    EXPECT_EQ(fx.dialogs.script.Messages().size(), 1);
    EXPECT_EQ(form->netMessage->text(), QString());
    EXPECT_FALSE(tavorin::FileExists(list));  // never created
}

}  // namespace
