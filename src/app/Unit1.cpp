// The main window's start-up, capture and close.
#include "app/Unit1.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLockFile>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <algorithm>
#include <ctime>

#include "app/HomeLock.h"
#include "app/ImportCommands.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/FileWrite.h"
#include "base/StringList.h"
#include "download/CastingNetPage.h"
#include "download/DownloadListFile.h"
#include "history/MemoryNotes.h"
#include "platform/Clipboard.h"
#include "platform/ComboItems.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/LampMeter.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "settings/TripMenu.h"
#include "settings/Unit3.h"
#include "text/FileRoutines.h"
#include "view/PostViewer.h"
#include "view/ResultView.h"
#include "view/WarningNotes.h"

TForm1* Form1 = nullptr;

namespace {

namespace p = tavorin::platform;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr const char* kTempName = "TEMP";
constexpr const char* kSearchHistory = "Search.TXT";
constexpr const char* kToami1History = "Toami1.TXT";
constexpr const char* kToami2History = "Toami2.TXT";

// A history that could not be read at start is left as it is on disk at
// close: writing the empty box over it would lose the user's words.
constexpr const char* kKeepHistoryFile = "tavorinKeepHistoryFile";

QString CaptureName(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".TXT");
}

}  // namespace

TForm1::TForm1(std::string appDir, QWidget* parent)
    : TForm1(appDir, tavorin::app::LockHome(appDir).lock, parent)
{
}

TForm1::TForm1(std::string appDir, std::unique_ptr<QLockFile> homeLock, QWidget* parent)
    : QMainWindow(parent), AppDir(std::move(appDir)), HomeLockFile(std::move(homeLock))
{
    if (!AppDir.empty() && AppDir.back() != '/') AppDir += '/';
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(
        U("Tavorin　～２ちゃんのWinnyハッシュスレからハッシュを検索するTavorin～ ver4.00"));
    resize(930, 570);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    BuildControls();
    BuildMenu();
    WireEvents();
    Meter = std::make_unique<p::LampMeter>(std::to_array(MCnt));
    FormCreate();
}

