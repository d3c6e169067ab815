#include "cli/BatchScan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <ostream>

#include "base/AppDirRule.h"
#include "base/Cp932Convert.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/NativeFile.h"
#include "base/StringList.h"
#include "base/TextFile.h"
#include "cli/BatchOutput.h"
#include "import/Charset.h"
#include "import/ThreadImport.h"
#include "memory/HashMemory.h"
#include "settings/Settings.h"
#include "text/AnswerWarnings.h"
#include "text/PostHeader.h"
#include "text/ThreadScan.h"
#include "text/WorkerPool.h"

namespace tavorin::cli {

namespace {

// What --warnings needs to summarise a file's rows; words empty and off when
// the option was not given.
struct WarningSetup {
    bool on = false;
    std::string headerRule;
    text::AnchorRule anchors = text::AnchorRule::Plain;
    std::vector<std::string> words;
};

// Set once by a worker, waited for by another thread. Not atomic<bool>::wait:
// where there is no futex (MinGW-w64) libstdc++'s fallback can miss the wake
// and hang for good. The wake is given under the lock, so that a waiter that
// returns and frees the flag never races it.
class DoneFlag {
public:
    void Set()
    {
        std::lock_guard lock(mutex_);
        done_.store(true, std::memory_order_release);
        changed_.notify_all();
    }
    bool IsSet() const { return done_.load(std::memory_order_acquire); }
    void Wait() const
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return IsSet(); });
    }

private:
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
};

// Whether a file is plain Shift_JIS text, found out on a worker while the
// scan of the file as such a text has already begun: the detector takes
// milliseconds on a big file's head, as long as much of its scan.
class HeadCheck {
public:
    void Set(bool plain, std::exception_ptr failure)
    {
        plain_ = plain;
        failure_ = std::move(failure);
        done_.Set();
    }
    bool Done() const { return done_.IsSet(); }
    bool Plain() const { return plain_; }  // once Done
    // The verdict, or the failure of the check itself.
    bool Wait() const
    {
        done_.Wait();
        if (failure_) std::rethrow_exception(failure_);
        return plain_;
    }

private:
    DoneFlag done_;
    bool plain_ = false;
    std::exception_ptr failure_;
};

// Thrown through the scan when the file proved not to be plain text: what it
// found so far is dropped and the file is converted instead.
struct NotPlainText {};

// Writes the result lines in pieces of 256 KB as they are found, so a big log
// streams; without a stream it keeps them for a file scanned on a worker.
// With --warnings the summary needs the whole capture, so a file's lines are
// kept until its scan is over and then written with their summaries.
class OutputSink : public text::ScanSink {
public:
    OutputSink(BlockWriter* out, bool utf8, const WarningSetup& warnings,
               base::StringList* kept = nullptr, std::string buffer = std::string())
        : out_(out), utf8_(utf8), warnings_(warnings), kept_(kept), text_(std::move(buffer))
    {
        text_.clear();
    }

    void OnLines(std::size_t) override {}

    // Until check has its verdict, lines are kept back: they go out only
    // if the file is plain text after all.
    void Hold(const HeadCheck* check)
    {
        check_ = check;
        keptBefore_ = kept_ ? kept_->size() : 0;
    }
    void Release() { check_ = nullptr; }
    // The file is not what it was scanned as: nothing of it was written.
    void Discard()
    {
        check_ = nullptr;
        text_.clear();
        used_ = 0;
        pending_.clear();
        if (kept_) kept_->resize(keptBefore_);
    }

    bool WantsTrips() const override { return false; }

    // The plain output takes the lines as they are, so the scan writes them
    // straight into text_, whose room grows in big steps; it holds used_ bytes.
    char* ResultRoom(std::size_t size) override
    {
        if (utf8_ || warnings_.on || kept_) return nullptr;
        const std::size_t need = used_ + size + 2;
        if (need > text_.capacity()) text_.reserve(std::max({need, 2 * used_, kBlock + 4096}));
        // The room is set line by line: room reserved ahead is neither
        // zeroed nor faulted in before a line reaches it.
        text_.resize(need);
        return text_.data() + used_;
    }

    void OnResultPlaced(std::string_view resultLine, std::string_view) override
    {
        used_ += resultLine.size();
        text_[used_++] = '\r';
        text_[used_++] = '\n';
        if (out_ && used_ >= kBlock && MayWrite()) Hand();
    }

