// Thread files by the open dialog and by drag and drop, and the clipboard
// watch: flows that cross the window, the import core and the result view.
#include "app/ImportCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

#include "app/MainWindow.h"
#include "base/FileSystem.h"
#include "history/MemoryNotes.h"
#include "import/ThreadImport.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Utf8.h"
#include "text/HashLine.h"
#include "view/ResultView.h"
namespace tavorin::app {

namespace {

namespace p = tavorin::platform;

using platform::U;

// How long an activation's look waits for the press of the click that may
// have caused it: the window system sends the two close together, in either
// order.
constexpr int kActivationGraceMs = 100;

// A message box of hundreds of lines helps nobody: the first ones and a count.
constexpr qsizetype kMostProblemLines = 30;

QString ProblemList(const QStringList& lines)
{
    QStringList shown = lines.mid(0, kMostProblemLines);
    if (lines.size() > kMostProblemLines)
        shown.append(U("ほか %1 件").arg(lines.size() - kMostProblemLines));
    return shown.join(QStringLiteral("\r\n"));
}

// The local files of a drop, in the order given; other addresses are named.
QStringList LocalFiles(const QMimeData& data, QStringList& notLocal)
{
    QStringList files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
        else
            notLocal.append(url.toDisplayString());
    }
    return files;
}

}  // namespace

bool HoldsHashLine(const std::string& cp932)
{
    std::string scratch;
    std::size_t start = 0;
    while (start < cp932.size()) {
        std::size_t end = cp932.find_first_of("\r\n", start);
        if (end == std::string::npos) end = cp932.size();
        const std::string_view line(cp932.data() + start, end - start);
        if (text::MayHoldHash(line)) {
            std::string_view token;
            if (text::FindHashToken(text::ConvertFullWidthSpaces(line, scratch), token) != '0')
                return true;
        }
        start = end + 1;
    }
    return false;
}

ImportCommands::ImportCommands(ImportDependencies dependencies)
    : deps_(std::move(dependencies)), window_(*deps_.window), buttons_(*this)
{
    window_.setAcceptDrops(true);
    window_.installEventFilter(this);
    // The boxes that take dropped text would write a dropped file's address
    // into themselves; a file dropped on them goes in as on the window.
    for (QWidget* child : window_.findChildren<QWidget*>())
        if (child->acceptDrops()) child->installEventFilter(this);
    lookTimer_ = new QTimer(this);
    lookTimer_->setSingleShot(true);
    connect(lookTimer_, &QTimer::timeout, this,
            [this] { p::Guarded(&window_, [this] { DeferredLook(); }); });
    FollowSetting();
}

bool ImportCommands::Busy() const { return importing_ || deps_.busy(); }

void ImportCommands::OpenFiles()
{
    const QString start = lastDir_.isEmpty() ? QDir::homePath() : lastDir_;
    const QStringList files = p::Dialogs().OpenFiles(
        &window_, U("スレッドファイルを開く"), start,
        U("スレッドファイル (*.txt *.TXT *.dat *.DAT *.html *.htm *.HTML *.HTM);;"
          "すべてのファイル (*)"));
    if (files.isEmpty()) return;
    Import(files);
}