TForm1::~TForm1()
{
    // The children go after this body; no handler may run on a half-gone window.
    Updating = true;
    for (StringGrid* grid : {Grd, Grd2}) {
        grid->OnClick = nullptr;
        grid->OnDblClick = nullptr;
        grid->OnMouseDown = nullptr;
    }
    for (QObject* child : findChildren<QObject*>()) {
        disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
    if (Form1 == this) Form1 = nullptr;
}

std::string TForm1::TempDir() const { return AppDir + kTempName + "/"; }

void TForm1::BuildSubsystems()
{
    namespace d = tavorin::download;
    namespace v = tavorin::view;
    DownloadList = std::make_unique<d::DownloadListFile>(*iniUnit3);
    Posts = std::make_unique<v::PostViewer>(v::PostViewerWidgets{MemoRes1, MemoRes2, PnlBottom},
                                            *iniUnit3, TempDir(), Updating);
    Results = std::make_unique<v::ResultView>(
        v::ResultViewWidgets{PageControl1, TabSheet1Main, PageControl2, TabNy, TabShare, Grd, Grd2,
                             EdtView, CmbKensaku, CmbTrip, BtnGo, BtnClear, PnlMeter, lblToamiMsg,
                             std::to_array(View), ViewNote, MenuSortNote},
        *iniUnit3, *Meter, *DownloadList, *Posts, TempDir(), Updating);
    // The warnings come first in the 注意 column.
    Warnings = std::make_unique<v::WarningNotes>(*iniUnit3, TempDir());
    Results->AddNoteSource(Warnings.get());
    CastingNet = std::make_unique<d::CastingNetPage>(
        d::CastingNetWidgets{CmbToami1, EdtToami15, EdtToami2, EdtToami3, EdtToami4, EdtToami5,
                             EdtToami6, CmbToamiTrip, ChkDownTXTDelToami, BtnToamiMake,
                             BtnToamiDownAdd, MemoToami, lblToamiMsg},
        this, *DownloadList);
    Trips = std::make_unique<tavorin::settings::TripMenu>(std::to_array(MenuTrip), MenuTripAdd,
                                                          *iniUnit3, this);
    Imports = std::make_unique<tavorin::app::ImportCommands>(*this);
    Memory = std::make_unique<tavorin::history::MemoryNotes>(
        *iniUnit3, AppDir, [this] { Results->RefreshNotes(); }, this);
    Results->AddNoteSource(Memory.get());
    DownloadList->onAppended = [this](const tavorin::StringList& lines) {
        Memory->RecordAppends(lines, std::time(nullptr));
    };
}

void TForm1::FormCreate()
{
    // 1, 2: AppDir came with the constructor (main resolves it).
    Updating = false;

    // 3: a failure shows later, when a capture cannot be written.
    tavorin::CreateDirectories(AppDir + kTempName);

    // 4: without settings the window still has to work, so it goes on with
    // the defaults and says why.
    try {
        iniUnit3 = std::make_unique<TiniUnit3>(AppDir);
    } catch (const std::exception& e) {
        iniUnit3 = std::make_unique<TiniUnit3>(AppDir, TiniUnit3::DefaultsOnly{});
        p::Dialogs().Message(
            this,
            QString::fromUtf8(e.what()) + U("\n設定を読み込めないため、既定の設定で始めます。"),
            p::MsgIcon::Error);
    }

    BuildSubsystems();

    // 5
    p::Guarded(this, [this] { RefreshTripMenu(); });
    // 6
    ResultList.clear();

    // 7: the pane's height as stored, unchecked.
    PnlBottom->resize(PnlBottom->width(), iniUnit3->ResHeight);
    Splitter1->setSizes(
        {std::max(1, Splitter1->height() - iniUnit3->ResHeight), std::max(0, iniUnit3->ResHeight)});

    // 8, 9
    Results->SetHeaders();

    // 10
    p::Guarded(this, [this] { ClearResultView(); });
    // The 注意 column is there from the start when a feature that fills it is on.
    p::Guarded(this, [this] {
        SyncWarnOnlyItem();
        Results->RefreshNotes();
    });
    MenuHistory->setVisible(iniUnit3->HashMemory == 1);
    ViewLiveFilter->setChecked(iniUnit3->LiveFilter == 1);

    // 11: whatever cannot be deleted stays, in silence; directories stay.
    tavorin::StringList leftOver;
    tavorin::ListFilesRecursive(AppDir + kTempName, leftOver);
    for (const std::string& file : leftOver) tavorin::DeleteFileNoThrow(file);
    if (HomeLockFile) tavorin::app::RemoveWriteLeftovers(AppDir);

    // 12
    if (iniUnit3->WindowState == 1) setWindowState(windowState() | Qt::WindowMaximized);

    // 13
    const std::pair<QComboBox*, const char*> histories[3] = {
        {CmbKensaku, kSearchHistory}, {CmbToami1, kToami1History}, {CmbToamiTrip, kToami2History}};
    for (const auto& [box, file] : histories) {
        const std::string path = AppDir + file;
        if (!tavorin::FileExists(path)) continue;
        try {
            p::ReplaceItems(box, tavorin::LoadStringList(path));
        } catch (const std::exception& e) {
            box->setProperty(kKeepHistoryFile, true);
            p::Dialogs().Message(
                this,
                QString::fromUtf8(e.what()) +
                    U("\n履歴なしで始めます。このファイルは終了時にも書き換えません。"),
                p::MsgIcon::Error);
        }
    }

    // 14
    const std::string& list = iniUnit3->DFileName;
    if (list.empty() || !tavorin::FileExists(p::NativePathFromCp932(list))) {
        p::Dialogs().Message(this,
                             U("WinnyのDownload.txtの指定をして下さい\r\n"
                               "\r\n"
                               "-以前からのバージョンをお使い方へ-\r\n"
                               "このTavorinVer4はVer3以前と互換性がないので注意して下さい。\r\n"
                               "詳しくはメニューの[ヘルプ]→[使い方]を見て下さい。"),
                             p::MsgIcon::Information);
        p::Guarded(this, [this] { OptionClick(nullptr); });
    }
}

std::string TForm1::WriteCapture(const std::string& clipboardCp932, int& lineCount)
{
    lineCount = 0;
    const std::string text = clipboardCp932.substr(0, clipboardCp932.find('\0'));
    if (text.empty()) return std::string();

    // A second capture within one second must not replace the first, whose
    // result lines still name it: take the next second that is free.
    QDateTime time = QDateTime::currentDateTime();
    std::string name = CaptureName(time).toStdString();
    while (tavorin::FileExists(TempDir() + name)) {
        time = time.addSecs(1);
        name = CaptureName(time).toStdString();
    }

    const tavorin::StringList lines = tavorin::SplitStringList(text);
    tavorin::WriteFileAtomic(TempDir() + name, tavorin::JoinCrLf(lines));
    lineCount = static_cast<int>(lines.size());
    return name;
}

void TForm1::BtnGoClick(QObject*)
{
    int lineCount = 0;
    const std::string text = p::ClipboardTextCp932();
    // Taken, even should the capture fail: the clipboard watch's next look
    // must not take this text again.
    if (Imports) Imports->Took(text);
    const std::string name = WriteCapture(text, lineCount);
    ShowResults(name, lineCount);
}

void TForm1::FormCloseQuery(bool& CanClose)
{
    // ResultList goes only once the close is final (closeEvent), so a close
    // query that is not followed by a close leaves the window usable.
    CanClose = true;
}

void TForm1::FormClose()
{
    Updating = true;

    // Each history on its own: one that cannot be written is reported and
    // the others and the settings are still saved.
    const std::pair<QComboBox*, const char*> histories[3] = {
        {CmbKensaku, kSearchHistory}, {CmbToami1, kToami1History}, {CmbToamiTrip, kToami2History}};
    for (const auto& [box, file] : histories) {
        if (box->property(kKeepHistoryFile).toBool()) continue;
        const std::string path = AppDir + file;
        p::Guarded(this, [&] { tavorin::SaveStringList(path, p::ItemsOf(box)); });
    }

    // A hidden pane keeps its height, which is what is stored.
    iniUnit3->ResHeight = PnlBottom->height();
    const Qt::WindowStates state = windowState();
    iniUnit3->WindowState = (state & Qt::WindowMaximized) && !(state & Qt::WindowMinimized) ? 1 : 0;
    iniUnit3->Save();
}

void TForm1::Exit2Click(QObject*) { close(); }

void TForm1::StepMeter(int& count, int& lamp, bool reset, int step)
{
    if (reset) {
        Meter->StartPaced(step);
    } else {
        Meter->SetPace(step);
        Meter->Step();
    }
    count = Meter->Count();
    lamp = Meter->Lamp();
}
