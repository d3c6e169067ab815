// The hash memory behind the window: opened at the first use, written on a
// worker thread, read for the 注意 column.
#include "history/MemoryNotes.h"

#include <QLocale>
#include <QMetaObject>
#include <QString>
#include <exception>
#include <string_view>
#include <utility>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"
#include "settings/Unit3.h"
#include "text/ResultColumns.h"

namespace tavorin::history {

namespace p = tavorin::platform;

MemoryNotes::MemoryNotes(const TiniUnit3& settings, std::string dir, std::function<void()> refresh,
                         QWidget* parent)
    : settings_(settings), dir_(std::move(dir)), refresh_(std::move(refresh)), parent_(parent)
{
}

MemoryNotes::~MemoryNotes()
{
    // The window closes: what is being written is written, nothing is shown.
    if (worker_.joinable()) worker_.join();
}

bool MemoryNotes::SwitchOn() const { return settings_.HashMemory == 1; }

bool MemoryNotes::Enabled() const { return SwitchOn() && !failed_; }

void MemoryNotes::Fail(const std::string& utf8Message)
{
    // The worker's connection is dropped too, so it must have finished.
    if (worker_.joinable()) worker_.join();
    workerError_.clear();
    failed_ = true;
    memory_.reset();
    writer_.reset();
    p::Dialogs().Message(
        parent_,
        QString::fromUtf8(utf8Message) + QStringLiteral("\nハッシュ履歴を使わずに続けます。"),
        p::MsgIcon::Error);
}

HashMemory* MemoryNotes::Memory()
{
    if (!Enabled()) return nullptr;
    if (!memory_) {
        try {
            memory_ = HashMemory::Open(dir_);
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

void MemoryNotes::Annotate(const p::StringGrid& grid, std::vector<view::RowNote>& notes)
{
    if (scanComing_) return;
    HashMemory* memory = Memory();
    if (!memory) return;
    // The worker's connection, while it is idle, holds the labels of what it
    // recorded in memory: read there, most rows need nothing from the file.
    if (!worker_.joinable() && writer_) memory = writer_.get();
    // The labels of the whole grid in one call, from the rows' own fields.
    std::vector<std::string> lines;
    lines.reserve(notes.size());
    for (int r = 1; r < grid.RowCount() && static_cast<std::size_t>(r - 1) < notes.size(); ++r) {
        std::string line;
        for (int col = 0; col < kGridColumns; ++col) {
            line += grid.Cell(col, r);
            line += ',';
        }
        line += '1';
        lines.push_back(std::move(line));
    }
    std::vector<MemoryLabel> labels;
    try {
        labels = memory->Labels(lines);
    } catch (const std::exception& e) {
        Fail(e.what());
        return;
    }
    for (std::size_t i = 0; i < labels.size() && i < notes.size(); ++i) {
        notes[i].text = labels[i].text;
        notes[i].tip = labels[i].hover;
    }
}

void MemoryNotes::Deliver()
{
    if (!worker_.joinable()) return;
    worker_.join();
    std::string error;
    error.swap(workerError_);
    if (!error.empty()) {
        Fail(error);
        if (refresh_) refresh_();  // the column goes with the memory
        return;
    }
    if (Enabled() && refresh_) refresh_();
}

void MemoryNotes::Finish() { Deliver(); }

void MemoryNotes::StartJob(std::function<void(HashMemory&)> job)
{
    Finish();
    // The main connection first: it makes the file or moves a damaged one
    // aside, and says so, before the worker opens its own.
    if (!Memory()) {
        if (refresh_) refresh_();  // the column goes with the memory
        return;
    }
    worker_ = std::thread([this, job = std::move(job)] {
        try {
            if (!writer_) writer_ = HashMemory::Open(dir_);
            job(*writer_);
        } catch (const std::exception& e) {
            workerError_ = e.what();
            writer_.reset();
        }
        QMetaObject::invokeMethod(
            &context_, [this] { Deliver(); }, Qt::QueuedConnection);
    });
}

void MemoryNotes::RecordScan(const std::string& captureName, StringList lines)
{
    const bool deferred = scanComing_;
    scanComing_ = false;
    if (!Enabled()) return;
    if (lines.empty()) {
        if (deferred && refresh_) refresh_();
        return;
    }
    StartJob([name = captureName, lines = std::move(lines)](HashMemory& memory) {
        memory.RecordScan(name, lines);
    });
}

void MemoryNotes::RecordAppends(const StringList& downloadLines, std::time_t when)
{
    if (!Enabled() || downloadLines.empty()) return;
    StartJob(
        [downloadLines, when](HashMemory& memory) { memory.RecordAppends(downloadLines, when); });
}

void MemoryNotes::SwitchChanged()
{
    Finish();
    if (!SwitchOn()) {
        memory_.reset();
        writer_.reset();
    }
    failed_ = false;
}

std::optional<MemoryStats> MemoryNotes::Stats(std::string* error)
{
    Finish();
    try {
        if (memory_) return memory_->Stats();
        if (!FileExists(dir_ + HashMemory::kFileName)) return std::nullopt;
        HashMemory::Options options;
        options.create = false;
        return HashMemory::Open(dir_, options)->Stats();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

bool MemoryNotes::Clear()
{
    Finish();
    try {
        writer_.reset();
        if (memory_) {
            memory_->Clear();
        } else if (FileExists(dir_ + HashMemory::kFileName)) {
            HashMemory::Options options;
            options.create = false;
            HashMemory::Open(dir_, options)->Clear();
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
    const std::optional<MemoryStats> stats = Stats(&error);
    if (!error.empty()) return QStringLiteral("履歴を読めません: ") + QString::fromUtf8(error);
    if (!stats) return QStringLiteral("履歴はまだありません");
    const QLocale c = QLocale::c();
    const double mb = static_cast<double>(stats->bytes) / (1024.0 * 1024.0);
    return QStringLiteral("%1件のハッシュ、%2 MB")
        .arg(c.toString(static_cast<qlonglong>(stats->hashes)), c.toString(mb, 'f', 1));
}

void MemoryNotes::AskAndClear(QWidget* parent)
{
    if (!FileExists(dir_ + HashMemory::kFileName)) return;
    if (p::Dialogs().Ask(parent, QStringLiteral("ハッシュ履歴をすべて消去しますか？"), false) !=
        p::Answer::Yes)
        return;
    QWidget* const owner = parent_;
    parent_ = parent;  // a failure is said over the asking dialog
    Clear();
    parent_ = owner;
}

}  // namespace tavorin::history