void ImportCommands::Import(const QStringList& paths)
{
    if (paths.isEmpty()) return;
    const QScopedValueRollback<bool> busy(importing_, true);
    lastDir_ = QFileInfo(paths.front()).absolutePath();

    QStringList failed;
    QStringList passedOver;
    QStringList withoutHashes;  // the names of the files that found no hash line
    std::size_t found = 0;
    bool scanned = false;
    std::vector<ScannedCapture> scans;
    for (const QString& path : paths) {
        const QString shown = QDir::toNativeSeparators(path);
        import::ImportResult imported;
        try {
            imported = import::ImportThreadFile(QFile::encodeName(path).toStdString(),
                                                shown.toUtf8().toStdString());
        } catch (const std::exception& e) {
            failed.append(QString::fromUtf8(e.what()));
            continue;
        }
        for (const std::string& warning : imported.warnings)
            passedOver.append(QString::fromUtf8(warning));
        // Its own capture, named by the clock as a copied text's is: the
        // file's own name never becomes a path in TEMP. A failure here (a full
        // disk) leaves the earlier captures and results as they are.
        // Scanned as 検索 scans it (a capture without hits is deleted); the
        // grids are rebuilt once for the whole drop, not once per file.
        // Each scan is recorded in the hash memory as 検索's is, with the
        // lines it put in the list (also those found before a read error).
        ScannedCapture capture;
        bool scannedThis = false;
        try {
            deps_.scanText(imported.text, capture);
            scanned = scannedThis = true;
        } catch (const std::exception& e) {
            failed.append(shown + U(": ") + QString::fromUtf8(e.what()));
        }
        if (!capture.name.empty() && capture.end > capture.begin) {
            found += capture.end - capture.begin;
            scans.push_back(std::move(capture));
        } else if (scannedThis) {
            withoutHashes.append(QFileInfo(path).fileName());
        }
    }
    if (scanned) {
        try {
            deps_.showScans(scans);
            if (found == 0)
                deps_.tell(U("ハッシュ行がありません"));
            else if (withoutHashes.isEmpty())
                deps_.tell(U("%1件を読み込みました").arg(found));
            else
                deps_.tell(U("%1件を読み込みました（ハッシュ行がありません: %2）")
                               .arg(found)
                               .arg(withoutHashes.join(U("、"))));
        } catch (const std::exception& e) {
            failed.append(QString::fromUtf8(e.what()));
        }
    }

    if (failed.isEmpty() && passedOver.isEmpty()) return;
    QStringList parts;
    if (!failed.isEmpty())
        parts.append(U("次のファイルは取り込めませんでした。\r\n") + ProblemList(failed));
    if (!passedOver.isEmpty())
        parts.append(U("次の箇所は読み飛ばして取り込みました。\r\n") + ProblemList(passedOver));
    if (failed.size() < paths.size()) parts.append(U("ほかのファイルは取り込みました。"));
    p::Dialogs().Message(&window_, parts.join(QStringLiteral("\r\n\r\n")),
                         failed.isEmpty() ? p::MsgIcon::Warning : p::MsgIcon::Error);
}

void ImportCommands::WatchToggled(bool on)
{
    deps_.settings->clipboardWatch = on;
    StartWatch(on);
}

void ImportCommands::FollowSetting()
{
    const bool on = deps_.settings->clipboardWatch;
    deps_.watchItem->setChecked(on);
    StartWatch(on);
}

void ImportCommands::StartWatch(bool on)
{
    if (on == watching_) return;
    watching_ = on;
    // The presses and releases of the whole program tell whether a click
    // is under way when an activation's look is due.
    if (on) {
        qApp->installEventFilter(&buttons_);
    } else {
        qApp->removeEventFilter(&buttons_);
        lookTimer_->stop();
        lookPending_ = false;
    }
    // The first look: what the clipboard holds when the watch starts was
    // copied before and is not taken.
    lastSeen_ = on ? p::ClipboardTextCp932() : std::string();
}

void ImportCommands::LookAtClipboard()
{
    // Never behind a dialog's back, nor in the middle of a rebuild: the
    // clipboard stays unseen until the window is active again.
    if (!watching_ || Busy() || QApplication::activeModalWidget() != nullptr) return;
    std::string text = p::ClipboardTextCp932();
    if (text == lastSeen_) return;
    lastSeen_ = std::move(text);
    if (!HoldsHashLine(lastSeen_)) return;
    deps_.search();
}

void ImportCommands::LookSoon()
{
    if (!watching_) return;
    lookPending_ = true;
    lookTimer_->start(kActivationGraceMs);
}

void ImportCommands::DeferredLook()
{
    // The release looks once its click has been handled.
    if (!lookPending_ || buttonDown_) return;
    lookPending_ = false;
    LookAtClipboard();
}

