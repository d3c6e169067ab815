// The hash memory behind the window: opened at the first use, written on a
// worker thread, read for the 注意 column.
#include "history/MemoryNotes.h"

#include <QLocale>
#include <QMetaObject>
#include <QString>
#include <algorithm>
#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "memory/Encoding.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "text/HashLine.h"
#include "text/ResultColumns.h"
#include "text/ResultFields.h"
#include "view/RowBlocks.h"

namespace tavorin::history {

namespace p = tavorin::platform;

MemoryNotes::MemoryNotes(const settings::Settings& settings, std::string dir,
                         std::function<void()> refresh, QWidget* parent)
    : settings_(settings), dir_(std::move(dir)), refresh_(std::move(refresh)), parent_(parent)
{
}

MemoryNotes::~MemoryNotes() { StopWorker(); }

void MemoryNotes::StopWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!worker_.joinable()) return;
        // The window closes: what is being written is written, nothing is
        // shown, and no notes are worked out for it any more.
        stop_ = true;
        std::erase_if(jobs_, [](const Queued& q) { return q.labels; });
    }
    wake_.notify_all();
    worker_.join();
}

class MemoryNotes::MergePause {
public:
    explicit MergePause(MemoryNotes& notes) : notes_(notes)
    {
        std::lock_guard<std::mutex> lock(notes_.mutex_);
        ++notes_.mergePauses_;
    }
    ~MergePause()
    {
        {
            std::lock_guard<std::mutex> lock(notes_.mutex_);
            --notes_.mergePauses_;
        }
        notes_.wake_.notify_one();
    }
    MergePause(const MergePause&) = delete;
    MergePause& operator=(const MergePause&) = delete;

private:
    MemoryNotes& notes_;
};

void MemoryNotes::WorkerLoop()
{
    enum class Work { Job, Checkpoint, MergeStep };
    for (;;) {
        Queued queued;
        Work work = Work::Job;
        std::vector<std::shared_ptr<const NoteBatch>> trash;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The background work of the recordings: the log copied into
            // the file, and the recent tier merged once it is due.
            auto background = [this] {
                return (mergeDue_ || checkpointDue_) && mergePauses_ == 0 && writer_;
            };
            wake_.wait(lock,
                       [&] { return stop_ || !jobs_.empty() || !trash_.empty() || background(); });
            trash.swap(trash_);
            if (jobs_.empty()) {
                if (stop_) return;  // the trash goes with this frame
                // One step at a time, and only with nothing queued: a job
                // asked for meanwhile waits for one step at most.
                if (!background()) continue;
                work = mergeDue_ ? Work::MergeStep : Work::Checkpoint;
                checkpointDue_ = false;  // a merge step copies the log too
            } else {
                queued = std::move(jobs_.front());
                jobs_.pop_front();
            }
            running_ = true;
        }
        trash.clear();
        Delivery delivery;
        bool due = false;
        try {
            if (work == Work::Checkpoint) {
                writer_->Checkpoint();
            } else if (work == Work::MergeStep) {
                due = writer_->MergeStep();
            } else {
                const bool opened = !writer_;
                if (opened) writer_ = memory::HashMemory::Open(dir_, WorkerOptions());
                delivery = queued.job(*writer_);
                // A recording may fill the recent tier; one left from an
                // earlier run is found when the connection opens.
                due = (opened || !queued.labels) && writer_->MergeDue();
            }
        } catch (const std::exception& e) {
            writer_.reset();
            delivery = [this, message = std::string(e.what())] {
                Fail(message);
                if (refresh_) refresh_();  // the column goes with the memory
            };
        }
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (work == Work::MergeStep || due) mergeDue_ = due && writer_;
            if (work == Work::Job && !queued.labels && writer_) checkpointDue_ = true;
            if (delivery) delivered_.push_back(std::move(delivery));
            running_ = false;
            post = !stop_ && (work == Work::Job || delivery);
        }
        idle_.notify_all();
        if (post)
            QMetaObject::invokeMethod(
                &context_, [this] { Deliver(); }, Qt::QueuedConnection);
    }
}

