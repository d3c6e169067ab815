// The small menu commands: version dialog, user guide, download list, export.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

#include "app/MainWindow.h"
#include "app/VersionDialog.h"
#include "base/FileSystem.h"
#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "support/WindowDriver.h"

namespace tavorin::testing {

namespace {

using platform::MsgIcon;

// The three hashes differ from each other, so the hash at the end of an exported line tells which
// row it came from.
const QString kHash1 = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString kHash2 = QStringLiteral("11111111111111111111111111111111");
const QString kHash3 = QStringLiteral("22222222222222222222222222222222");

// Remembers the initial path of every save dialog, which the plain script
// does not record.
class RecordingDialogs : public platform::ScriptedDialogs {
public:
    // Grows by one for every save dialog, a cancelled one too, since the path is noted before the
    // script answers.
    QStringList initialPaths;
    std::optional<QString> SaveFile(QWidget* parent, const QString& title,
                                    const QString& initialPath, const QString& filter,
                                    const QString& defaultSuffix) override
    {
        initialPaths << initialPath;
        // Sitting in the override, these two checks run for every export of every test here. They
        // are EXPECT because ASSERT does not compile in a function that returns a value.
        EXPECT_EQ(filter, QStringLiteral("*.TXT (*.TXT);;*.* (*)"));
        EXPECT_EQ(defaultSuffix, QStringLiteral("txt"));
        return ScriptedDialogs::SaveFile(parent, title, initialPath, filter, defaultSuffix);
    }
};

class AuxCommands : public WindowTest {
protected:
    void SetUp() override
    {
        f.home.PrepareDownloadList();
        f.Start();
        // Installed after f.Start(), so nothing the start itself says lands in dialogs and each
        // test begins with an empty message list.
        platform::SetDialogs(&dialogs);
    }
    // Hands the platform back to the fixture's script while dialogs still exists. The inherited f
    // outlives dialogs, so a window closing later would otherwise speak through a destroyed
    // object.
    void TearDown() override { platform::SetDialogs(&f.dialogs.script); }

    // Exports through the menu into a file of the home; its bytes.
    std::string Export(const std::string& name = "out.txt")
    {
        // The answer must be queued before the trigger, which opens the dialog and has written the
        // file by the time it returns; the bytes are read straight after.
        dialogs.files.push_back(platform::QStringFromNativePath(f.home.Path(name)));
        form.trigger("actExport");
        return ReadBytes(f.home.Path(name));
    }
    // Compares whole messages: a text that is only part of a message does not count.
    bool Said(const QString& text) const { return dialogs.Messages().contains(text); }

