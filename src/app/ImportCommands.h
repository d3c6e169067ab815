#pragma once
// The ways into the window besides 検索: thread files chosen in the open
// dialog or dropped on the window, and the clipboard watch. Each file
// becomes a capture exactly as copied text does; the watch presses 検索 for
// a newly copied thread when the window becomes active.
#include <QObject>
#include <QStringList>
#include <string>
#include <utility>

class QDropEvent;
class QTimer;
class MainWindow;

namespace tavorin::app {

// Whether some line of the CP932 text carries a hash, as the scan reads one.
bool HoldsHashLine(const std::string& cp932);

class ImportCommands : public QObject {
public:
    // Watches the form's drops and activations; the menu's tick follows the
    // setting at once (and the watch starts, taking its first look).
    explicit ImportCommands(MainWindow& form);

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
    bool Watching() const { return watching_; }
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

    MainWindow& form_;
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