    void OnResult(const std::string& resultLine, std::string_view) override
    {
        if (kept_) kept_->push_back(resultLine);
        if (warnings_.on) {
            pending_.push_back(resultLine);
            return;
        }
        Write(resultLine, std::string_view());
    }

    // The scan of path is over: its kept lines go out with their summaries.
    void Summarize(const std::string& path)
    {
        if (pending_.empty()) return;
        SummarizeBytes(base::ReadWholeFile(path));
    }

    // The same for a capture already in memory (a converted thread file).
    void SummarizeBytes(std::string_view capture)
    {
        if (pending_.empty()) return;
        std::vector<text::AnswerRow> rows;
        rows.reserve(pending_.size());
        for (const std::string& line : pending_) rows.push_back(text::AnswerRowOf(line));
        // Only the label is printed: no row keeps its warning lines.
        const std::vector<text::WarningSummary> summaries =
            text::SummarizeWarnings(std::string(capture), warnings_.headerRule, warnings_.anchors,
                                    warnings_.words, rows, 0);
        std::vector<std::string> lines;
        lines.swap(pending_);
        for (std::size_t i = 0; i < lines.size(); ++i) Write(lines[i], Label(summaries[i]));
    }

    // Lines still kept (the scan failed on the way) go out with empty
    // summaries: they were found all the same.
    void Flush()
    {
        std::vector<std::string> lines;
        lines.swap(pending_);
        for (const std::string& line : lines) Write(line, std::string_view());
        if (!out_) return;
        Hand();
    }
    std::string& Text()
    {
        Flush();
        Trim();
        return text_;
    }

private:
    // "※ウイルス(3)" in Shift_JIS, "⚠ウイルス(3)" in UTF-8.
    std::string Label(const text::WarningSummary& summary) const
    {
        if (!summary.Warns() || !utf8_) return text::WarningLabelCp932(summary);
        std::string word;
        base::AppendUtf8FromCp932(summary.firstWord, word);
        return text::WarningLabel(text::kWarningMarkUtf8, word, summary.posts);
    }

    void Write(const std::string& resultLine, std::string_view label)
    {
        if (utf8_) {
            base::AppendUtf8FromCp932(resultLine, text_);
            if (warnings_.on) (text_ += ',') += label;  // label is UTF-8 already
            text_.push_back('\n');
        } else {
            text_ += resultLine;
            if (warnings_.on) (text_ += ',') += label;
            text_ += "\r\n";
        }
        used_ = text_.size();
        if (out_ && text_.size() >= kBlock && MayWrite()) {
            Hand();
            // Lines that cannot be written are not worth finding.
            if (const std::string failure = out_->Failure(); !failure.empty())
                throw base::Error(failure);
        }
    }

    // text_ holds what was written, no room after it.
    void Trim()
    {
        if (text_.size() != used_) text_.resize(used_);
    }

    void Hand()
    {
        Trim();
        out_->Write(std::move(text_));
        text_ = out_->Spare();
        used_ = 0;
    }

    bool MayWrite()
    {
        if (!check_) return true;
        if (!check_->Done()) return false;
        if (!check_->Plain()) throw NotPlainText{};
        check_ = nullptr;
        return true;
    }

    BlockWriter* out_;
    bool utf8_;
    const WarningSetup& warnings_;
    base::StringList* kept_;  // the CP932 result lines, for the hash memory
    const HeadCheck* check_ = nullptr;
    std::size_t keptBefore_ = 0;
    static constexpr std::size_t kBlock = 256 << 10;  // written in pieces of this size

    std::vector<std::string> pending_;
    std::string text_;
    std::size_t used_ = 0;  // of text_, while lines are placed into it
};

// A file scanned whole on a worker, waiting for its turn to be printed.
struct FileScan {
    std::string name;
    std::string output;
    base::StringList lines;  // kept only when they are to be remembered
    std::string error;
    std::string warnings;  // lines for err, each ended
    bool hit = false;
    DoneFlag done;
};

// Below the size where one file is worth cutting into chunks, files are
// better scanned side by side, one per worker.
bool ScannedWhole(const std::string& path)
{
    base::native::FileInfo info;
    return base::native::Stat(path, info) && info.isRegular &&
           static_cast<std::uint64_t>(info.size) < text::ScanPlan::kSequentialBelow;
}

// The capture name of a file: its base name (UTF-8, as the file system here
// speaks it) in CP932, as the window's captures are named, a character CP932
// cannot hold being one "?". A comma would split the result line's fields, so it
// becomes "_".
std::string CaptureNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name =
        base::Cp932FromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
    for (char& c : name)
        if (c == ',') c = '_';
    return name;
}

