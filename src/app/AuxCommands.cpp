// The small commands of the menus: the version dialog, the user guide,
// opening the download list, and exporting the Winny grid.
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <memory>

#include "app/Unit1.h"
#include "app/Unit5.h"
#include "base/FileSystem.h"
#include "base/FileWrite.h"
#include "base/StringList.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"
#include "settings/Unit3.h"
#include "view/ResultView.h"

using tavorin::platform::Dialogs;
using tavorin::platform::MsgIcon;

void TForm1::N7Click(QObject*)
{
    // Released on every way out, also when Ver.TXT cannot be read.
    auto dialog = std::make_unique<TForm5>(this);
    const std::string verPath = AppDir + "Ver.TXT";
    if (tavorin::FileExists(verPath)) {
        QStringList lines;
        for (const std::string& line : tavorin::LoadStringList(verPath)) {
            lines.append(tavorin::platform::FromCp932(line));
        }
        dialog->SetMemoLines(lines);
    }
    Dialogs().RunModal(*dialog);
}

void TForm1::utorial1Click(QObject*)
{
    // The guide ships beside the executable; AppDir is that directory unless
    // it is not writable, so look there too.
    std::string path = AppDir + "Readme.TXT";
    if (!tavorin::FileExists(path)) {
        const std::string besideProgram =
            tavorin::platform::NativePathFromQString(QCoreApplication::applicationDirPath()) +
            "/Readme.TXT";
        if (tavorin::FileExists(besideProgram)) path = besideProgram;
    }
    if (!tavorin::FileExists(path)) {
        // An installed program keeps it with its data: <prefix>/share/tavorin/.
        const std::string installed = tavorin::platform::NativePathFromQString(
            QDir::cleanPath(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/../share/tavorin/Readme.TXT")));
        if (tavorin::FileExists(installed)) path = installed;
    }
    if (tavorin::FileExists(path)) {
        Dialogs().OpenWithDesktop(tavorin::platform::QStringFromNativePath(path));
    } else {
        Dialogs().Message(this, QStringLiteral(u"Readme.TXTが見つかりません"),
                          MsgIcon::Information);
    }
}

void TForm1::DownLoadTXT1Click(QObject*)
{
    // Not tested first: whatever the desktop makes of it, no message of ours.
    const std::string path = tavorin::platform::NativePathFromCp932(iniUnit3->DFileName);
    Dialogs().OpenWithDesktop(tavorin::platform::QStringFromNativePath(path));
}

void TForm1::FileOutClick(QObject*)
{
    // The name chosen last, as a save dialog of the window remembers it.
    const QString initial =
        ExportFileName.isEmpty() ? QStringLiteral("Tavorin.txt") : ExportFileName;
    const std::optional<QString> chosen =
        Dialogs().SaveFile(this, QStringLiteral(u"名前を付けて保存"), initial,
                           QStringLiteral("*.TXT (*.TXT);;*.* (*)"), QStringLiteral("txt"));
    if (!chosen) return;
    ExportFileName = *chosen;

    // The rows as the grid shows them now: filtered and in its sort order.
    tavorin::StringList lines;
    for (int r = 1; r < Grd->RowCount(); ++r)
        lines.push_back(tavorin::view::ResultView::RowSummary(*Grd, r));
    tavorin::WriteFileAtomic(tavorin::platform::NativePathFromQString(*chosen),
                             tavorin::JoinCrLf(lines));
    Dialogs().Message(this, QStringLiteral(u"保存しました。"), MsgIcon::Information);
}
