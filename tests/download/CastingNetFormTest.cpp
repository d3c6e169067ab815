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
#include "platform/Utf8.h"
#include "support/WindowDriver.h"

namespace {

using tavorin::platform::Cp932FromUtf8;
using tavorin::testing::ReadBytes;

using tavorin::platform::U;

// Drives the casting-net page through its named widgets and checks the memo, the boxes, the focus,
// the dialogs and the bytes of the download list. SetUp writes the list and then starts the
// window, so every test begins with the same file content. A test usually calls Fill, presses
// netMakeButton to turn the boxes into memo lines, and may press netAddButton to append those
// lines to the file. Messages land in the dialog script, which tests clear when they count them
// per case.
class CastingNetPage : public tavorin::testing::WindowTest {
protected:
    void SetUp() override
    {
        // The member initializer of before has already run when SetUp is called, so the text is
        // ready here.
        list = f.home.PrepareDownloadList(before);
        StartAsIs();
    }

    // Sets only these three boxes; prefix, suffix, sizes and trip keep what they held. Setting the
    // edit text adds no item to the title box, so items found there later come from the page
    // itself.
    void Fill(const char* title, const char* first, const char* last)
    {
        form.find<QComboBox>("netTitleBox")->setEditText(U(title));
        form.find<QLineEdit>("netFirstEdit")->setText(U(first));
        form.find<QLineEdit>("netLastEdit")->setText(U(last));
    }

    QStringList MemoLines() const
    {
        // Splitting an empty text gives one empty string, and a final line break gives one at the
        // end. Dropping that last piece makes an empty memo an empty list.
        QStringList lines =
            form.find<QPlainTextEdit>("netMemo")->toPlainText().split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        return lines;
    }

    // The widget that has the focus within the window (a combo box's edit
    // counts as the box).
    bool HasFocus(QWidget* widget) const
    {
        // Asking the window rather than the application gives an answer even when the window is
        // not the active one.
        QWidget* focus = form.window().focusWidget();
        return focus == widget || (focus && widget->isAncestorOf(focus));
    }

    // Bytes already in Winny's list, without a final line break and with
    // double-byte text, which appending must leave exactly as they are.
    const std::string before =
        "x.avi,,0,0,0123456789abcdef0123456789abcdef,1\r\n" + Cp932FromUtf8("作品") + ",,0,0,,1";
    // Path of the list file, used to read it back or to remove it.
    std::string list;
};

TEST_F(CastingNetPage, BuildsOneLinePerEpisodeAndRemembersTheTitle)
{
    // The range 1 to 12 includes both ends and gives 12 lines, with 1 written as 01. The 話 after
    // the number comes from the suffix box as the window started it.
    Fill("ABC", "1", "12");
    form.find<QComboBox>("netPrefixBox")->setEditText(U("第"));
    form.press("netMakeButton");
    const QStringList lines = MemoLines();
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.front(), U("ABC 第01話,,0,0,,1"));
    EXPECT_EQ(lines.back(), U("ABC 第12話,,0,0,,1"));
    EXPECT_EQ(form.find<QComboBox>("netTitleBox")->itemText(0), U("ABC"));
    EXPECT_EQ(form.find<QComboBox>("netTitleBox")->currentText(), U("ABC"));
    EXPECT_EQ(form.find<QComboBox>("netTripBox")->count(), 0);  // an empty trip is not remembered
    EXPECT_TRUE(HasFocus(form.find<QPushButton>("netAddButton")));
    EXPECT_TRUE(f.dialogs.script.calls.empty());
}