    RecordingDialogs dialogs;
};

TEST_F(AuxCommands, ExportOfAClearedGridIsOneLineOfThreeSpaces)
{
    // A cleared grid still holds one data row of empty cells. Its four fields, name, trip, size
    // and hash, are joined by single spaces, which leaves three spaces and the line end.
    EXPECT_EQ(Export(), "   \r\n");
    EXPECT_TRUE(Said(QStringLiteral(u"保存しました。")));
}

TEST_F(AuxCommands, ExportWritesEveryShownRowWithCommasInTheSize)
{
    f.Search(QStringLiteral(u"1 名前：名無しさん 投稿日：2006/03/05 ID:abc\n"
                            u"作品.第01話.avi 1,234,567 AbCdEfGhIj ") +
             kHash1 + QStringLiteral("\nb.avi 5 ") + kHash2 +
             QStringLiteral("\nc.avi 7 ZyXwVuTsRq ") + kHash3 + QStringLiteral("\n"));
    // RowCount includes the heading row 0, so three hits make 4.
    ASSERT_EQ(form.winnyGrid()->RowCount(), 4);
    // The clipboard has the size before the trip, the export has it after. A row without a trip
    // keeps the space on both sides of the empty field, hence the two spaces after b.avi.
    const std::string expected = platform::Cp932FromUtf8("作品.第01話.avi AbCdEfGhIj 1,234,567 ") +
                                 kHash1.toStdString() + "\r\nb.avi  5 " + kHash2.toStdString() +
                                 "\r\nc.avi ZyXwVuTsRq 7 " + kHash3.toStdString() + "\r\n";
    EXPECT_EQ(Export(), expected);

    // Filtered out rows are left out.
    form.filter(QStringLiteral("-b.avi"));
    ASSERT_EQ(form.winnyGrid()->RowCount(), 3);
    // A second file name, so that these bytes cannot be left over from the export above.
    EXPECT_EQ(Export("filtered.txt"),
              platform::Cp932FromUtf8("作品.第01話.avi AbCdEfGhIj 1,234,567 ") +
                  kHash1.toStdString() + "\r\nc.avi ZyXwVuTsRq 7 " + kHash3.toStdString() + "\r\n");
}

TEST_F(AuxCommands, ExportKeepsTheSortedOrder)
{
    // Sorting by trip must turn the two rows round: b.avi comes first in the text and also has the
    // smaller size and the smaller hash.
    f.Search(QStringLiteral("b.avi 5 ZzzzzzzzzZ ") + kHash1 +
             QStringLiteral("\na.avi 6 AaaaaaaaaA ") + kHash2 + QStringLiteral("\n"));
    form.sortAction(3)->trigger();  // by trip
    // Column 3 is the trip and row 1 the first data row. Without a sorted grid the export below
    // would prove nothing, so this one is an ASSERT.
    ASSERT_EQ(form.winnyGrid()->Cell(3, 1), "AaaaaaaaaA");
    EXPECT_EQ(Export(), "a.avi AaaaaaaaaA 6 " + kHash2.toStdString() + "\r\nb.avi ZzzzzzzzzZ 5 " +
                            kHash1.toStdString() + "\r\n");
}

TEST_F(AuxCommands, ExportRemembersTheNameAndCancelWritesNothing)
{
    Export("first.txt");
    dialogs.files.push_back(std::nullopt);
    // Drops the "saved" message of the first export; the last check is about the cancelled one
    // alone.
    dialogs.calls.clear();
    form.trigger("actExport");
    ASSERT_EQ(dialogs.initialPaths.size(), 2);
    // The first dialog starts from a bare default name, the second from the full path chosen in
    // the first.
    EXPECT_EQ(dialogs.initialPaths[0], QStringLiteral("Tavorin.txt"));
    EXPECT_EQ(dialogs.initialPaths[1], platform::QStringFromNativePath(f.home.Path("first.txt")));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(AuxCommands, ExportThatCannotBeWrittenSaysSoInsteadOfSaved)
{
    // The directories missing/dir do not exist in the home, so the file cannot be created.
    Export("missing/dir/out.txt");
    EXPECT_FALSE(Said(QStringLiteral(u"保存しました。")));
    bool error = false;
    // Looks for the error icon rather than a wording; one such call among all of them is enough.
    for (const auto& call : dialogs.calls) error |= call.icon == MsgIcon::Error;
    EXPECT_TRUE(error);
}

// Values copied out while the dialog is open, for checking after it has gone.
struct VersionLook {
    QString title;
    QString memo;
    int blocks = 0;
    bool closedByEsc = false;
};

VersionLook ShowVersion(RecordingDialogs& dialogs, WindowDriver& form)
{
    VersionLook look;
    // The action may hold look by reference because it runs inside the trigger below, before this
    // function returns.
    dialogs.modalActions.push_back([&look](QDialog& d) {
        // The cast is unchecked: the dialog that takes this action has to be the VersionDialog.
        auto& dialog = static_cast<app::VersionDialog&>(d);
        look.title = dialog.windowTitle();
        look.memo = dialog.versionMemo->toPlainText();
        look.blocks = dialog.versionMemo->blockCount();
        // Sent to the memo, not to the dialog, as when the user types with the focus in the text.
        // sendEvent returns after delivery, so visibility can be read on the next line.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog.versionMemo, &esc);
        look.closedByEsc = !dialog.isVisible();
    });
    form.trigger("actVersion");
    return look;
}

TEST_F(AuxCommands, VersionDialogShowsThePictureOrVerTxt)
{
    VersionLook look = ShowVersion(dialogs, form);
    EXPECT_EQ(look.title, QStringLiteral(u"Tavorin　バージョン"));
    EXPECT_TRUE(look.memo.contains(QStringLiteral("Ver 4.0.0")));
    EXPECT_TRUE(look.memo.contains(QStringLiteral(u"互換性がありません")));
    EXPECT_EQ(look.blocks, 9);
    EXPECT_TRUE(look.memo.endsWith(QLatin1Char('\n')));  // the ninth line is empty
    EXPECT_TRUE(look.closedByEsc);

    // Three kinds of line end in one file: CR LF, a lone CR and a lone LF. Each ends a line, and
    // the last one opens no empty fourth line.
    WriteBytes(f.home.Path("Ver.TXT"), platform::Cp932FromUtf8("一行目\r\n二行目\rthree\n"));
    look = ShowVersion(dialogs, form);
    EXPECT_EQ(look.memo, QStringLiteral(u"一行目\n二行目\nthree"));

    // An empty Ver.TXT still replaces the built-in text: the memo is empty and the picture does
    // not return.
    WriteBytes(f.home.Path("Ver.TXT"), "");
    look = ShowVersion(dialogs, form);
    EXPECT_EQ(look.memo, QString());
}

TEST_F(AuxCommands, HelpOpensReadmeOrSaysItIsMissing)
{
    form.trigger("actGuide");
    EXPECT_TRUE(Said(QStringLiteral(u"Readme.TXTが見つかりません")));
    EXPECT_TRUE(dialogs.opened.empty());

    WriteBytes(f.home.Path("Readme.TXT"), "guide\r\n");
    dialogs.calls.clear();
    form.trigger("actGuide");
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0], platform::QStringFromNativePath(f.home.Path("Readme.TXT")));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(AuxCommands, DownloadListIsHandedToTheDesktopWithoutAMessage)
{
    form.trigger("actOpenDownloadList");
    // Changed between two triggers to show that the path is taken from the settings each time.
    // This file does not exist, yet it is handed over without a message.
    form.settings->downloadListPath = platform::Cp932FromUtf8("/nowhere/ダウンロード.txt");
    form.trigger("actOpenDownloadList");
    ASSERT_EQ(dialogs.opened.size(), 2u);
    EXPECT_EQ(dialogs.opened[0], platform::QStringFromNativePath(f.home.Path("download.txt")));
    EXPECT_EQ(dialogs.opened[1], QStringLiteral(u"/nowhere/ダウンロード.txt"));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

}  // namespace
}  // namespace tavorin::testing
