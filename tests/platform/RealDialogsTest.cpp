#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "platform/Dialogs.h"

namespace tavorin::platform {
namespace {

// Runs `act` on the message box once its own event loop runs; retries for a
// while rather than leave a box open that nobody would close.
void WhenBoxShows(std::function<void(QMessageBox&)> act, int triesLeft = 200)
{
    QTimer::singleShot(triesLeft == 200 ? 0 : 10, [act, triesLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr) {
            act(*box);
        } else if (triesLeft > 0) {
            WhenBoxShows(act, triesLeft - 1);
        } else {
            ADD_FAILURE() << "no message box appeared";
        }
    });
}

TEST(RealDialogs, QuestionBoxesAnswerAsOnWindows)
{
    const struct {
        bool withCancel;
        std::function<void(QMessageBox&)> act;
        Answer answer;
    } cases[] = {
        {false, [](QMessageBox& b) { b.button(QMessageBox::Yes)->click(); }, Answer::Yes},
        {false, [](QMessageBox& b) { b.close(); }, Answer::No},  // the close box
        {true, [](QMessageBox& b) { b.close(); }, Answer::Cancel},
        {true, [](QMessageBox& b) { b.button(QMessageBox::No)->click(); }, Answer::No},
        {true, [](QMessageBox& b) { b.button(QMessageBox::Cancel)->click(); }, Answer::Cancel},
    };
    for (const auto& c : cases) {
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenBoxShows([&](QMessageBox& b) {
            title = b.windowTitle();
            icon = b.icon();
            c.act(b);
        });
        EXPECT_EQ(Dialogs().Ask(nullptr, QStringLiteral("<b>削除しますか？</b>"), c.withCancel),
                  c.answer);
        EXPECT_EQ(title, QStringLiteral("Tavorin"));
        EXPECT_EQ(icon, QMessageBox::Question);
    }
}

TEST(RealDialogs, MessageBoxShowsTheTextAsPlainTextWithItsIcon)
{
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenBoxShows([&](QMessageBox& b) {
        text = b.text();
        format = b.textFormat();
        icon = b.icon();
        b.button(QMessageBox::Ok)->click();
    });
    Dialogs().Message(nullptr, QStringLiteral("<a>.TXT を開けません"), MsgIcon::Error);
    EXPECT_EQ(text, QStringLiteral("<a>.TXT を開けません"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(icon, QMessageBox::Critical);
}

// Qt's own file dialog cut its size column to "61.…KiB": each file dialog
// opens with room for the longest size and its name beside it.
TEST(RealDialogs, FileDialogsShowWholeSizes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::function<void()> opens[] = {
        [&] { Dialogs().OpenFile(nullptr, QStringLiteral("a"), dir.path(), QStringLiteral("*")); },
        [&] {
            Dialogs().SaveFile(nullptr, QStringLiteral("a"), dir.path(), QStringLiteral("*"),
                               QStringLiteral("txt"));
        },
        [&] { Dialogs().OpenFiles(nullptr, QStringLiteral("a"), dir.path(), QStringLiteral("*")); },
    };
    for (const auto& open : opens) {
        int sizeColumn = 0;
        int needed = 0;
        int width = 0;
        std::function<void(int)> look = [&](int triesLeft) {
            QTimer::singleShot(10, [&, triesLeft] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr) {
                    if (triesLeft > 0) look(triesLeft - 1);
                    return;
                }
                if (auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                    sizeColumn = tree->header()->sectionSize(1);
                    needed = tree->fontMetrics().horizontalAdvance(QStringLiteral("1,023.99 KiB"));
                }
                width = dialog->width();
                dialog->reject();
            });
        };
        look(200);
        open();
        EXPECT_GT(needed, 0) << "no list of files in the dialog";
        EXPECT_GE(sizeColumn, needed + 12);
        EXPECT_GE(width, 800);
    }
}

}  // namespace
}  // namespace tavorin::platform
