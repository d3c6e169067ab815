// Key handlers see a key first and the box still gets it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/FormFixture.h"

using tavorin::testing::FormFixture;

namespace {

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

}  // namespace

// Enter filters once, whether the key reaches the box or its edit line.
TEST(Keys, EnterInTheKeywordBoxFiltersOnce)
{
    for (bool toLine : {false, true}) {
        FormFixture f;
        f.home.PrepareDownloadList();
        MainWindow& form = f.Start();
        int clicks = 0;
        QObject::connect(form.filterButton, &QPushButton::clicked, [&] { ++clicks; });
        form.keywordBox->setEditText(QStringLiteral("word"));
        QWidget* target = toLine ? static_cast<QWidget*>(form.keywordBox->lineEdit())
                                 : static_cast<QWidget*>(form.keywordBox);
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(Items(form.keywordBox), QStringList{QStringLiteral("word")}) << toLine;
        QTest::keyClick(target, Qt::Key_Enter);
        EXPECT_EQ(Items(form.keywordBox), QStringList{QStringLiteral("word")});
        QTest::keyClicks(target, QStringLiteral("s"));
        EXPECT_EQ(form.keywordBox->currentText(), QStringLiteral("words")) << "keys pass on";
        EXPECT_EQ(clicks, 0) << "the handler runs the filter itself";
    }
}

TEST(Keys, EnterMovesThroughTheCastingNetBoxes)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    MainWindow& form = f.Start();
    form.mainTabs->setCurrentWidget(form.netPage);
    QApplication::setActiveWindow(&form);
    QWidget* const chain[] = {form.netTitleBox,    form.netPrefixBox, form.netFirstEdit,
                              form.netLastEdit,    form.netSuffixBox, form.netMinSizeEdit,
                              form.netMaxSizeEdit, form.netTripBox,   form.netMakeButton};
    form.netTitleBox->setEditText(QStringLiteral("title"));
    chain[0]->setFocus();
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        ASSERT_TRUE(chain[i]->hasFocus()) << chain[i]->objectName().toStdString();
        QTest::keyClick(chain[i], Qt::Key_Return);
        EXPECT_TRUE(chain[i + 1]->hasFocus()) << chain[i]->objectName().toStdString();
    }
    EXPECT_EQ(form.netTitleBox->count(), 0) << "Enter slipped the text in as an item";
    EXPECT_EQ(form.netTitleBox->currentText(), QStringLiteral("title"));
    QTest::keyClicks(form.netFirstEdit, QStringLiteral("12"));
    EXPECT_EQ(form.netFirstEdit->text(), QStringLiteral("12"));
}
