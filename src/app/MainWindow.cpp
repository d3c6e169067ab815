// The main window's start-up, capture and close.
#include "app/MainWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLockFile>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <cstddef>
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
#include "platform/ShareSplitter.h"
#include "platform/StringGrid.h"
#include "platform/Utf8.h"
#include "settings/Settings.h"
#include "settings/TripMenu.h"
#include "text/FileRoutines.h"
#include "view/PostViewer.h"
#include "view/ResultView.h"
#include "view/WarningNotes.h"
namespace tavorin::app {

namespace {

namespace p = tavorin::platform;

using platform::U;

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

MainWindow::MainWindow(std::string appDir, QWidget* parent)
    : MainWindow(appDir, tavorin::app::LockHome(appDir).lock, parent)
{
}

MainWindow::MainWindow(std::string appDir, std::unique_ptr<QLockFile> homeLock, QWidget* parent)
    : QMainWindow(parent), appDir(std::move(appDir)), homeLock(std::move(homeLock))
{
    if (!appDir.empty() && appDir.back() != '/') appDir += '/';
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(
        U("Tavorin　～２ちゃんのWinnyハッシュスレからハッシュを検索するTavorin～ ver4.00"));
    resize(930, 570);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    buildControls();
    buildMenu();
    wireEvents();
    meter = std::make_unique<p::LampMeter>(std::to_array(meterLamps));
    startUp();
}

MainWindow::~MainWindow()
{
    // The children go after this body; no handler may run on a half-gone window.
    updating = true;
    for (StringGrid* grid : {winnyGrid, shareGrid}) {
        grid->OnClick = nullptr;
        grid->OnDblClick = nullptr;
        grid->OnMouseDown = nullptr;
    }
    for (QObject* child : findChildren<QObject*>()) {
        disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
}

std::string MainWindow::tempDir() const { return appDir + kTempName + "/"; }

void MainWindow::buildSubsystems()
{
    namespace d = tavorin::download;
    namespace v = tavorin::view;
    downloadList = std::make_unique<d::DownloadListFile>(*settings);
    postViewer = std::make_unique<v::PostViewer>(
        v::PostViewerWidgets{postPane, answerPane, postPanel}, *settings, tempDir(), updating);
    resultView = std::make_unique<v::ResultView>(
        v::ResultViewWidgets{mainTabs, resultsPage, gridTabs, winnyPage, sharePage, winnyGrid,
                             shareGrid, rowSummary, keywordBox, tripBox, searchButton, clearButton,
                             meterPanel, netMessage, std::to_array(actColumns), actNoteColumn,
                             actSortNote},
        *settings, *meter, *downloadList, *postViewer, tempDir(), updating);
    // The warnings come first in the 注意 column.
    warningNotes = std::make_unique<v::WarningNotes>(*settings, tempDir());
    resultView->AddNoteSource(warningNotes.get());
    castingNet = std::make_unique<d::CastingNetPage>(
        d::CastingNetWidgets{netTitleBox, netPrefixBox, netFirstEdit, netLastEdit, netSuffixBox,
                             netMinSizeEdit, netMaxSizeEdit, netTripBox, netDeleteWhenDone,
                             netMakeButton, netAddButton, netMemo, netMessage},
        this, *downloadList);
    tripMenu = std::make_unique<tavorin::settings::TripMenu>(std::to_array(actTrips), actTripAdd,
                                                             *settings, this);
    imports = std::make_unique<tavorin::app::ImportCommands>(tavorin::app::ImportDependencies{
        this, actClipboardWatch, settings.get(),
        // A search or a rebuild holds 検索 disabled until it ends.
        [this] { return !searchButton->isEnabled(); },
        [this] { searchClipboard(actClipboardWatch); },
        [this](const std::string& cp932, tavorin::app::ScannedCapture& capture) {
            scanImportedText(cp932, capture);
        },
        [this](const std::vector<tavorin::app::ScannedCapture>& captures) {
            showImportedScans(captures);
        },
        [this](const QString& text) { tell(text); }});
    // A header click on the Winny grid ticks its column in the ソート menu
    // (the hash item is never ticked, as when it is chosen there).
    resultView->onSorted = [this](const StringGrid& grid, int column) {
        if (&grid != winnyGrid) return;
        if (column == tavorin::text::kNoteCol)
            actSortNote->setChecked(true);
        else if (column >= 0 && column < tavorin::text::kSetColumns)
            actSort[column]->setChecked(true);
    };
    memoryNotes = std::make_unique<tavorin::history::MemoryNotes>(
        *settings, appDir, [this] { resultView->RefreshNotes(); }, this);
    resultView->AddNoteSource(memoryNotes.get());
    downloadList->onAppended = [this](const tavorin::base::StringList& lines) {
        memoryNotes->RecordAppends(lines, std::time(nullptr));
    };
}

void MainWindow::startUp()
{
    // 1, 2: AppDir came with the constructor (main resolves it).
    updating = false;

    // 3: a failure shows later, when a capture cannot be written.
    tavorin::base::CreateDirectories(appDir + kTempName);

    // 4: without settings the window still has to work, so it goes on with
    // the defaults and says why.
    try {
        settings = std::make_unique<settings::Settings>(appDir);
    } catch (const std::exception& e) {
        settings = std::make_unique<settings::Settings>(appDir, settings::Settings::DefaultsOnly{});
        p::Dialogs().Message(
            this,
            QString::fromUtf8(e.what()) + U("\n設定を読み込めないため、既定の設定で始めます。"),
            p::MsgIcon::Error);
    }

    buildSubsystems();

    // 5
    p::Guarded(this, [this] { refreshTripMenu(); });
    // 6
    resultLines.clear();

    // 7: the pane's height as stored, unchecked.
    postPanel->resize(postPanel->width(), settings->postPaneHeight);
    resultSplitter->setSizes({std::max(1, resultSplitter->height() - settings->postPaneHeight),
                              std::max(0, settings->postPaneHeight)});
    // Where the window was left, when it keeps its place.
    p::Guarded(this, [this] { restorePlace(); });

    // 8, 9
    resultView->SetHeaders();

    // 10
    p::Guarded(this, [this] { clearResultView(); });
    // The 注意 column is there from the start when a feature that fills it is on.
    p::Guarded(this, [this] {
        syncWarnOnlyItem();
        resultView->RefreshNotes();
    });
    actHistory->setVisible(settings->hashMemory);
    // Its key (Ctrl+H) works only while the item is there.
    actHistory->setEnabled(settings->hashMemory);
    actLiveFilter->setChecked(settings->liveFilter);
    actRegexFilter->setChecked(settings->regexFilter);

    // 11: whatever cannot be deleted stays, in silence; directories stay.
    tavorin::base::StringList leftOver;
    tavorin::text::ListFilesRecursive(appDir + kTempName, leftOver);
    for (const std::string& file : leftOver) tavorin::base::DeleteFileNoThrow(file);
    if (homeLock) tavorin::app::RemoveWriteLeftovers(appDir);

    // 12
    if (settings->windowState) setWindowState(windowState() | Qt::WindowMaximized);

    // 13
    const std::pair<QComboBox*, const char*> histories[3] = {
        {keywordBox, kSearchHistory}, {netTitleBox, kToami1History}, {netTripBox, kToami2History}};
    for (const auto& [box, file] : histories) {
        const std::string path = appDir + file;
        if (!tavorin::base::FileExists(path)) continue;
        try {
            p::ReplaceItems(box, tavorin::base::LoadStringList(path));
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
    const std::string& list = settings->downloadListPath;
    if (list.empty() || !tavorin::base::FileExists(p::NativePathFromCp932(list))) {
        p::Dialogs().Message(this,
                             U("WinnyのDownload.txtの指定をして下さい\r\n"
                               "\r\n"
                               "-以前からのバージョンをお使い方へ-\r\n"
                               "このTavorinVer4はVer3以前と互換性がないので注意して下さい。\r\n"
                               "詳しくはメニューの[ヘルプ]→[使い方]を見て下さい。"),
                             p::MsgIcon::Information);
        p::Guarded(this, [this] { showSettings(nullptr); });
    }
}

std::string MainWindow::writeCapture(const std::string& clipboardCp932, int& lineCount)
{
    lineCount = 0;
    const std::string text = clipboardCp932.substr(0, clipboardCp932.find('\0'));
    if (text.empty()) return std::string();

    // A second capture within one second must not replace the first, whose
    // result lines still name it: take the next second that is free.
    QDateTime time = QDateTime::currentDateTime();
    std::string name = CaptureName(time).toStdString();
    while (tavorin::base::FileExists(tempDir() + name)) {
        time = time.addSecs(1);
        name = CaptureName(time).toStdString();
    }

    const tavorin::base::StringList lines = tavorin::base::SplitStringList(text);
    tavorin::base::WriteFileAtomic(tempDir() + name, tavorin::base::JoinCrLf(lines));
    lineCount = static_cast<int>(lines.size());
    return name;
}

void MainWindow::searchClipboard(QObject* Sender)
{
    int lineCount = 0;
    const std::string text = p::ClipboardTextCp932();
    // Taken, even should the capture fail: the clipboard watch's next look
    // must not take this text again.
    if (imports) imports->Took(text);
    const std::size_t before = resultLines.size();
    const std::string name = writeCapture(text, lineCount);
    showResults(name, lineCount);
    const std::size_t found = resultLines.size() - before;
    // An empty clipboard leaves the captions as they were, as it always did.
    if (found == 0 && lineCount == 0) {
        tell(U("クリップボードにテキストがありません"));
    } else if (found == 0) {
        tell(U("ハッシュ行がありません"));
    } else if (Sender == actClipboardWatch) {
        tell(U("クリップボードから%1件を取り込みました").arg(found));
    } else {
        tell(U("%1件を読み込みました").arg(found));
    }
}

void MainWindow::tell(const QString& text) { statusBar()->showMessage(text); }

void MainWindow::queryClose(bool& CanClose)
{
    // ResultList goes only once the close is final (closeEvent), so a close
    // query that is not followed by a close leaves the window usable.
    CanClose = true;
}

void MainWindow::finishClose()
{
    updating = true;

    // Each history on its own: one that cannot be written is reported and
    // the others and the settings are still saved.
    const std::pair<QComboBox*, const char*> histories[3] = {
        {keywordBox, kSearchHistory}, {netTitleBox, kToami1History}, {netTripBox, kToami2History}};
    for (const auto& [box, file] : histories) {
        if (box->property(kKeepHistoryFile).toBool()) continue;
        const std::string path = appDir + file;
        p::Guarded(this, [&] { tavorin::base::SaveStringList(path, p::ItemsOf(box)); });
    }

    // A hidden pane keeps its height, which is what is stored.
    settings->postPaneHeight = postPanel->height();
    const Qt::WindowStates state = windowState();
    settings->windowState = (state & Qt::WindowMaximized) && !(state & Qt::WindowMinimized);
    recordPlace();
    settings->save();
}

void MainWindow::quit(QObject*) { close(); }

void MainWindow::stepMeter(int& count, int& lamp, bool reset, int step)
{
    if (reset) {
        meter->StartPaced(step);
    } else {
        meter->SetPace(step);
        meter->Step();
    }
    count = meter->Count();
    lamp = meter->Lamp();
}

}  // namespace tavorin::app
