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
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/StringList.h"
#include "memory/HashMemory.h"
#include "view/NoteSource.h"

class QWidget;
namespace tavorin::settings {
class Settings;
}

namespace tavorin::history {

class MemoryNotes : public view::NoteSource {
public:
    // dir is the home's directory (native, ending with "/"); refresh fills the
    // 注意 column anew (called once a recording is written); parent is the
    // window the messages belong to.
    MemoryNotes(const settings::Settings& settings, std::string dir, std::function<void()> refresh,
                QWidget* parent);
    ~MemoryNotes() override;

    // On while the switch is on and the memory has not failed in this run.
    bool Enabled() const override;
    // Fills the notes the worker has already worked out for these rows and
    // asks it for the others: the window never waits for the file. Once the
    // worker is done the column is refreshed and the rest fill in.
    void Annotate(const platform::StringGrid& grid, std::vector<view::RowNote>& notes) override;

    // A scan is about to be recorded: the rebuild before the recording
    // leaves the memory's notes out (they come once it is written) rather
    // than have the worker read every row's hash for notes that the
    // recording makes old at once.
    void ScanComing() { scanComing_ = true; }
    // Records the new result lines of one scan of the capture name. The
    // writing runs on the worker thread with its own connection, after what
    // was asked of it before; the 注意 column is refreshed when it is done.
    void RecordScan(const std::string& captureName, base::StringList lines);
    // Records lines that were appended to download.txt at the given time.
    void RecordAppends(const base::StringList& downloadLines, std::time_t when);
    // Waits until everything asked of the worker is done: the recordings
    // written, the notes worked out, their refreshes or messages delivered.
    void Finish();

    // After the settings changed: the memory is closed when the switch went
    // off, and a failed memory may be tried again.
    void SwitchChanged();
    // The memory, opened at the first use; null while off or after a
    // failure (which has then been shown).
    memory::HashMemory* Memory();

    // The database's figures without creating it: nothing when there is no
    // file (or it cannot be read; error then holds why).
    std::optional<memory::MemoryStats> Stats(std::string* error = nullptr);
    // Empties the memory; false when that failed (the message is shown).
    bool Clear();
    // The line of the settings dialog's 拡張 page: size and number of hashes,
    // or that there is none yet. Makes no database.
    QString StatusText();
    // "履歴を消去…": asks first (through the dialog service), then clears.
    void AskAndClear(QWidget* parent);

    const std::string& Dir() const { return dir_; }

    // The worker merges the memory's recent tier into the main one while
    // it has nothing else to do, one step between jobs, once the recent
    // tier holds this many hashes (HashMemory::kMergeStart unless told),
    // and on until it is empty.
    void MergeFrom(std::int64_t recentHashes) { mergeStart_ = recentHashes; }

    // What a row's note is kept by (its file name, hash and capture).
    struct NoteKey {
        std::uint64_t a = 0, b = 0;
        bool operator==(const NoteKey&) const = default;
    };
    struct NoteKeyHash {
        std::size_t operator()(const NoteKey& k) const noexcept { return k.a; }
    };

private:
    // A job runs on the worker with its connection and returns what the
    // window does with its result; the window runs that on its own thread.
    using Delivery = std::function<void()>;
    using Job = std::function<Delivery(memory::HashMemory&)>;

    bool SwitchOn() const;
    void Fail(const std::string& utf8Message);
    void Deliver();
    // Queues a recording; its delivery refreshes the column.
    void StartWrite(std::function<void(memory::HashMemory&)> write);
    void Enqueue(Job job, bool labels);
    void WorkerLoop();
    // Blocks until the worker has nothing queued and nothing running; the
    // caller holds a MergePause, so that merge steps do not keep it waiting.
    void WaitIdle();
    // While one is held the worker starts no merge step: what the window
    // does with the worker's connection then is safe.
    class MergePause;
    void StopWorker();
    memory::HashMemory::Options WorkerOptions() const;
    Delivery LabelJob(memory::HashMemory& memory);
    // Forgets the notes; the worker frees them, which takes a while for a
    // million rows.
    void DropNotes();
    struct NoteBatch;
    void Discard(std::vector<std::shared_ptr<const NoteBatch>> batches);

    const settings::Settings& settings_;
    std::string dir_;
    std::function<void()> refresh_;
    QWidget* parent_;
    std::unique_ptr<memory::HashMemory> memory_;
    bool failed_ = false;
    bool scanComing_ = false;

    // Counts the recordings written: notes of an older count are shown
    // until newer ones are there, and asked for again.
    std::uint64_t generation_ = 0;
    // The notes worked out, by the row's file, hash and capture, and the
    // count of recordings they hold for.
    // Past this many rows the notes start afresh: they serve the two grids.
    static constexpr std::size_t kMaxNotes = 4'000'000;
    // The notes of one label job, made on the worker: by the row's key, and
    // by the grid and row they were asked for (row - 1), so that a refresh
    // of the rows as they were finds them in order.
    struct Placed {
        NoteKey key;
        view::RowNote note;
    };
    struct NoteBatch {
        std::unordered_map<NoteKey, view::RowNote, NoteKeyHash> byKey;
        std::unordered_map<const platform::StringGrid*, std::vector<Placed>> placed;
    };
    // The newest last; all of one count of recordings.
    std::vector<std::shared_ptr<const NoteBatch>> batches_;
    std::uint64_t notesGeneration_ = 0;

    // The worker's own connection, used only on the worker (or while it is
    // idle); its labels cache holds what it recorded.
    std::unique_ptr<memory::HashMemory> writer_;
    std::thread worker_;
    std::mutex mutex_;  // guards what follows
    std::condition_variable wake_;
    std::condition_variable idle_;
    struct Queued {
        Job job;
        bool labels;  // dropped when the window closes
    };
    std::deque<Queued> jobs_;
    bool running_ = false;
    bool stop_ = false;
    // The recent tier is due for merging: steps run while the queue is empty.
    bool mergeDue_ = false;
    bool checkpointDue_ = false;  // a recording's log is still to be copied
    int mergePauses_ = 0;
    std::int64_t mergeStart_ = memory::HashMemory::kMergeStart;
    std::vector<Delivery> delivered_;
    // Notes no longer shown, for the worker to free.
    std::vector<std::shared_ptr<const NoteBatch>> trash_;
    // The rows whose notes are asked for, for the coming label job: each as
    // its result line, with the grid and row it was asked for.
    struct Wanted {
        std::string line;
        const platform::StringGrid* grid;
        int row;
    };
    std::vector<Wanted> wanted_;
    std::uint64_t wantedGeneration_ = 0;
    bool labelsQueued_ = false;
    QObject context_;  // queued deliveries die with this object
};

}  // namespace tavorin::history
