// Key handlers see a key first and the box still gets it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/WindowDriver.h"

using tavorin::testing::FormFixture;

using tavorin::testing::WindowDriver;
using Keys = tavorin::testing::WindowTest;

namespace {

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
        FormFixture f;  // a home of its own each time
        f.home.PrepareDownloadList();
        f.Start();
        WindowDriver form(f);
        int clicks = 0;
        QObject::connect(form.filterButton(), &QPushButton::clicked, [&] { ++clicks; });
        form.setKeyword(QStringLiteral("word"));
        QWidget* target = toLine ? static_cast<QWidget*>(form.keywordBox()->lineEdit())
                                 : static_cast<QWidget*>(form.keywordBox());
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(Items(form.keywordBox()), QStringList{QStringLiteral("word")}) << toLine;
        QTest::keyClick(target, Qt::Key_Enter);
        EXPECT_EQ(Items(form.keywordBox()), QStringList{QStringLiteral("word")});
        QTest::keyClicks(target, QStringLiteral("s"));
        EXPECT_EQ(form.keyword(), QStringLiteral("words")) << "keys pass on";
        EXPECT_EQ(clicks, 0) << "the handler runs the filter itself";
    }
}

TEST_F(Keys, EnterMovesThroughTheCastingNetBoxes)
{
    Start();
    form.find<QTabWidget>("mainTabs")->setCurrentWidget(form.find<QWidget>("netPage"));
    QApplication::setActiveWindow(&form.window());
    QWidget* const chain[] = {
        form.find<QComboBox>("netTitleBox"),    form.find<QComboBox>("netPrefixBox"),
        form.find<QLineEdit>("netFirstEdit"),   form.find<QLineEdit>("netLastEdit"),
        form.find<QComboBox>("netSuffixBox"),   form.find<QLineEdit>("netMinSizeEdit"),
        form.find<QLineEdit>("netMaxSizeEdit"), form.find<QComboBox>("netTripBox"),
        form.find<QPushButton>("netMakeButton")};
    form.find<QComboBox>("netTitleBox")->setEditText(QStringLiteral("title"));
    chain[0]->setFocus();
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        ASSERT_TRUE(chain[i]->hasFocus()) << chain[i]->objectName().toStdString();
        QTest::keyClick(chain[i], Qt::Key_Return);
        EXPECT_TRUE(chain[i + 1]->hasFocus()) << chain[i]->objectName().toStdString();
    }
    EXPECT_EQ(form.find<QComboBox>("netTitleBox")->count(), 0)
        << "Enter slipped the text in as an item";
    EXPECT_EQ(form.find<QComboBox>("netTitleBox")->currentText(), QStringLiteral("title"));
    QTest::keyClicks(form.find<QLineEdit>("netFirstEdit"), QStringLiteral("12"));
    EXPECT_EQ(form.find<QLineEdit>("netFirstEdit")->text(), QStringLiteral("12"));
}