// How much of a file's beginning tells its form.
constexpr std::size_t kHead = 64 << 10;

// Reads the first kHead bytes of fd (fewer when the file is shorter) into
// head; false when a read fails.
bool ReadHead(int fd, std::string& head)
{
    head.resize(kHead);
    std::size_t have = 0;
    while (have < kHead) {
        const std::int64_t n = base::native::Read(fd, head.data() + have, kHead - have);
        if (n < 0) return false;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    head.resize(have);
    return true;
}

// The first bytes of a file, enough to tell its form; empty when it cannot be
// read, which the scan then reports with its reason.
std::string HeadOf(const std::string& path)
{
    const int fd = base::native::OpenForReading(path, false);
    if (fd < 0) return std::string();
    std::string head;
    if (!ReadHead(fd, head)) head.clear();
    base::native::Close(fd);
    return head;
}

// A file that is not plain Shift_JIS text, converted to the text of a copied
// thread and scanned; what the conversion passed over goes to warnings.
bool ScanConverted(const import::ImportResult& imported, const std::string& name,
                   const std::string& rule, OutputSink& sink, const text::ScanPlan& plan,
                   std::string& warnings)
{
    for (const std::string& warning : imported.warnings)
        warnings += "tavorin scan: " + warning + "\n";
    const bool hit = text::ScanThreadBytes(imported.text, name, rule, sink, plan);
    // The answers are those of the converted thread, as the window shows them.
    sink.SummarizeBytes(imported.text);
    return hit;
}

// One file as a capture. A plain Shift_JIS text is scanned from the file as
// it always was (its lines, lone CRs and end-of-file byte by the text-file
// rule); a page, a .dat log or a UTF-8 or UTF-16 text is first turned into
// the text of a copied thread, and what the conversion passed over goes to
// warnings.
bool ScanOneFile(const std::string& file, const std::string& name, const std::string& rule,
                 OutputSink& sink, const text::ScanPlan& plan, std::string& warnings)
{
    RefuseIfNotRegularFile(file);
    text::WorkerPool& pool = text::WorkerPool::Shared();
    base::native::FileInfo info;
    const bool big = base::native::Stat(file, info) &&
                     static_cast<std::uint64_t>(info.size) >= text::ScanPlan::kSequentialBelow;
    if (big && plan.threads != 1 && pool.Threads() > 1) {
        // The head is checked beside the scan; the scan's lines wait for it.
        auto check = std::make_shared<HeadCheck>();
        pool.Submit([check, file] {
            try {
                check->Set(import::IsPlainShiftJisText(HeadOf(file)), nullptr);
            } catch (...) {
                check->Set(false, std::current_exception());
            }
        });
        sink.Hold(check.get());
        bool hit = false;
        std::exception_ptr failure;
        try {
            hit = text::ScanThreadFile(file, name, rule, sink, plan);
        } catch (const NotPlainText&) {
        } catch (...) {
            failure = std::current_exception();
        }
        bool plain = false;
        try {
            plain = check->Wait();
        } catch (...) {
            sink.Discard();
            throw;
        }
        if (plain) {
            sink.Release();
            if (failure) std::rethrow_exception(failure);
            sink.Summarize(file);
            return hit;
        }
        sink.Discard();
    } else if (import::IsPlainShiftJisText(HeadOf(file))) {
        const bool hit = text::ScanThreadFile(file, name, rule, sink, plan);
        sink.Summarize(file);
        return hit;
    }
    return ScanConverted(import::ImportThreadFile(file, file), name, rule, sink, plan, warnings);
}

// A small file on a worker, as ScanOneFile scans it on one thread, but its
// head is read once: for its form, and as the start of its scan. head is the
// worker's buffer, kept between files.
bool ScanSmallFile(const std::string& file, const std::string& name, const std::string& rule,
                   OutputSink& sink, std::string& head, std::string& warnings)
{
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0) base::native::Close(fd);
        }
    } closer{base::native::OpenForReading(file, false)};
    base::native::FileInfo info;
    // Whatever cannot be read so is scanned the usual way, which names the reason.
    if (closer.fd < 0 || !base::native::Stat(closer.fd, info) || !info.isRegular ||
        !ReadHead(closer.fd, head))
        return ScanOneFile(file, name, rule, sink, text::ScanPlan::Sequential(), warnings);
    if (!import::IsPlainShiftJisText(head))
        return ScanConverted(import::ImportThreadFile(file, file), name, rule, sink,
                             text::ScanPlan::Sequential(), warnings);
    const bool hit = text::ScanOpenThreadFile(closer.fd, file, head, name, rule, sink);
    sink.Summarize(file);
    return hit;
}

}  // namespace

