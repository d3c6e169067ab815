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
        TForm1& form = f.Start();
        int clicks = 0;
        QObject::connect(form.BtnKensaku, &QPushButton::clicked, [&] { ++clicks; });
        form.CmbKensaku->setEditText(QStringLiteral("word"));
        QWidget* target = toLine ? static_cast<QWidget*>(form.CmbKensaku->lineEdit())
                                 : static_cast<QWidget*>(form.CmbKensaku);
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(Items(form.CmbKensaku), QStringList{QStringLiteral("word")}) << toLine;
        QTest::keyClick(target, Qt::Key_Enter);
        EXPECT_EQ(Items(form.CmbKensaku), QStringList{QStringLiteral("word")});
        QTest::keyClicks(target, QStringLiteral("s"));
        EXPECT_EQ(form.CmbKensaku->currentText(), QStringLiteral("words")) << "keys pass on";
        EXPECT_EQ(clicks, 0) << "the handler runs the filter itself";
    }
}

TEST(Keys, EnterMovesThroughTheCastingNetBoxes)
{
    FormFixture f;
    f.home.PrepareDownloadList();
    TForm1& form = f.Start();
    form.PageControl1->setCurrentWidget(form.TabSheet6);
    QApplication::setActiveWindow(&form);
    QWidget* const chain[] = {form.CmbToami1, form.EdtToami15,   form.EdtToami2,
                              form.EdtToami3, form.EdtToami4,    form.EdtToami5,
                              form.EdtToami6, form.CmbToamiTrip, form.BtnToamiMake};
    form.CmbToami1->setEditText(QStringLiteral("title"));
    chain[0]->setFocus();
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        ASSERT_TRUE(chain[i]->hasFocus()) << chain[i]->objectName().toStdString();
        QTest::keyClick(chain[i], Qt::Key_Return);
        EXPECT_TRUE(chain[i + 1]->hasFocus()) << chain[i]->objectName().toStdString();
    }
    EXPECT_EQ(form.CmbToami1->count(), 0) << "Enter slipped the text in as an item";
    EXPECT_EQ(form.CmbToami1->currentText(), QStringLiteral("title"));
    QTest::keyClicks(form.EdtToami2, QStringLiteral("12"));
    EXPECT_EQ(form.EdtToami2->text(), QStringLiteral("12"));
}
