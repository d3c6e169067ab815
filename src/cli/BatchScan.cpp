#include "cli/BatchScan.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

#include "base/AppDirRule.h"
#include "base/Cp932Convert.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/ProfileFile.h"
#include "base/StringList.h"
#include "base/TextFile.h"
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
    AnchorRule anchors = AnchorRule::Plain;
    std::vector<std::string> words;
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
        done_.store(true, std::memory_order_release);
        done_.notify_all();
    }
    bool Done() const { return done_.load(std::memory_order_acquire); }
    bool Plain() const { return plain_; }  // once Done
    // The verdict, or the failure of the check itself.
    bool Wait() const
    {
        done_.wait(false, std::memory_order_acquire);
        if (failure_) std::rethrow_exception(failure_);
        return plain_;
    }

private:
    std::atomic<bool> done_{false};
    bool plain_ = false;
    std::exception_ptr failure_;
};

// Thrown through the scan when the file proved not to be plain text: what it
// found so far is dropped and the file is converted instead.
struct NotPlainText {};

// Buffers of output already written, kept for the next files: thousands of
// small files then neither allocate nor fault in fresh pages for their lines.
class SpareBuffers {
public:
    explicit SpareBuffers(std::size_t most) : most_(most) {}

    // An empty buffer, with the room of one written before when there is one.
    std::string Take()
    {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) return std::string();
        std::string buffer = std::move(spare_.back());
        spare_.pop_back();
        buffer.clear();
        return buffer;
    }
    void Give(std::string&& buffer)
    {
        // A buffer grown for an exceptional file is not worth keeping.
        if (buffer.capacity() > kMostKept) return;
        std::lock_guard lock(mutex_);
        if (spare_.size() < most_) spare_.push_back(std::move(buffer));
    }

private:
    static constexpr std::size_t kMostKept = 1 << 20;
    const std::size_t most_;
    std::mutex mutex_;
    std::vector<std::string> spare_;
};

// Writes blocks of output on a thread of its own, in the order handed over,
// so that the scan goes on while a slow reader of the pipe catches up. Up to
// sixteen blocks wait (a few megabytes): a reader the system holds back a
// while then stalls no worker. Their buffers go to spares for the next ones.
//
// Every block is copied out by write(), never handed over by reference
// (vmsplice): a reader that splices or tees the pipe onward keeps the very
// pages long after it has read past them, and a buffer written again for the
// next file would change what it has. The copy costs a few milliseconds for
// tens of megabytes.
//
// The first failure (a full disk, a reader gone, a closed output) is kept
// with its reason; what comes after it is dropped.
class BlockWriter {
public:
    // fd: the descriptor behind out (standard output), written to directly
    // so that a failure keeps its reason; -1 to write to out as a stream.
    BlockWriter(std::ostream& out, std::shared_ptr<SpareBuffers> spares, int fd = -1)
        : out_(out), spares_(std::move(spares)), fd_(fd), thread_([this] { Run(); })
    {
        if (fd_ >= 0) out_.flush();  // nothing of out after our own bytes
    }
    ~BlockWriter()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    void Write(std::string&& block)
    {
        if (block.empty()) return;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.size() < kMostWaiting; });
        if (!failure_.empty()) return;
        queue_.push_back(std::move(block));
        changed_.notify_all();
    }
    std::string Spare() { return spares_->Take(); }
    // Returns once everything handed over is in the stream, so that what
    // goes to the error stream next comes after it.
    void Drain()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
        if (fd_ < 0) out_.flush();
    }
    // The output cannot take more: why, in the program's words; empty while
    // every block went out.
    std::string Failure()
    {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    bool Failed() { return !Failure().empty(); }

    // The reason standard output cannot be written to, as Failure words it.
    static std::string FailureOf(int err)
    {
        return "標準出力に書き込めません (" + std::generic_category().message(err) + ")";
    }

private:
    static constexpr std::size_t kMostWaiting = 16;

    void Run()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return done_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::string block = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            lock.unlock();
            const int err = Put(block);
            spares_->Give(std::move(block));
            lock.lock();
            if (err != 0 && failure_.empty()) {
                failure_ = FailureOf(err);
                queue_.clear();
            }
            writing_ = false;
            changed_.notify_all();
        }
    }

    // 0 when all of block went out, else the reason it did not.
    int Put(const std::string& block)
    {
        if (fd_ < 0) {
            out_.write(block.data(), static_cast<std::streamsize>(block.size()));
            return out_ ? 0 : EIO;
        }
        const char* p = block.data();
        std::size_t left = block.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        return 0;
    }

    std::ostream& out_;
    std::shared_ptr<SpareBuffers> spares_;
    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    std::string failure_;
    bool writing_ = false;
    bool done_ = false;
    std::thread thread_;  // last: it starts on the members above
};