void RefuseIfNotRegularFile(const std::string& path)
{
    base::native::FileInfo info;
    if (base::native::Stat(path, info) && !info.isRegular && !info.isDirectory)
        throw base::Error("ファイルを開けません: " + path + " (通常のファイルではありません)");
}

const char* BatchScanUsage()
{
    return "  tavorin [" TAVORIN_HOME_OPTION
           " DIR] scan [--utf8] [--warnings] [--remember] FILE...\n"
           "      Scans each FILE (a saved thread: a text in Shift_JIS, UTF-8 or\n"
           "      UTF-16, a page saved from the browser, or a .dat log) as a capture\n"
           "      and writes the result lines to standard output: Shift_JIS with CR LF,\n"
           "      or UTF-8 with LF when --utf8 is given. The post header rule is\n"
           "      ResName of Tavorin.INI in the program's directory (read only).\n"
           "      --warnings adds one more field to each line: the warning words found\n"
           "      in the row's answers (NetuZoWord), as the 注意 column shows them,\n"
           "      \"※\" first (\"⚠\" with --utf8); empty when none.\n"
           "      With --remember the hashes found are recorded in the hash memory\n"
           "      (Tavorin.db) while its switch is on in Tavorin.INI.\n"
           "      Exit status: 0 some file had a hash line, 1 none had, 2 a file\n"
           "      could not be read.\n"
           "      各ファイル（テキスト、保存したページ、dat ログ）を取り込みとして検索し、\n"
           "      結果行を標準出力に書きます。\n"
           "      --warnings: 各行の末尾に回答の警告語の欄を加えます。\n"
           "      終了コード: 0 ハッシュあり、1 なし、2 読めないファイルあり。\n";
}

