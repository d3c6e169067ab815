// Key handlers see a key first and the box still gets it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "platform/Clipboard.h"
#include "platform/StringGrid.h"
#include "support/WindowDriver.h"

using tavorin::testing::FormFixture;

using tavorin::testing::WindowDriver;
using Keys = tavorin::testing::WindowTest;

namespace {

// Reads only the stored entries, in order and with duplicates kept; text merely typed into the
// edit line does not count as one.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

}  // namespace

// Enter filters once, whether the key reaches the box or its edit line.
TEST_F(Keys, EnterInTheKeywordBoxFiltersOnce)
{
    for (bool toLine : {false, true}) {
        // This f and the form below hide the fixture's own. A shared home could carry "word" over
        // from the first pass, and the second would then find its entry without Enter having done
        // anything.
        FormFixture f;  // a home of its own each time
        f.home.PrepareDownloadList();
        f.Start();
        WindowDriver form(f);
        int clicks = 0;
        // clicked is emitted for a click() made from code too, so a handler that went through the
        // button would be counted as well.
        QObject::connect(form.filterButton(), &QPushButton::clicked, [&] { ++clicks; });
        form.setKeyword(QStringLiteral("word"));
        // The two pointer types have no common type of their own, so both arms are cast to
        // QWidget.
        QWidget* target = toLine ? static_cast<QWidget*>(form.keywordBox()->lineEdit())
                                 : static_cast<QWidget*>(form.keywordBox());
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(Items(form.keywordBox()), QStringList{QStringLiteral("word")}) << toLine;
        // Return is the main key and Enter the one on the keypad. The same word sent again must
        // still leave a single entry.
        QTest::keyClick(target, Qt::Key_Enter);
        EXPECT_EQ(Items(form.keywordBox()), QStringList{QStringLiteral("word")});
        // The "s" has to land behind "word". Had Enter left the text selected or cleared it, the
        // result would be "s" alone.
        QTest::keyClicks(target, QStringLiteral("s"));
        EXPECT_EQ(form.keyword(), QStringLiteral("words")) << "keys pass on";
        EXPECT_EQ(clicks, 0) << "the handler runs the filter itself";
    }
}

TEST_F(Keys, EnterMovesThroughTheCastingNetBoxes)
{
    Start();
    // A page that is not current is hidden, and its boxes could not take the focus.
    form.find<QTabWidget>("mainTabs")->setCurrentWidget(form.find<QWidget>("netPage"));
    QApplication::setActiveWindow(&form.window());
    // The order here is the expected path of the focus; the last entry is only arrived at, never
    // pressed.
    QWidget* const chain[] = {
        form.find<QComboBox>("netTitleBox"),    form.find<QComboBox>("netPrefixBox"),
        form.find<QLineEdit>("netFirstEdit"),   form.find<QLineEdit>("netLastEdit"),
        form.find<QComboBox>("netSuffixBox"),   form.find<QLineEdit>("netMinSizeEdit"),
        form.find<QLineEdit>("netMaxSizeEdit"), form.find<QComboBox>("netTripBox"),
        form.find<QPushButton>("netMakeButton")};
    // An editable combo box by default inserts its text as an item on Return, so there must be
    // text here for the count check after the loop to mean anything.
    form.find<QComboBox>("netTitleBox")->setEditText(QStringLiteral("title"));
    chain[0]->setFocus();
    // Nine widgets make eight steps, i from 0 to 7, so chain[i + 1] stays inside the array.
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        ASSERT_TRUE(chain[i]->hasFocus()) << chain[i]->objectName().toStdString();
        QTest::keyClick(chain[i], Qt::Key_Return);
        EXPECT_TRUE(chain[i + 1]->hasFocus()) << chain[i]->objectName().toStdString();
    }
    EXPECT_EQ(form.find<QComboBox>("netTitleBox")->count(), 0)
        << "Enter slipped the text in as an item";
    EXPECT_EQ(form.find<QComboBox>("netTitleBox")->currentText(), QStringLiteral("title"));
    // Keys other than Enter must still reach an edit that has the handler.
    QTest::keyClicks(form.find<QLineEdit>("netFirstEdit"), QStringLiteral("12"));
    EXPECT_EQ(form.find<QLineEdit>("netFirstEdit")->text(), QStringLiteral("12"));
}

