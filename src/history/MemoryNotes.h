#pragma once
// The window's side of the hash memory: owns the home's HashMemory while the
// switch HashMemory is on, records the scans and this program's appends to
// download.txt, and fills the 注意 column with what it remembers of each row.
//
// With the switch off nothing here touches the disk: the database is opened
// (and made) only at the first use while the switch is on. A failure shows
// one message and the window goes on without the memory until the switch is
// turned off and on again.
#include <QObject>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/StringList.h"
#include "memory/HashMemory.h"
#include "view/NoteSource.h"

class QWidget;
class TiniUnit3;

namespace tavorin::history {

class MemoryNotes : public view::NoteSource {
public:
    // dir is the home's directory (native, ending with "/"); refresh fills the
    // 注意 column anew (called once a recording is written); parent is the
    // window the messages belong to.
    MemoryNotes(const TiniUnit3& settings, std::string dir, std::function<void()> refresh,
                QWidget* parent);
    ~MemoryNotes() override;

    // On while the switch is on and the memory has not failed in this run.
    bool Enabled() const override;
    void Annotate(const platform::StringGrid& grid, std::vector<view::RowNote>& notes) override;

    // A scan is about to be recorded: the rebuild before the recording
    // leaves the memory's notes out (they come once it is written) rather
    // than read every row's hash from the file while the window waits.
    void ScanComing() { scanComing_ = true; }
    // Records the new result lines of one scan of the capture name. The
    // writing runs on a worker thread with its own connection; the 注意
    // column is refreshed when it is done.
    void RecordScan(const std::string& captureName, StringList lines);
    // Records lines that were appended to download.txt at the given time.
    void RecordAppends(const StringList& downloadLines, std::time_t when);
    // Waits until the recording under way is written (and its refresh or
    // message delivered).
    void Finish();

    // After the settings changed: the memory is closed when the switch went
    // off, and a failed memory may be tried again.
    void SwitchChanged();
    // The memory, opened at the first use; null while off or after a
    // failure (which has then been shown).
    HashMemory* Memory();

    // The database's figures without creating it: nothing when there is no
    // file (or it cannot be read; error then holds why).
    std::optional<MemoryStats> Stats(std::string* error = nullptr);
    // Empties the memory; false when that failed (the message is shown).
    bool Clear();
    // The line of the settings dialog's 拡張 page: size and number of hashes,
    // or that there is none yet. Makes no database.
    QString StatusText();
    // "履歴を消去…": asks first (through the dialog service), then clears.
    void AskAndClear(QWidget* parent);

    const std::string& Dir() const { return dir_; }

private:
    bool SwitchOn() const;
    void Fail(const std::string& utf8Message);
    void Deliver();
    void StartJob(std::function<void(HashMemory&)> job);

    const TiniUnit3& settings_;
    std::string dir_;
    std::function<void()> refresh_;
    QWidget* parent_;
    std::unique_ptr<HashMemory> memory_;
    bool failed_ = false;
    bool scanComing_ = false;
    // The worker's own connection, used only by the one worker at a time.
    std::unique_ptr<HashMemory> writer_;
    std::thread worker_;
    std::string workerError_;  // set by the worker, read after the join
    QObject context_;          // queued deliveries die with this object
};

}  // namespace tavorin::history
