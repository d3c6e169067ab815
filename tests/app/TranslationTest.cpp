// Qt's own texts (file dialogs, the panes' context menu) in Japanese.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <memory>

#include "platform/Translations.h"
#include "support/WindowDriver.h"

namespace tavorin::testing {
namespace {

using Translation = WindowTest;

TEST_F(Translation, StandardDialogsAndMenusSpeakJapanese)
{
    // As the window program does at its start.
    ASSERT_TRUE(platform::InstallQtTranslation());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral(u"開く"));
    Start();
    const std::unique_ptr<QMenu> menu(form.postPane()->createStandardContextMenu());
    QStringList texts;
    for (const QAction* item : menu->actions()) {
        if (!item->isSeparator()) texts << item->text();
    }
    EXPECT_FALSE(texts.filter(QStringLiteral(u"コピー")).isEmpty())
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("Copy")).isEmpty()) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("Select All")).isEmpty());
}

}  // namespace
}  // namespace tavorin::testing