TEST_F(CastingNetPage, TripClearedCheckBoxAndCorrectedBoxes)
{
    // The first number 1a is no number, so its box is emptied and the range is dropped: one line
    // with the bare title results, without number or suffix. Sizes that are not numbers become 0.
    Fill("ABC", "1a", "3");
    form.find<QLineEdit>("netMinSizeEdit")->setText(U("abc"));
    form.find<QLineEdit>("netMaxSizeEdit")->setText(QString());
    form.find<QComboBox>("netTripBox")->setEditText(U("TripAbcdef"));
    // This box decides the last field of the line: 1 when checked, 0 when cleared.
    form.find<QCheckBox>("netDeleteWhenDone")->setChecked(false);
    form.press("netMakeButton");
    EXPECT_EQ(form.find<QLineEdit>("netFirstEdit")->text(), QString());
    EXPECT_EQ(form.find<QLineEdit>("netMinSizeEdit")->text(), U("0"));
    EXPECT_EQ(form.find<QLineEdit>("netMaxSizeEdit")->text(), U("0"));
    EXPECT_EQ(MemoLines(), QStringList{U("ABC,TripAbcdef,0,0,,0")});
    EXPECT_EQ(form.find<QComboBox>("netTripBox")->itemText(0), U("TripAbcdef"));
}

TEST_F(CastingNetPage, EmptyTitleKeepsTheMemoButCorrectsTheSizes)
{
    Fill("ABC", "5", "6");
    form.press("netMakeButton");
    // Kept to show that the refused build below leaves the earlier lines alone.
    const QString built = form.find<QPlainTextEdit>("netMemo")->toPlainText();
    Fill("", "1", "2");
    form.find<QLineEdit>("netMaxSizeEdit")->setText(U("x"));
    form.press("netMakeButton");
    EXPECT_EQ(f.dialogs.script.Messages(), QStringList{U("ファイル名を入力して下さい")});
    EXPECT_TRUE(HasFocus(form.find<QComboBox>("netTitleBox")));
    EXPECT_EQ(form.find<QPlainTextEdit>("netMemo")->toPlainText(), built);
    // The size is corrected although the build was refused, so the correction does not depend on a
    // title.
    EXPECT_EQ(form.find<QLineEdit>("netMaxSizeEdit")->text(), U("0"));
}

TEST_F(CastingNetPage, CommasThatWouldAddFieldsAreRefusedNamingTheBox)
{
    struct Case {
        QWidget* box;
        const char* label;
    };
    const Case cases[] = {{form.find<QComboBox>("netTitleBox"), "ファイル名"},
                          {form.find<QComboBox>("netSuffixBox"), "後付文字"},
                          {form.find<QLineEdit>("netMinSizeEdit"), "サイズ下限"},
                          {form.find<QComboBox>("netTripBox"), "トリップ"}};
    for (const Case& c : cases) {
        // Each round puts back valid values first, because the previous one left a comma in its
        // box. Otherwise the message could name the wrong box.
        Fill("ABC", "1", "2");
        form.find<QComboBox>("netSuffixBox")->setEditText(U("話"));
        form.find<QLineEdit>("netMinSizeEdit")->setText(U("0"));
        form.find<QComboBox>("netTripBox")->setEditText(QString());
        form.find<QPlainTextEdit>("netMemo")->setPlainText(U("kept"));
        f.dialogs.script.calls.clear();
        // The cast gives null for the other widget type, so exactly one of these two lines changes
        // the box. A size of 1,000 would split into two fields of the line.
        if (auto* edit = qobject_cast<QLineEdit*>(c.box)) edit->setText(U("1,000"));
        if (auto* combo = qobject_cast<QComboBox*>(c.box)) combo->setEditText(U("a,b"));
        form.press("netMakeButton");
        ASSERT_EQ(f.dialogs.script.Messages().size(), 1) << c.label;
        EXPECT_TRUE(f.dialogs.script.Messages().front().startsWith(U(c.label))) << c.label;
        EXPECT_EQ(form.find<QPlainTextEdit>("netMemo")->toPlainText(), U("kept")) << c.label;
        EXPECT_TRUE(HasFocus(c.box)) << c.label;
    }
    // None of the refused builds put a title into the history, not even the valid ABC of the later
    // rounds.
    EXPECT_EQ(form.find<QComboBox>("netTitleBox")->count(), 0);
}