// Writes the result lines in pieces of 256 KB as they are found, so a big log
// streams; without a stream it keeps them for a file scanned on a worker.
// With --warnings the summary needs the whole capture, so a file's lines are
// kept until its scan is over and then written with their summaries.
class OutputSink : public ScanSink {
public:
    OutputSink(BlockWriter* out, bool utf8, const WarningSetup& warnings,
               StringList* kept = nullptr, std::string buffer = std::string())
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
    // straight into text_, which grows in big steps and is filled to used_.
    char* ResultRoom(std::size_t size) override
    {
        if (utf8_ || warnings_.on || kept_) return nullptr;
        if (used_ + size + 2 > text_.size())
            text_.resize(std::max({used_ + size + 2, 2 * used_, kBlock + 4096}));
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
        SummarizeBytes(ReadWholeFile(path));
    }

    // The same for a capture already in memory (a converted thread file).
    void SummarizeBytes(std::string_view capture)
    {
        if (pending_.empty()) return;
        std::vector<AnswerRow> rows;
        rows.reserve(pending_.size());
        for (const std::string& line : pending_) rows.push_back(AnswerRowOf(line));
        // Only the label is printed: no row keeps its warning lines.
        const std::vector<WarningSummary> summaries =
            SummarizeWarnings(std::string(capture), warnings_.headerRule, warnings_.anchors,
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
    std::string Label(const WarningSummary& summary) const
    {
        if (!summary.Warns() || !utf8_) return WarningLabelCp932(summary);
        std::string word;
        AppendUtf8FromCp932(summary.firstWord, word);
        return WarningLabel(kWarningMarkUtf8, word, summary.posts);
    }

    void Write(const std::string& resultLine, std::string_view label)
    {
        if (utf8_) {
            AppendUtf8FromCp932(resultLine, text_);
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
            if (const std::string failure = out_->Failure(); !failure.empty()) throw Error(failure);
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
    StringList* kept_;  // the CP932 result lines, for the hash memory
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
    StringList lines;  // kept only when they are to be remembered
    std::string error;
    std::string warnings;  // lines for err, each ended
    bool hit = false;
    std::atomic<bool> done{false};
};

// Below the size where one file is worth cutting into chunks, files are
// better scanned side by side, one per worker.
bool ScannedWhole(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_size) < ScanPlan::kSequentialBelow;
}

// The capture name of a file: its base name (UTF-8, as the file system here
// speaks it) in CP932, as the window's captures are named, a character CP932
// cannot hold being one "?". A comma would split the result line's fields, so it
// becomes "_".
std::string CaptureNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = Cp932FromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
    for (char& c : name)
        if (c == ',') c = '_';
    return name;
}

// A device such as /dev/zero never ends and a FIFO may never send: only
// regular files are scanned, as the window reads only regular text files. A
// missing file or a directory is left to the scan, which names the reason.
void RefuseIfNotRegularFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        throw Error("ファイルを開けません: " + path + " (通常のファイルではありません)");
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
        const ssize_t n = ::read(fd, head.data() + have, kHead - have);
        if (n < 0 && errno == EINTR) continue;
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    std::string head;
    if (!ReadHead(fd, head)) head.clear();
    ::close(fd);
    return head;
}

// A file that is not plain Shift_JIS text, converted to the text of a copied
// thread and scanned; what the conversion passed over goes to warnings.
bool ScanConverted(const ImportResult& imported, const std::string& name, const std::string& rule,
                   OutputSink& sink, const ScanPlan& plan, std::string& warnings)
{
    for (const std::string& warning : imported.warnings)
        warnings += "tavorin scan: " + warning + "\n";
    const bool hit = ScanThreadBytes(imported.text, name, rule, sink, plan);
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
                 OutputSink& sink, const ScanPlan& plan, std::string& warnings)
{
    RefuseIfNotRegularFile(file);
    WorkerPool& pool = WorkerPool::Shared();
    struct stat st {};
    const bool big = ::stat(file.c_str(), &st) == 0 &&
                     static_cast<std::uint64_t>(st.st_size) >= ScanPlan::kSequentialBelow;
    if (big && plan.threads != 1 && pool.Threads() > 1) {
        // The head is checked beside the scan; the scan's lines wait for it.
        auto check = std::make_shared<HeadCheck>();
        pool.Submit([check, file] {
            try {
                check->Set(IsPlainShiftJisText(HeadOf(file)), nullptr);
            } catch (...) {
                check->Set(false, std::current_exception());
            }
        });
        sink.Hold(check.get());
        bool hit = false;
        std::exception_ptr failure;
        try {
            hit = ScanThreadFile(file, name, rule, sink, plan);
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
    } else if (IsPlainShiftJisText(HeadOf(file))) {
        const bool hit = ScanThreadFile(file, name, rule, sink, plan);
        sink.Summarize(file);
        return hit;
    }
    return ScanConverted(ImportThreadFile(file, file), name, rule, sink, plan, warnings);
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
            if (fd >= 0) ::close(fd);
        }
    } closer{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    // Whatever cannot be read so is scanned the usual way, which names the reason.
    if (closer.fd < 0 || ::fstat(closer.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !ReadHead(closer.fd, head))
        return ScanOneFile(file, name, rule, sink, ScanPlan::Sequential(), warnings);
    if (!IsPlainShiftJisText(head))
        return ScanConverted(ImportThreadFile(file, file), name, rule, sink, ScanPlan::Sequential(),
                             warnings);
    const bool hit = ScanOpenThreadFile(closer.fd, file, head, name, rule, sink);
    sink.Summarize(file);
    return hit;
}

// A pipe on fd then holds 1 MB (as much as an unprivileged process may make
// it) instead of 64 KB, so that a block written waits less for the reader's
// turns.
void WidenPipe(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    if (::fcntl(fd, F_GETPIPE_SZ) < (1 << 20)) ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

constexpr int kClosed = -2;

// Standard output's descriptor when out is it (a pipe on it widened), else
// -1; kClosed when it is closed (">&-"), which is refused before any file is
// opened: a file opened next would take its number and get the lines.
int OutputFd(std::ostream& out)
{
    if (&out != &std::cout) return -1;
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) return kClosed;
    WidenPipe(STDOUT_FILENO);
    return STDOUT_FILENO;
}

std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string BatchAppDir(const std::vector<std::string>& arguments)
{
    // --home DIR or --home=DIR, the last one winning, anywhere in the arguments.
    std::optional<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        std::string value;
        if (arg == "--home") {
            if (i + 1 < arguments.size()) value = arguments[++i];
        } else if (arg.rfind("--home=", 0) == 0) {
            value = arg.substr(7);
        } else {
            continue;
        }
        if (value.empty()) throw Error("--home の後にディレクトリを指定してください。");
        given = value;
    }
    std::optional<std::string> homeArg;
    std::string exeDir;
    if (given) {
        // Absolute, without ".", ".." or doubled slashes.
        std::string clean = std::filesystem::absolute(*given).lexically_normal().string();
        while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
        homeArg = clean;
    } else {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        exeDir = ec ? std::string() : exe.parent_path().string();
    }
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
            home = pw->pw_dir;
    }
    const bool writable =
        !exeDir.empty() && DirectoryExists(exeDir) && ::access(exeDir.c_str(), W_OK) == 0;
    const std::string dir =
        ChooseAppDir(homeArg, exeDir, writable, EnvOrEmpty("XDG_DATA_HOME"), home);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!DirectoryExists(dir))
        ThrowFileError("ディレクトリを作成できません", dir, ec ? ec.value() : ENOTDIR);
    return dir;
}