memory::HashMemory::Options MemoryNotes::WorkerOptions() const
{
    memory::HashMemory::Options options;
    options.mergeStart = mergeStart_;
    return options;
}

void MemoryNotes::Enqueue(Job job, bool labels)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
        jobs_.push_back({std::move(job), labels});
    }
    wake_.notify_one();
}

void MemoryNotes::WaitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

bool MemoryNotes::SwitchOn() const { return settings_.hashMemory; }

bool MemoryNotes::Enabled() const { return SwitchOn() && !failed_; }

void MemoryNotes::Fail(const std::string& utf8Message)
{
    // The worker's connection is dropped too, so it must have finished; what
    // was still asked of it is given up.
    MergePause pause(*this);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        mergeDue_ = false;
        checkpointDue_ = false;
        // Recordings asked for before go too: the window goes on without
        // the memory, as if they had come after.
        jobs_.clear();
        idle_.wait(lock, [this] { return !running_; });
        delivered_.clear();
        wanted_.clear();
        labelsQueued_ = false;
    }
    failed_ = true;
    batches_.clear();
    memory_.reset();
    writer_.reset();
    p::Dialogs().Message(
        parent_,
        QString::fromUtf8(utf8Message) + QStringLiteral("\nハッシュ履歴を使わずに続けます。"),
        p::MsgIcon::Error);
}

memory::HashMemory* MemoryNotes::Memory()
{
    if (!Enabled()) return nullptr;
    if (!memory_) {
        try {
            memory_ = memory::HashMemory::Open(dir_);
        } catch (const std::exception& e) {
            Fail(e.what());
            return nullptr;
        }
        const std::string moved = memory_->MovedAsideMessage();
        if (!moved.empty())
            p::Dialogs().Message(parent_, QString::fromUtf8(moved), p::MsgIcon::Warning);
    }
    return memory_.get();
}

namespace {

// A row's note depends on its file name, hash and capture only: the key of
// the notes worked out, made from the cells without copying them. Two
// independent 64-bit digests: rows that differ never meet in practice.
MemoryNotes::NoteKey KeyOf(std::string_view file, std::string_view hash, std::string_view capture)
{
    MemoryNotes::NoteKey key;
    for (std::string_view part : {file, hash, capture}) {
        key.a ^= std::hash<std::string_view>()(part) + 0x9e3779b97f4a7c15ull + (key.a << 6) +
                 (key.a >> 2);
        key.b = (key.b ^ memory::NameSignature(part)) * 0x100000001b3ull + part.size();
    }
    return key;
}

}  // namespace

void MemoryNotes::Annotate(const p::StringGrid& grid, std::vector<view::RowNote>& notes)
{
    if (scanComing_) return;
    if (!Memory()) return;
    const bool current = notesGeneration_ == generation_;
    // Newest first.
    std::vector<const std::vector<Placed>*> placed;
    for (auto b = batches_.rbegin(); b != batches_.rend(); ++b)
        if (auto it = (*b)->placed.find(&grid); it != (*b)->placed.end())
            placed.push_back(&it->second);
    const std::size_t rows =
        std::min(notes.size(), static_cast<std::size_t>(std::max(grid.RowCount() - 1, 0)));
    // Rows in blocks side by side; what the worker is to be asked for keeps
    // the rows' order.
    std::mutex blocksMutex;
    std::vector<std::pair<std::size_t, std::vector<Wanted>>> blocks;
    view::InBlocks(rows, [&](std::size_t from, std::size_t to) {
        std::vector<Wanted> block;
        for (std::size_t i = from; i < to; ++i) {
            const int r = static_cast<int>(i) + 1;
            const std::string_view hash = grid.Cell(text::kHashCol, r);
            if (hash.empty()) continue;  // nothing to remember it by
            const NoteKey key =
                KeyOf(grid.Cell(text::kFileCol, r), hash, grid.Cell(text::kCaptureCol, r));
            const view::RowNote* note = nullptr;
            for (const std::vector<Placed>* in : placed)
                if (i < in->size() && (*in)[i].key == key) {
                    note = &(*in)[i].note;
                    break;
                }
            for (auto b = batches_.rbegin(); !note && b != batches_.rend(); ++b)
                if (auto it = (*b)->byKey.find(key); it != (*b)->byKey.end()) note = &it->second;
            if (note && (!note->text.empty() || !note->tip.empty())) notes[i] = *note;
            // Notes of an older recording stand until the new ones come.
            if (note && current) continue;
            // The row as a result line with the fields the labels read:
            // file, hash and capture.
            block.push_back({text::ResultLine({.file = grid.Cell(text::kFileCol, r),
                                               .hash = hash,
                                               .capture = grid.Cell(text::kCaptureCol, r),
                                               .kind = text::HashKind(hash)}),
                             &grid, r});
        }
        std::lock_guard<std::mutex> lock(blocksMutex);
        blocks.emplace_back(from, std::move(block));
    });
    std::sort(blocks.begin(), blocks.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    bool queue = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (wantedGeneration_ != generation_) {
            wanted_.clear();
            wantedGeneration_ = generation_;
        }
        // What this grid shows now is all that is wanted of it.
        std::erase_if(wanted_, [&](const Wanted& w) { return w.grid == &grid; });
        for (auto& [from, block] : blocks)
            for (Wanted& w : block) wanted_.push_back(std::move(w));
        queue = !labelsQueued_ && !wanted_.empty();
        if (queue) labelsQueued_ = true;
    }
    if (queue) Enqueue([this](memory::HashMemory& memory) { return LabelJob(memory); }, true);
}

