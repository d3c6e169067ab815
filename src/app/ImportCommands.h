#pragma once
// The ways into the window besides 検索: thread files chosen in the open
// dialog or dropped on the window, and the clipboard watch. Each file
// becomes a capture exactly as copied text does; the watch presses 検索 for
// a newly copied thread when the window becomes active.
#include <QObject>
#include <QStringList>
#include <string>

class QDropEvent;
class TForm1;

namespace tavorin::app {

// Whether some line of the CP932 text carries a hash, as the scan reads one.
bool HoldsHashLine(const std::string& cp932);

class ImportCommands : public QObject {
public:
    // Watches the form's drops and activations; the menu's tick follows the
    // setting at once (and the watch starts, taking its first look).
    explicit ImportCommands(TForm1& form);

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

    // Whether a rebuild or an import is under way, when drops are refused.
    bool Busy() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartWatch(bool on);
    void LookAtClipboard();
    void Dropped(const QDropEvent& event);

    TForm1& form_;
    bool watching_ = false;
    bool importing_ = false;
    // The clipboard's text at the last look (CP932); a text seen once is not
    // taken again.
    std::string lastSeen_;
    QString lastDir_;
};

}  // namespace tavorin::app