TEST_F(CastingNetPage, BadOrHugeRangesGetAMessageAndNoLines)
{
    // The value 2147483648 is one above the largest 32-bit signed integer. The range 1 to
    // 2000000000 has valid ends but would give far more than 10000 lines, so it meets the other
    // limit.
    for (const auto& [first, last, words] :
         {std::tuple{"1,0", "12", "0～2147483647"}, std::tuple{"1", "2147483648", "0～2147483647"},
          std::tuple{"1", "2000000000", "10000行まで"}}) {
        f.dialogs.script.calls.clear();
        Fill("ABC", first, last);
        form.press("netMakeButton");
        ASSERT_EQ(f.dialogs.script.Messages().size(), 1) << first << " " << last;
        EXPECT_TRUE(f.dialogs.script.Messages().front().contains(U(words))) << first << " " << last;
        EXPECT_EQ(MemoLines(), QStringList{});
    }
    // A range that runs backwards is no error: it gives no lines and no message.
    Fill("ABC", "5", "3");
    f.dialogs.script.calls.clear();
    form.press("netMakeButton");
    EXPECT_TRUE(f.dialogs.script.calls.empty());
    EXPECT_EQ(MemoLines(), QStringList{});
}

TEST_F(CastingNetPage, EnterMovesTheFocusAlongThePage)
{
    QWidget* const order[] = {
        form.find<QComboBox>("netTitleBox"),    form.find<QComboBox>("netPrefixBox"),
        form.find<QLineEdit>("netFirstEdit"),   form.find<QLineEdit>("netLastEdit"),
        form.find<QComboBox>("netSuffixBox"),   form.find<QLineEdit>("netMinSizeEdit"),
        form.find<QLineEdit>("netMaxSizeEdit"), form.find<QComboBox>("netTripBox"),
        form.find<QPushButton>("netMakeButton")};
    form.window().activateWindow();
    // Nine widgets make eight steps; the build button is only a target, and Enter is not sent to
    // it.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        order[i]->setFocus();
        // The event goes straight to the widget and is handled before sendEvent returns, so the
        // focus can be checked at once.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(order[i], &enter);
        EXPECT_TRUE(HasFocus(order[i + 1])) << i;
    }
    // An ordinary key must leave the focus where it is, or typing would jump between boxes.
    form.find<QLineEdit>("netFirstEdit")->setFocus();
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, U("a"));
    QApplication::sendEvent(form.find<QLineEdit>("netFirstEdit"), &other);
    EXPECT_TRUE(HasFocus(form.find<QLineEdit>("netFirstEdit")));
}

TEST_F(CastingNetPage, AddingAppendsTheLinesAndNeverTheHint)
{
    // Before any build the memo holds only the hint: nothing reaches the list.
    form.press("netAddButton");
    EXPECT_EQ(ReadBytes(list), before);
    EXPECT_EQ(form.find<QLabel>("netMessage")->text(), U("追加しました"));

    Fill("ABC", "9", "10");
    form.press("netMakeButton");
    form.press("netAddButton");
    // The second press appends the same lines again: this page does not leave out what the list
    // already holds.
    form.press("netAddButton");
    const std::string after = ReadBytes(list);
    // The size checks come before the subtraction below, which would wrap around on a shorter file
    // and make substr throw.
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    const std::string lines = Cp932FromUtf8("ABC 09話,,0,0,,1\r\nABC 10話,,0,0,,1\r\n");
    ASSERT_GE(after.size(), 2 * lines.size());
    EXPECT_EQ(after.substr(after.size() - 2 * lines.size()), lines + lines);
    EXPECT_TRUE(f.dialogs.script.calls.empty());
}

TEST_F(CastingNetPage, MissingListIsReportedAndTheMessageLineStays)
{
    Fill("ABC", "1", "");
    form.press("netMakeButton");
    // Removed after the window has started and the lines are built, so only the append meets the
    // missing file.
    std::remove(list.c_str());
    form.press("netAddButton");
    EXPECT_EQ(f.dialogs.script.Messages().size(), 1);
    EXPECT_EQ(form.find<QLabel>("netMessage")->text(), QString());
    EXPECT_FALSE(tavorin::base::FileExists(list));  // never created
}

}  // namespace