MemoryNotes::Delivery MemoryNotes::LabelJob(memory::HashMemory& memory)
{
    std::vector<Wanted> wanted;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted.swap(wanted_);
        generation = wantedGeneration_;
        labelsQueued_ = false;
    }
    if (wanted.empty()) return {};
    std::vector<std::string_view> lines;
    lines.reserve(wanted.size());
    for (const Wanted& w : wanted) lines.emplace_back(w.line);
    std::vector<memory::MemoryLabel> labels = memory.Labels(lines);
    auto batch = std::make_shared<NoteBatch>();
    batch->byKey.reserve(wanted.size());
    text::ResultFields f;
    for (std::size_t i = 0; i < wanted.size() && i < labels.size(); ++i) {
        f.Split(wanted[i].line);
        const NoteKey key = KeyOf(f.file(), f.hash(), f.capture());
        view::RowNote note{std::move(labels[i].text), std::move(labels[i].hover)};
        std::vector<Placed>& placed = batch->placed[wanted[i].grid];
        const auto row = static_cast<std::size_t>(wanted[i].row - 1);
        if (placed.size() <= row) placed.resize(row + 1);
        placed[row] = {key, note};
        batch->byKey.insert_or_assign(key, std::move(note));
    }
    // What the window shows is the window's; the worker only made it.
    return
        [this, generation, batch = std::shared_ptr<const NoteBatch>(std::move(batch))]() mutable {
            // Worked out before a recording that is written now: the refresh
            // of that recording has asked for them again.
            if (generation != generation_ || !Enabled()) {
                Discard({std::move(batch)});
                return;
            }
            std::size_t held = batch->byKey.size();
            for (const auto& b : batches_) held += b->byKey.size();
            if (notesGeneration_ != generation || held > kMaxNotes) {
                DropNotes();
                notesGeneration_ = generation;
            }
            batches_.push_back(std::move(batch));
            if (refresh_) refresh_();
        };
}

void MemoryNotes::DropNotes()
{
    std::vector<std::shared_ptr<const NoteBatch>> old;
    old.swap(batches_);
    Discard(std::move(old));
}

void MemoryNotes::Discard(std::vector<std::shared_ptr<const NoteBatch>> batches)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!worker_.joinable() || stop_) return;  // freed here, at once
        for (auto& b : batches) trash_.push_back(std::move(b));
    }
    wake_.notify_one();
}

void MemoryNotes::Deliver()
{
    std::vector<Delivery> delivered;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delivered.swap(delivered_);
    }
    for (Delivery& d : delivered) {
        d();
        if (failed_) break;  // one message; the rest was given up
    }
}

