// 正規表現で絞込む through the real window: the keyword box takes a pattern
// over the file names; a pattern that is not valid colours the box, says why
// in its tooltip and leaves the grids as they were; with the switch off the
// words filter as always; the live filter takes patterns too.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "settings/Settings.h"
#include "support/ResultGrids.h"
#include "text/ResultColumns.h"
#include "view/ResultView.h"

namespace tavorin::testing {

namespace {

const QColor kWrong(255, 214, 214);

class RegexFilter : public WindowTest {
protected:
    RegexFilter()
    {
        Start();
        f.Search(Q(Header(1) + "作品 第01話.avi 100 " + kH1 + "\n" + "作品 第０２話.AVI 200 " +
                   kH2 + "\n" + "作品 第03話.mkv 300 " + kH3 + "\n" + "ｻｸﾋﾝ 第04話.avi 400 " + kH4 +
                   "\n" + "説明.zip 400 " + kS1 + "\n"));
    }
    void TurnOn()
    {
        form.trigger("actRegexFilter");
        ASSERT_TRUE(form.settings->regexFilter);
    }
    QLineEdit* Line() { return form.keywordBox()->lineEdit(); }
    Strings Names() { return Column(form.winnyGrid(), text::kFileCol); }
    bool Coloured() { return Line()->palette().color(QPalette::Base) == kWrong; }
};

TEST_F(RegexFilter, APatternFiltersTheFileNamesFoldedAndWithExclusion)
{
    TurnOn();
    form.filter(QStringLiteral("第0[1-2]話"));
    EXPECT_EQ(Names(), (Strings{"作品 第01話.avi", "作品 第０２話.AVI"}));
    form.filter(QStringLiteral("^作品 -mkv$ \\.avi$"));
    EXPECT_EQ(Names(), (Strings{"作品 第01話.avi", "作品 第０２話.AVI"}));
    form.filter(QStringLiteral("サクヒン|説明"));
    EXPECT_EQ(Names(), (Strings{"ｻｸﾋﾝ 第04話.avi"}));
    EXPECT_EQ(Column(form.shareGrid(), text::kFileCol), (Strings{"説明.zip"}));
    EXPECT_FALSE(Coloured());
    // The 拡張 page's switch is the same setting as the menu item.
    EXPECT_TRUE(form.action("actRegexFilter")->isChecked());
}

TEST_F(RegexFilter, APatternThatIsNotValidColoursTheBoxAndLeavesTheGrids)
{
    TurnOn();
    form.filter(QStringLiteral("第0[1-2]話"));
    const Strings before = Names();
    const Strings history = Items(form.keywordBox());
    form.filter(QStringLiteral("avi 第0[1-2話"));
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Caption(form, form.winnyPage()), "検索結果  2件");
    EXPECT_TRUE(Coloured());
    EXPECT_TRUE(Line()->toolTip().startsWith(QStringLiteral("正規表現の誤り（12文字目）: ")))
        << Line()->toolTip().toStdString();
    EXPECT_EQ(Items(form.keywordBox()), history);
    EXPECT_TRUE(f.dialogs.script.calls.empty());
    // Mended, the box is as before and the pattern filters.
    form.filter(QStringLiteral("第0[1-3]話"));
    EXPECT_FALSE(Coloured());
    EXPECT_TRUE(Line()->toolTip().isEmpty());
    EXPECT_EQ(Names().size(), 3u);
}

TEST_F(RegexFilter, OffTheKeywordIsWordsAsAlways)
{
    form.filter(QStringLiteral("第0[1-2]話"));
    EXPECT_EQ(Names(), (Strings{""}));  // no row
    form.filter(QStringLiteral("AVI"));
    EXPECT_EQ(Names(), (Strings{"作品 第０２話.AVI"}));
    // Words match the whole line, its hash too, and nothing is coloured.
    form.filter(Q(kH3));
    EXPECT_EQ(Names(), (Strings{"作品 第03話.mkv"}));
    EXPECT_FALSE(Coloured());
    EXPECT_TRUE(Line()->toolTip().isEmpty());
}

TEST_F(RegexFilter, TheLiveFilterTakesPatterns)
{
    TurnOn();
    form.trigger("actLiveFilter");
    auto type = [this](const char* utf8) {
        for (const QChar c : QString::fromUtf8(utf8)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Line(), &press);
        }
        return QTest::qWaitFor([this] { return !form.resultView()->LiveFilterPending(); }, 10000);
    };
    ASSERT_TRUE(type("^\\S+ 第0[13]"));
    EXPECT_EQ(Names(), (Strings{"作品 第01話.avi", "作品 第03話.mkv"}));
    // A key that leaves the pattern unfinished keeps the rows.
    ASSERT_TRUE(type("("));
    EXPECT_TRUE(Coloured());
    EXPECT_EQ(Names(), (Strings{"作品 第01話.avi", "作品 第03話.mkv"}));
    ASSERT_TRUE(type(")話.mkv"));
    EXPECT_FALSE(Coloured());
    EXPECT_EQ(Names(), (Strings{"作品 第03話.mkv"}));
}

}  // namespace

}  // namespace tavorin::testing