const char* BatchScanUsage()
{
    return "  tavorin [--home DIR] scan [--utf8] [--warnings] [--remember] FILE...\n"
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

const char* ThreadTextUsage()
{
    return "  tavorin [--home DIR] text [--utf8] FILE\n"
           "      Writes to standard output the text that スレッドファイルを開く… takes\n"
           "      as its capture for FILE (a saved thread in any of the forms above):\n"
           "      Shift_JIS with CR LF, or UTF-8 with LF when --utf8 is given.\n"
           "      Exit status: 0 the text holds a post, 1 it holds none, 2 the file\n"
           "      could not be read.\n"
           "      ファイルを取り込んだときのテキストを標準出力に書きます。\n"
           "      終了コード: 0 レスあり、1 なし、2 読めないファイル。\n";
}

int RunThreadText(const std::string& appDir, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err)
{
    bool utf8 = false;
    bool optionsDone = false;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--utf8") {
            utf8 = true;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            err << "tavorin text: 不明なオプションです: " << arg << "\n" << ThreadTextUsage();
            return kBatchFailed;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 1) {
        err << (files.empty() ? "tavorin text: ファイルが指定されていません\n"
                              : "tavorin text: ファイルは一つだけ指定してください\n")
            << ThreadTextUsage();
        return kBatchFailed;
    }
    const int fd = OutputFd(out);
    if (fd == kClosed) {
        err << "tavorin text: " << BlockWriter::FailureOf(EBADF) << "\n";
        return kBatchFailed;
    }
    const std::string& file = files.front();
    ImportResult imported;
    try {
        RefuseIfNotRegularFile(file);
        imported = ImportThreadFile(file, file);
    } catch (const std::exception& e) {
        err << "tavorin text: " << e.what() << "\n";
        return kBatchFailed;
    }
    for (const std::string& warning : imported.warnings) err << "tavorin text: " << warning << "\n";

    // As the window writes its capture: up to a NUL, by the string-list rule.
    const StringList lines =
        SplitStringList(std::string_view(imported.text).substr(0, imported.text.find('\0')));
    std::size_t posts = imported.postCount;
    if (imported.format == ThreadFileFormat::Text) {
        std::string rule = Settings::kDefaultResName;
        try {
            rule = ProfileFile(appDir + Settings::kIniName)
                       .ReadString("Main", "ResName", Settings::kDefaultResName);
        } catch (const std::exception& e) {
            err << "tavorin text: " << e.what() << "\n"
                << "tavorin text: 設定を読み込めないため、既定のレス判定で数えます。\n";
        }
        const WordRule header(rule);
        posts = static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(),
            [&](const std::string& line) { return header.PostNumberOf(-1, line) >= 0; }));
    }
    std::string text;
    if (utf8) {
        for (const std::string& line : lines) {
            AppendUtf8FromCp932(line, text);
            text.push_back('\n');
        }
    } else {
        text = JoinCrLf(lines);
    }
    auto spares = std::make_shared<SpareBuffers>(0);
    std::string failure;
    {
        BlockWriter writer(out, spares, fd);
        writer.Write(std::move(text));
        writer.Drain();
        failure = writer.Failure();
    }
    if (!failure.empty()) {
        err << "tavorin text: " << failure << "\n";
        return kBatchFailed;
    }
    return posts > 0 ? kBatchHit : kBatchNoHit;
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
    if (fd == kClosed) {
        err << "tavorin scan: " << BlockWriter::FailureOf(EBADF) << "\n";
        return kBatchFailed;
    }

    std::string rule;
    std::string words = Settings::kDefaultNetuZoWord;
    bool memoryOn = false;
    try {
        const ProfileFile ini(appDir + Settings::kIniName);
        rule = ini.ReadString("Main", "ResName", Settings::kDefaultResName);
        memoryOn = ini.ReadInteger(Settings::kExtensionSection, "HashMemory", 0) == 1;
        if (warnings.on) {
            // The words and the anchor rule of the window's answers pane.
            words = ini.ReadString("Color", "NetuZoWord", Settings::kDefaultNetuZoWord);
            if (ini.ReadInteger(Settings::kExtensionSection, "WideAnchors", 0) == 1)
                warnings.anchors = AnchorRule::Wide;
        }
    } catch (const std::exception& e) {
        // As the window does: the files are still scanned, with the default rule.
        err << "tavorin scan: " << e.what() << "\n"
            << "tavorin scan: 設定を読み込めないため、既定のレス判定で検索します。\n";
        rule = Settings::kDefaultResName;
    }
    if (warnings.on) {
        warnings.headerRule = rule;
        warnings.words = WarningWords(words);
    }

    // The memory is opened only when asked to remember while the switch is
    // on; without it the scan never touches the database. A failure is said
    // once and the scan goes on (its exit status is the scan's).
    std::unique_ptr<HashMemory> memory;
    if (remember && !memoryOn) {
        err << "tavorin scan: ハッシュ履歴を記録する設定が切れているため、記録しません。\n";
    } else if (remember) {
        try {
            memory = HashMemory::Open(appDir);
            if (!memory->MovedAside().empty())
                err << "tavorin scan: " << memory->MovedAsideMessage() << "\n";
        } catch (const std::exception& e) {
            err << "tavorin scan: " << e.what() << "\n"
                << "tavorin scan: ハッシュ履歴に記録せずに検索します。\n";
        }
    }
    WorkerPool& pool = WorkerPool::Shared();
    // Four files for each worker: a file whose worker the system holds back
    // a while (other programs run too) then stops no other worker.
    const std::size_t mostInFlight = 4 * pool.Threads();
    // Enough spares for the files in flight and the blocks waiting to be written.
    auto spares = std::make_shared<SpareBuffers>(mostInFlight + 16);
    BlockWriter writer(out, spares, fd);
    // Messages come after the lines written before them.
    auto say = [&]() -> std::ostream& {
        writer.Drain();
        return err;
    };
    auto record = [&](const std::string& name, const StringList& lines) {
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
        scan->done.wait(false, std::memory_order_acquire);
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
                scan->done.store(true, std::memory_order_release);
                scan->done.notify_all();
            });
            inFlight.push_back(std::move(scan));
            continue;
        }
        while (!inFlight.empty()) printFront();
        StringList lines;
        OutputSink sink(&writer, utf8, warnings, memory ? &lines : nullptr);
        std::string importNotes;
        try {
            anyHit = ScanOneFile(file, CaptureNameOf(file), rule, sink, ScanPlan{}, importNotes) ||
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
            if (memory->RecentHashes() >= HashMemory::kBatchMergeStart) memory->MergeAll();
        } catch (const std::exception& e) {
            err << "tavorin scan: " << e.what() << "\n";
        }
    }
    if (anyFailed) return kBatchFailed;
    return anyHit ? kBatchHit : kBatchNoHit;
}

}  // namespace tavorin::cli