void MemoryNotes::Finish()
{
    MergePause pause(*this);
    // A delivery may ask for more (a recording's refresh asks for notes).
    for (;;) {
        WaitIdle();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (delivered_.empty()) return;
        }
        Deliver();
    }
}

void MemoryNotes::StartWrite(std::function<void(memory::HashMemory&)> write)
{
    // The main connection first: it makes the file or moves a damaged one
    // aside, and says so, before the worker opens its own.
    if (!Memory()) {
        if (refresh_) refresh_();  // the column goes with the memory
        return;
    }
    Enqueue(
        [this, write = std::move(write)](memory::HashMemory& memory) -> Delivery {
            write(memory);
            return [this] {
                ++generation_;
                if (Enabled() && refresh_) refresh_();
            };
        },
        false);
}

void MemoryNotes::RecordScan(const std::string& captureName, base::StringList lines)
{
    const bool deferred = scanComing_;
    scanComing_ = false;
    if (!Enabled()) return;
    if (lines.empty()) {
        if (deferred && refresh_) refresh_();
        return;
    }
    StartWrite([name = captureName, lines = std::move(lines)](memory::HashMemory& memory) {
        memory.RecordScan(name, lines);
    });
}

void MemoryNotes::RecordAppends(const base::StringList& downloadLines, std::time_t when)
{
    if (!Enabled() || downloadLines.empty()) return;
    StartWrite([downloadLines, when](memory::HashMemory& memory) {
        memory.RecordAppends(downloadLines, when);
    });
}

void MemoryNotes::SwitchChanged()
{
    MergePause pause(*this);
    Finish();
    if (!SwitchOn()) {
        memory_.reset();
        writer_.reset();
        batches_.clear();
    }
    failed_ = false;
}

std::optional<memory::MemoryStats> MemoryNotes::Stats(std::string* error)
{
    MergePause pause(*this);
    Finish();
    try {
        if (memory_) {
            // The log of the recordings is copied first, as the worker would
            // next, so that the size shown stays put while the worker waits.
            memory_->Checkpoint();
            return memory_->Stats();
        }
        if (!base::FileExists(dir_ + memory::HashMemory::kFileName)) return std::nullopt;
        memory::HashMemory::Options options;
        options.create = false;
        return memory::HashMemory::Open(dir_, options)->Stats();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

bool MemoryNotes::Clear()
{
    MergePause pause(*this);
    Finish();
    try {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            mergeDue_ = false;
            checkpointDue_ = false;
        }
        writer_.reset();
        ++generation_;
        batches_.clear();
        if (memory_) {
            memory_->Clear();
        } else if (base::FileExists(dir_ + memory::HashMemory::kFileName)) {
            memory::HashMemory::Options options;
            options.create = false;
            memory::HashMemory::Open(dir_, options)->Clear();
        }
    } catch (const std::exception& e) {
        p::Dialogs().Message(parent_, QString::fromUtf8(e.what()), p::MsgIcon::Error);
        return false;
    }
    if (refresh_) refresh_();
    return true;
}

QString MemoryNotes::StatusText()
{
    std::string error;
    const std::optional<memory::MemoryStats> stats = Stats(&error);
    if (!error.empty()) return QStringLiteral("履歴を読めません: ") + QString::fromUtf8(error);
    if (!stats) return QStringLiteral("履歴はまだありません");
    const QLocale c = QLocale::c();
    const double mb = static_cast<double>(stats->bytes) / (1024.0 * 1024.0);
    return QStringLiteral("%1件のハッシュ、%2 MB")
        .arg(c.toString(static_cast<qlonglong>(stats->hashes)), c.toString(mb, 'f', 1));
}

void MemoryNotes::AskAndClear(QWidget* parent)
{
    if (!base::FileExists(dir_ + memory::HashMemory::kFileName)) return;
    if (p::Dialogs().Ask(parent, QStringLiteral("ハッシュ履歴をすべて消去しますか？"), false) !=
        p::Answer::Yes)
        return;
    QWidget* const owner = parent_;
    parent_ = parent;  // a failure is said over the asking dialog
    Clear();
    parent_ = owner;
}

}  // namespace tavorin::history
