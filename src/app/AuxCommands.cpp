// The small commands of the menus: the version dialog, the user guide,
// opening the download list, and exporting the Winny grid.
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <memory>

#include "app/MainWindow.h"
#include "app/VersionDialog.h"
#include "base/FileSystem.h"
#include "base/FileWrite.h"
#include "base/StringList.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "view/ResultView.h"

using tavorin::platform::Dialogs;
using tavorin::platform::MsgIcon;
namespace tavorin::app {

void MainWindow::showVersion(QObject*)
{
    // Released on every way out, also when Ver.TXT cannot be read.
    auto dialog = std::make_unique<VersionDialog>(this);
    const std::string verPath = appDir + "Ver.TXT";
    if (tavorin::base::FileExists(verPath)) {
        QStringList lines;
        for (const std::string& line : tavorin::base::LoadStringList(verPath)) {
            lines.append(tavorin::platform::FromCp932(line));
        }
        dialog->setMemoLines(lines);
    }
    Dialogs().RunModal(*dialog);
}

void MainWindow::showGuide(QObject*)
{
    // The guide ships beside the executable; AppDir is that directory unless
    // it is not writable, so look there too.
    std::string path = appDir + "Readme.TXT";
    if (!tavorin::base::FileExists(path)) {
        const std::string besideProgram =
            tavorin::platform::NativePathFromQString(QCoreApplication::applicationDirPath()) +
            "/Readme.TXT";
        if (tavorin::base::FileExists(besideProgram)) path = besideProgram;
    }
    if (!tavorin::base::FileExists(path)) {
        // An installed program keeps it with its data: <prefix>/share/tavorin/.
        const std::string installed = tavorin::platform::NativePathFromQString(
            QDir::cleanPath(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/../share/tavorin/Readme.TXT")));
        if (tavorin::base::FileExists(installed)) path = installed;
    }
    if (tavorin::base::FileExists(path)) {
        Dialogs().OpenWithDesktop(tavorin::platform::QStringFromNativePath(path));
    } else {
        Dialogs().Message(this, QStringLiteral(u"Readme.TXTが見つかりません"),
                          MsgIcon::Information);
    }
}

void MainWindow::openDownloadList(QObject*)
{
    // Not tested first: whatever the desktop makes of it, no message of ours.
    const std::string path = tavorin::platform::NativePathFromCp932(settings->downloadListPath);
    Dialogs().OpenWithDesktop(tavorin::platform::QStringFromNativePath(path));
}

void MainWindow::exportList(QObject*)
{
    // The name chosen last, as a save dialog of the window remembers it.
    const QString initial =
        exportFileName.isEmpty() ? QStringLiteral("Tavorin.txt") : exportFileName;
    const std::optional<QString> chosen =
        Dialogs().SaveFile(this, QStringLiteral(u"名前を付けて保存"), initial,
                           QStringLiteral("*.TXT (*.TXT);;*.* (*)"), QStringLiteral("txt"));
    if (!chosen) return;
    exportFileName = *chosen;

    // The rows as the grid shows them now: filtered and in its sort order.
    tavorin::base::StringList lines;
    for (int r = 1; r < winnyGrid->RowCount(); ++r)
        lines.push_back(tavorin::view::ResultView::RowSummary(*winnyGrid, r));
    tavorin::base::WriteFileAtomic(tavorin::platform::NativePathFromQString(*chosen),
                                   tavorin::base::JoinCrLf(lines));
    Dialogs().Message(this, QStringLiteral(u"保存しました。"), MsgIcon::Information);
}

}  // namespace tavorin::app
