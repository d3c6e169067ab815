#pragma once
// The ways into the window besides 検索: thread files chosen in the open
// dialog or dropped on the window, and the clipboard watch. Each file
// becomes a capture exactly as copied text does; the watch presses 検索 for
// a newly copied thread when the window becomes active.
#include <QObject>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QDropEvent;
class QTimer;
class QWidget;
namespace tavorin::settings {
class Settings;
}

namespace tavorin::app {

// Whether some line of the CP932 text carries a hash, as the scan reads one.
bool HoldsHashLine(const std::string& cp932);

// One file's capture as the scan left it: its bare name (empty until it is
// written) and the lines it put in the window's result list.
struct ScannedCapture {
    std::string name;
    std::size_t begin = 0, end = 0;
};

// What the imports need of the window, and nothing more of it.
struct ImportDependencies {
    // The parent of the dialogs; it takes the drops, and its activations
    // start the watch's look.
    QWidget* window = nullptr;
    // クリップボードを監視 (checkable): its tick follows the setting.
    QAction* watchItem = nullptr;
    // Read for ClipboardWatch and written when the item is toggled.
    settings::Settings* settings = nullptr;
    // Whether a search or a rebuild is under way (drops are refused then and
    // the watch waits).
    std::function<bool()> busy;
    // 検索 on the clipboard's text, for a newly copied thread.
    std::function<void()> search;
    // One text (CP932) as its own capture, scanned as 検索 scans it but
    // without rebuilding the grids; the capture is filled in as far as it
    // got when this throws.
    std::function<void(const std::string& cp932, ScannedCapture& capture)> scanText;
    // After the last file: the grids rebuilt once for all of them, and the
    // captures that found lines recorded as 検索's are.
    std::function<void(const std::vector<ScannedCapture>& captures)> showScans;
    // A line in the window's status bar.
    std::function<void(const QString& text)> tell;
};

class ImportCommands : public QObject {
public:
    // Watches the window's drops and activations; the menu's tick follows
    // the setting at once (and the watch starts, taking its first look).
    explicit ImportCommands(ImportDependencies dependencies);

    // The open dialog for several files; each chosen one goes in.
    void OpenFiles();
    // Each file (native paths, in order) as a capture, then one message
    // listing the files that could not be read and what was passed over.
    void Import(const QStringList& paths);

    // The menu item was ticked or unticked.
    void WatchToggled(bool on);
    // The setting may have changed (the settings dialog): the tick and the
    // watch follow it.
    void FollowSetting();
    // 検索 took this clipboard text (CP932): the watch does not take it again.
    void Took(std::string cp932) { lastSeen_ = std::move(cp932); }
    // Whether the look of the last activation is still to come.
    bool LookPending() const { return lookPending_; }

    // Whether a rebuild or an import is under way, when drops are refused.
    bool Busy() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartWatch(bool on);
    void LookAtClipboard();
    // The activation's look waits for the click that may have caused it.
    void LookSoon();
    void DeferredLook();
    void Dropped(const QDropEvent& event);

    // Sees every press and release of the program while the watch is on.
    class ButtonWatch : public QObject {
    public:
        explicit ButtonWatch(ImportCommands& owner) : owner_(owner) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        ImportCommands& owner_;
    };

    ImportDependencies deps_;
    QWidget& window_;
    ButtonWatch buttons_;
    bool watching_ = false;
    bool importing_ = false;
    // The clipboard's text at the last look (CP932); a text seen once is not
    // taken again.
    std::string lastSeen_;
    // An activation's look comes a moment later and never while a mouse
    // button is down, so the click that activated the window (on 検索, say)
    // is handled first.
    QTimer* lookTimer_ = nullptr;
    bool lookPending_ = false;
    bool buttonDown_ = false;
    QString lastDir_;
};

}  // namespace tavorin::app