int RunBatchScan(const std::string& appDir, const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err)
{
    bool utf8 = false;
    bool remember = false;
    WarningSetup warnings;
    bool optionsDone = false;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--utf8") {
            utf8 = true;
        } else if (!optionsDone && arg == "--warnings") {
            warnings.on = true;
        } else if (!optionsDone && arg == "--remember") {
            remember = true;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            err << "tavorin scan: 不明なオプションです: " << arg << "\n" << BatchScanUsage();
            return kBatchFailed;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        err << "tavorin scan: ファイルが指定されていません\n" << BatchScanUsage();
        return kBatchFailed;
    }
    const int fd = OutputFd(out);
    if (fd == kClosedOutput) {
        err << "tavorin scan: " << BlockWriter::FailureOf(EBADF) << "\n";
        return kBatchFailed;
    }

    std::string rule;
    std::string words = settings::Settings::kDefaultNetuZoWord;
    bool memoryOn = false;
    try {
        const settings::Settings settings(appDir, settings::Settings::ReadOnly{});
        rule = settings.postHeaderRule;
        memoryOn = settings.hashMemory;
        if (warnings.on) {
            // The words and the anchor rule of the window's answers pane.
            words = settings.warningWords;
            if (settings.wideAnchors) warnings.anchors = text::AnchorRule::Wide;
        }
    } catch (const std::exception& e) {
        // As the window does: the files are still scanned, with the default rule.
        err << "tavorin scan: " << e.what() << "\n"
            << "tavorin scan: 設定を読み込めないため、既定のレス判定で検索します。\n";
        rule = settings::Settings::kDefaultResName;
    }
    if (warnings.on) {
        warnings.headerRule = rule;
        warnings.words = text::WarningWords(words);
    }

    // The memory is opened only when asked to remember while the switch is
    // on; without it the scan never touches the database. A failure is said
    // once and the scan goes on (its exit status is the scan's).
    std::unique_ptr<memory::HashMemory> memory;
    if (remember && !memoryOn) {
        err << "tavorin scan: ハッシュ履歴を記録する設定が切れているため、記録しません。\n";
    } else if (remember) {
        try {
            memory = memory::HashMemory::Open(appDir);
            if (!memory->MovedAside().empty())
                err << "tavorin scan: " << memory->MovedAsideMessage() << "\n";
        } catch (const std::exception& e) {
            err << "tavorin scan: " << e.what() << "\n"
                << "tavorin scan: ハッシュ履歴に記録せずに検索します。\n";
        }
    }
    text::WorkerPool& pool = text::WorkerPool::Shared();
    // Eight files for each worker: a file whose worker the system holds back
    // a while (other programs run too) then stops no other worker. With four,
    // the workers of a busy machine waited a good part of the time for the
    // file in front to be done.
    const std::size_t mostInFlight = 8 * pool.Threads();
    // Enough spares for the files in flight and the blocks waiting to be written.
    auto spares = std::make_shared<SpareBuffers>(mostInFlight + 16);
    BlockWriter writer(out, spares, fd);
    // Messages come after the lines written before them.
    auto say = [&]() -> std::ostream& {
        writer.Drain();
        return err;
    };
    auto record = [&](const std::string& name, const base::StringList& lines) {
        if (!memory || lines.empty()) return;
        try {
            memory->RecordScan(name, lines);
        } catch (const std::exception& e) {
            say() << "tavorin scan: " << e.what() << "\n"
                  << "tavorin scan: ハッシュ履歴に記録せずに検索します。\n";
            memory.reset();
        }
    };

    // Small files go to the workers a few at a time and are printed in the
    // order given as they come back; a big file is scanned on all of them in
    // chunks and streams. Memory holds the output of the files in flight only.
    std::deque<std::shared_ptr<FileScan>> inFlight;
    bool anyHit = false;
    bool anyFailed = false;
    auto printFront = [&] {
        const std::shared_ptr<FileScan> scan = std::move(inFlight.front());
        inFlight.pop_front();
        scan->done.Wait();
        writer.Write(std::move(scan->output));
        if (!scan->warnings.empty()) say() << scan->warnings;
        if (!scan->error.empty()) {
            say() << "tavorin scan: " << scan->error << "\n";
            anyFailed = true;
        }
        anyHit = anyHit || scan->hit;
        record(scan->name, scan->lines);
    };
    for (const std::string& file : files) {
        if (files.size() > 1 && pool.Threads() > 1 && ScannedWhole(file)) {
            if (inFlight.size() >= mostInFlight) printFront();
            if (writer.Failed()) break;
            auto scan = std::make_shared<FileScan>();
            scan->name = CaptureNameOf(file);
            const bool keep = memory != nullptr;
            pool.Submit([scan, file, name = scan->name, rule, utf8, warnings, keep, spares] {
                OutputSink sink(nullptr, utf8, warnings, keep ? &scan->lines : nullptr,
                                spares->Take());
                thread_local std::string head;
                try {
                    scan->hit = ScanSmallFile(file, name, rule, sink, head, scan->warnings);
                } catch (const std::exception& e) {
                    scan->error = e.what();
                }
                scan->output = std::move(sink.Text());
                scan->done.Set();
            });
            inFlight.push_back(std::move(scan));
            continue;
        }
        while (!inFlight.empty()) printFront();
        base::StringList lines;
        OutputSink sink(&writer, utf8, warnings, memory ? &lines : nullptr);
        std::string importNotes;
        try {
            anyHit =
                ScanOneFile(file, CaptureNameOf(file), rule, sink, text::ScanPlan{}, importNotes) ||
                anyHit;
            sink.Flush();
            if (!importNotes.empty()) say() << importNotes;
            record(CaptureNameOf(file), lines);
        } catch (const std::exception& e) {
            sink.Flush();
            if (writer.Failed()) break;  // said once, below
            say() << importNotes << "tavorin scan: " << e.what() << "\n";
            anyFailed = true;
        }
        // Results that cannot be written are lost: the rest is not scanned.
        if (writer.Failed()) break;
    }
    while (!inFlight.empty()) printFront();
    writer.Drain();
    if (const std::string failure = writer.Failure(); !failure.empty()) {
        err << "tavorin scan: " << failure << "\n";
        return kBatchFailed;
    }
    // A batch scan has no idle time to merge in: the run that leaves the
    // recent tier past its bound merges it before it exits, so that a long
    // series of runs never records into a big recent tier.
    if (memory) {
        try {
            if (memory->RecentHashes() >= memory::HashMemory::kBatchMergeStart) memory->MergeAll();
        } catch (const std::exception& e) {
            err << "tavorin scan: " << e.what() << "\n";
        }
    }
    if (anyFailed) return kBatchFailed;
    return anyHit ? kBatchHit : kBatchNoHit;
}

}  // namespace tavorin::cli