namespace tavorin::testing {
namespace {

TEST_F(Keys, EnterInTheTripBoxFilters)
{
    Start();
    f.Search(
        QStringLiteral(u"1 名前：名無しさん 投稿日：2006/01/01 ID:abc\n"
                       u"a.avi 100 0123456789abcdef0123456789abcdef\n"
                       u"b.avi 200 AbCdEfGhIj 11111111111111111111111111111111\n"));
    // Two file lines and the heading row make three.
    ASSERT_EQ(form.winnyGrid()->RowCount(), 3);
    form.tripBox()->setEditText(QStringLiteral("AbCdEfGhIj"));
    QTest::keyClick(form.tripBox(), Qt::Key_Return);
    // Only the line of b.avi carries the trip between its size and its hash, so a.avi drops out;
    // the heading is not part of the returned column.
    EXPECT_EQ(WindowDriver::column(form.winnyGrid(), 2), std::vector<std::string>{"b.avi"});
}

// The keys shown in the menus (and the two of the window) and what they do.
TEST_F(Keys, ShortcutsOfTheCommands)
{
    Start();
    const struct {
        const char* action;
        QKeySequence key;
    } keys[] = {
        {"actOpenThread", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"actKeywordKey", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"actSearchKey", QKeySequence(Qt::Key_F5)},
        {"actExport", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"actGuide", QKeySequence(Qt::Key_F1)},
        {"actHistory", QKeySequence(Qt::CTRL | Qt::Key_H)},
    };
    for (const auto& k : keys) EXPECT_EQ(form.action(k.action)->shortcut(), k.key) << k.action;

    form.window().show();
    QApplication::setActiveWindow(&form.window());
    // Shortcuts are matched against the active window, so without this wait the key clicks below
    // could go nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window()));
    // Starting from another page makes Ctrl+F prove both things: the page changes and the box gets
    // the focus.
    form.find<QTabWidget>("mainTabs")->setCurrentWidget(form.find<QWidget>("netPage"));
    QTest::keyClick(&form.window(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(form.keywordBox()->hasFocus());
    EXPECT_EQ(form.find<QTabWidget>("mainTabs")->currentWidget(),
              form.find<QWidget>("resultsPage"));

    // F5 takes its thread from the clipboard, so the text must be there before the key is sent.
    tavorin::platform::SetClipboardText(
        QStringLiteral(u"1 名前：名無しさん 投稿日：2006/01/01 ID:abc\n"
                       u"a.avi 100 0123456789abcdef0123456789abcdef\n"));
    QTest::keyClick(&form.window(), Qt::Key_F5);
    EXPECT_EQ(WindowDriver::column(form.winnyGrid(), 2), std::vector<std::string>{"a.avi"});
}

// The grid with the keys is told by its frame in the highlight colour.
TEST_F(Keys, TheGridWithTheFocusShowsIt)
{
    Start();
    form.window().show();
    QApplication::setActiveWindow(&form.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window()));
    StringGrid* grid = form.winnyGrid();
    // Taken from the grid's own palette, so the check holds under whatever colours the style sets.
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    form.keywordBox()->setFocus();
    // Column 0 at half the height is a point on the left frame, away from the corners. The check
    // without the focus comes first, so the later match can only come from gaining it.
    EXPECT_NE(grid->grab().toImage().pixelColor(0, grid->height() / 2), highlight);
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->grab().toImage().pixelColor(0, grid->height() / 2), highlight);
}

}  // namespace
}  // namespace tavorin::testing
