/*
 * Drives the real Qt dialogs behind Dialogs() without a user. Such a call blocks in its own event
 * loop, so a timer is set first; it fires inside that loop, finds the active modal widget, reads
 * it and closes it. Only then does the call return and the test compare what was captured. Setting
 * the timer after the call would leave the dialog waiting forever.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QScopeGuard>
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
    // The first look comes as soon as events are processed, and up to 200 more follow at 10 ms
    // intervals, about two seconds in total. act is captured by value because this function has
    // returned long before the timer fires.
    QTimer::singleShot(triesLeft == 200 ? 0 : 10, [act, triesLeft] {
        // Null both when no modal widget is active and when it is of another type, so either case
        // leads to a retry.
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
    // Closing the box without choosing a button depends on withCancel: it means Cancel where that
    // is offered and No otherwise.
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
        // Capturing locals by reference works because Ask returns only after the box is closed,
        // within the same loop round.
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
    // The starting values differ from the expected ones, so the test also fails if the box was
    // never inspected.
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenBoxShows([&](QMessageBox& b) {
        text = b.text();
        format = b.textFormat();
        icon = b.icon();
        b.button(QMessageBox::Ok)->click();
    });
    // With automatic format detection, text such as <a> could be taken for markup and disappear
    // from the message.
    Dialogs().Message(nullptr, QStringLiteral("<a>.TXT を開けません"), MsgIcon::Error);
    EXPECT_EQ(text, QStringLiteral("<a>.TXT を開けません"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(icon, QMessageBox::Critical);
}

// Qt's own file dialog cut its columns to "61.…KiB" and "2027/0…": each file
// dialog opens with room for the longest size, and once the folder is listed
// every column is as wide as its widest text.
TEST(RealDialogs, FileDialogsShowWholeColumns)
{
    // The Japanese names of file types are the long ones ("平文テキストドキュメント").
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // The default locale is shared by the whole process; the guard restores it even when an ASSERT
    // leaves the test early.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("アニメ ハッシュスレ Part12.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'a'));
    file.close();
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
        bool listed = false;
        QStringList cut;
        // Held in a std::function so that it can call itself. It refers to itself and to the
        // locals by reference, so they must live until the last timer has fired, which happens
        // before open() returns.
        std::function<void(int)> look = [&](int triesLeft) {
            QTimer::singleShot(10, [&, triesLeft] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                auto* tree = dialog == nullptr
                                 ? nullptr
                                 : dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
                // Listed at the look before this one: the dialog has had its turn.
                const bool listedBefore = listed;
                listed = tree != nullptr && tree->model()->rowCount(tree->rootIndex()) > 0;
                // Rows must be present at two looks in a row before anything is measured. After
                // 300 retries of 10 ms, about three seconds, it goes on regardless, so the dialog
                // is still closed and the checks fail instead of hanging.
                if (!(listed && listedBefore) && triesLeft > 0) {
                    look(triesLeft - 1);
                    return;
                }
                if (tree != nullptr) {
                    // Column 1 of Qt's file list is the size.
                    sizeColumn = tree->header()->sectionSize(1);
                    needed = tree->fontMetrics().horizontalAdvance(QStringLiteral("1,023.99 KiB"));
                    for (int column = 0; column < 4; ++column) {
                        // QTreeView makes sizeHintForColumn protected, while the base class has it
                        // public. The call through the base is virtual and still measures with the
                        // tree's own version.
                        if (tree->header()->sectionSize(column) <
                            static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column))
                            cut << tree->model()->headerData(column, Qt::Horizontal).toString();
                    }
                }
                if (dialog != nullptr) {
                    width = dialog->width();
                    // Ends the dialog's event loop and lets open() return, so it has to follow the
                    // measurements.
                    dialog->reject();
                }
            });
        };
        look(300);
        open();
        EXPECT_TRUE(listed) << "the folder was never listed";
        EXPECT_GT(needed, 0) << "no list of files in the dialog";
        EXPECT_GE(sizeColumn, needed + 12);
        EXPECT_GE(width, 800);
        EXPECT_TRUE(cut.isEmpty()) << "cut columns: " << cut.join(u',').toStdString();
    }
}

}  // namespace
}  // namespace tavorin::platform