void ImportCommands::Dropped(const QDropEvent& event)
{
    QStringList notLocal;
    const QStringList files = LocalFiles(*event.mimeData(), notLocal);
    // The work runs once the drop has returned: the dragging program waits
    // for the answer, and a message box must not hold it.
    QTimer::singleShot(0, this, [this, files, notLocal] {
        p::Guarded(&window_, [&] {
            if (Busy()) {
                p::Dialogs().Message(&window_,
                                     U("検索中のため、ファイルを受け付けられません。\r\n"
                                       "検索が終わってから、もう一度ドロップしてください。"),
                                     p::MsgIcon::Warning);
                return;
            }
            if (!notLocal.isEmpty()) {
                p::Dialogs().Message(
                    &window_,
                    U("このコンピューターのファイルではないため、取り込めません。\r\n") +
                        ProblemList(notLocal),
                    p::MsgIcon::Warning);
            }
            Import(files);
        });
    });
}

bool ImportCommands::ButtonWatch::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            owner_.buttonDown_ = true;
            break;
        case QEvent::MouseButtonRelease:
            owner_.buttonDown_ = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
            // After the release's own handling: its click (on 検索, say) runs there.
            if (owner_.lookPending_ && !owner_.buttonDown_) owner_.lookTimer_->start(0);
            break;
        default:
            break;
    }
    return false;
}

bool ImportCommands::eventFilter(QObject* watched, QEvent* event)
{
    // The window takes any addresses (and says why it cannot use one that is
    // not a local file); a text box only local files, so that dragged text
    // still goes into it.
    auto ours = [&](const QMimeData* data) {
        if (data == nullptr || !data->hasUrls()) return false;
        if (watched == &window_) return true;
        const QList<QUrl> urls = data->urls();
        return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
    };
    switch (event->type()) {
        case QEvent::WindowDeactivate:
            // A dialog or another program took over: the look waits for the
            // next activation.
            if (watched != &window_) return false;
            buttonDown_ = false;
            lookPending_ = false;
            lookTimer_->stop();
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!ours(drag->mimeData())) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!ours(drop->mimeData())) return false;
            drop->acceptProposedAction();
            Dropped(*drop);
            return true;
        }
        case QEvent::WindowActivate:
            if (watched != &window_) return false;
            LookSoon();
            return false;
        default:
            return false;
    }
}

void MainWindow::buildImportItems()
{
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    separator->setObjectName(QStringLiteral("importSeparator"));
    actOpenThread = new QAction(QString::fromUtf8("スレッドファイルを開く…"), this);
    actOpenThread->setObjectName(QStringLiteral("actOpenThread"));
    actClipboardWatch = new QAction(QString::fromUtf8("クリップボードを監視"), this);
    actClipboardWatch->setObjectName(QStringLiteral("actClipboardWatch"));
    actClipboardWatch->setCheckable(true);
    menuFile->insertActions(fileSeparator, {separator, actOpenThread, actClipboardWatch});
}

void MainWindow::scanImportedText(const std::string& cp932, tavorin::app::ScannedCapture& capture)
{
    capture.begin = resultLines.size();
    // The lines found before a read error count too.
    const auto end = qScopeGuard([&] { capture.end = resultLines.size(); });
    int lineCount = 0;
    capture.name = writeCapture(cp932, lineCount);
    if (!scanCapture(capture.name, lineCount))
        tavorin::base::DeleteFileNoThrow(tempDir() + capture.name);
}

void MainWindow::showImportedScans(const std::vector<tavorin::app::ScannedCapture>& captures)
{
    // The recordings follow the rebuild, however it ends; its notes come
    // once they are written.
    if (!captures.empty()) memoryNotes->ScanComing();
    const auto record = qScopeGuard([&] {
        for (const tavorin::app::ScannedCapture& capture : captures) {
            const auto first = resultLines.begin();
            memoryNotes->RecordScan(
                capture.name,
                tavorin::base::StringList(first + static_cast<std::ptrdiff_t>(capture.begin),
                                          first + static_cast<std::ptrdiff_t>(capture.end)));
        }
    });
    resultView->Show(resultLines, std::string(), 0);
    // An empty list is not rebuilt: the captions still say 0件.
    if (resultLines.empty()) resultView->ShowCounts();
}

void MainWindow::openThreadFiles(QObject*) { imports->OpenFiles(); }

void MainWindow::toggleClipboardWatch(QObject*)
{
    imports->WatchToggled(actClipboardWatch->isChecked());
}

void MainWindow::importThreadFiles(const QStringList& paths) { imports->Import(paths); }

}  // namespace tavorin::app
