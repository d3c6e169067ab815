#include "app/BatchScan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>

#include "base/Error.h"
#include "base/ProfileFile.h"
#include "base/StringList.h"
#include "base/TextFile.h"
#include "import/ThreadImport.h"
#include "memory/HashMemory.h"
#include "platform/Cp932Codec.h"
#include "settings/Unit3.h"
#include "text/AnswerWarnings.h"
#include "text/ThreadScan.h"
#include "text/WorkerPool.h"

namespace tavorin::app {

namespace {

// What --warnings needs to summarise a file's rows; words empty and off when
// the option was not given.
struct WarningSetup {
    bool on = false;
    std::string headerRule;
    AnchorRule anchors = AnchorRule::Plain;
    std::vector<std::string> words;
};

// Writes the result lines in pieces of 64 KB as they are found, so a big log
// streams; without a stream it keeps them for a file scanned on a worker.
// With --warnings the summary needs the whole capture, so a file's lines are
// kept until its scan is over and then written with their summaries.
class OutputSink : public ScanSink {
public:
    OutputSink(std::ostream* out, bool utf8, const WarningSetup& warnings,
               StringList* kept = nullptr)
        : out_(out), utf8_(utf8), warnings_(warnings), kept_(kept)
    {
    }

    void OnLines(std::size_t) override {}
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
        out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }
    std::string& Text()
    {
        Flush();
        return text_;
    }

private:
    // "※ウイルス(3)" in Shift_JIS, "⚠ウイルス(3)" in UTF-8.
    std::string Label(const WarningSummary& summary) const
    {
        if (!summary.Warns() || !utf8_) return WarningLabelCp932(summary);
        const QByteArray word = platform::FromCp932(summary.firstWord).toUtf8();
        return WarningLabel(kWarningMarkUtf8, std::string_view(word.constData(), word.size()),
                            summary.posts);
    }

    void Write(const std::string& resultLine, std::string_view label)
    {
        if (utf8_) {
            const QByteArray line = platform::FromCp932(resultLine).toUtf8();
            text_.append(line.constData(), static_cast<std::size_t>(line.size()));
            if (warnings_.on) (text_ += ',') += label;  // label is UTF-8 already
            text_.push_back('\n');
        } else {
            text_ += resultLine;
            if (warnings_.on) (text_ += ',') += label;
            text_ += "\r\n";
        }
        if (out_ && text_.size() >= (64 << 10)) {
            out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
            text_.clear();
        }
    }

    std::ostream* out_;
    bool utf8_;
    const WarningSetup& warnings_;
    StringList* kept_;  // the CP932 result lines, for the hash memory
    std::vector<std::string> pending_;
    std::string text_;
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

// The capture name of a file: its base name in CP932, as the window's
// captures are named. A comma would split the result line's fields, so it
// becomes "_".
std::string CaptureNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name =
        platform::Cp932FromNativePath(slash == std::string::npos ? path : path.substr(slash + 1));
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

// The first bytes of a file, enough to tell its form; empty when it cannot be
// read, which the scan then reports with its reason.
std::string HeadOf(const std::string& path)
{
    constexpr std::size_t kHead = 64 << 10;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    std::string head(kHead, '\0');
    std::size_t have = 0;
    while (have < kHead) {
        const ssize_t n = ::read(fd, head.data() + have, kHead - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    head.resize(have);
    return head;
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
    if (IsPlainShiftJisText(HeadOf(file))) {
        const bool hit = ScanThreadFile(file, name, rule, sink, plan);
        sink.Summarize(file);
        return hit;
    }
    const ImportResult imported = ImportThreadFile(file, file);
    for (const std::string& warning : imported.warnings)
        warnings += "tavorin scan: " + warning + "\n";
    const bool hit = ScanThreadBytes(imported.text, name, rule, sink, plan);
    // The answers are those of the converted thread, as the window shows them.
    sink.SummarizeBytes(imported.text);
    return hit;
}

}  // namespace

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

    std::string rule;
    std::string words = TiniUnit3::kDefaultNetuZoWord;
    bool memoryOn = false;
    try {
        const ProfileFile ini(appDir + TiniUnit3::kIniName);
        rule = ini.ReadString("Main", "ResName", TiniUnit3::kDefaultResName);
        memoryOn = ini.ReadInteger(TiniUnit3::kExtensionSection, "HashMemory", 0) == 1;
        if (warnings.on) {
            // The words and the anchor rule of the window's answers pane.
            words = ini.ReadString("Color", "NetuZoWord", TiniUnit3::kDefaultNetuZoWord);
            if (ini.ReadInteger(TiniUnit3::kExtensionSection, "WideAnchors", 0) == 1)
                warnings.anchors = AnchorRule::Wide;
        }
    } catch (const std::exception& e) {
        // As the window does: the files are still scanned, with the default rule.
        err << "tavorin scan: " << e.what() << "\n"
            << "tavorin scan: 設定を読み込めないため、既定のレス判定で検索します。\n";
        rule = TiniUnit3::kDefaultResName;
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
    auto record = [&](const std::string& name, const StringList& lines) {
        if (!memory || lines.empty()) return;
        try {
            memory->RecordScan(name, lines);
        } catch (const std::exception& e) {
            err << "tavorin scan: " << e.what() << "\n"
                << "tavorin scan: ハッシュ履歴に記録せずに検索します。\n";
            memory.reset();
        }
    };

    // Small files go to the workers a few at a time and are printed in the
    // order given as they come back; a big file is scanned on all of them in
    // chunks and streams. Memory holds the output of the files in flight only.
    WorkerPool& pool = WorkerPool::Shared();
    const std::size_t mostInFlight = 2 * pool.Threads();
    std::deque<std::shared_ptr<FileScan>> inFlight;
    bool anyHit = false;
    bool anyFailed = false;
    auto printFront = [&] {
        const std::shared_ptr<FileScan> scan = std::move(inFlight.front());
        inFlight.pop_front();
        scan->done.wait(false, std::memory_order_acquire);
        out.write(scan->output.data(), static_cast<std::streamsize>(scan->output.size()));
        err << scan->warnings;
        if (!scan->error.empty()) {
            err << "tavorin scan: " << scan->error << "\n";
            anyFailed = true;
        }
        anyHit = anyHit || scan->hit;
        record(scan->name, scan->lines);
    };
    for (const std::string& file : files) {
        if (files.size() > 1 && pool.Threads() > 1 && ScannedWhole(file)) {
            if (inFlight.size() >= mostInFlight) printFront();
            auto scan = std::make_shared<FileScan>();
            scan->name = CaptureNameOf(file);
            const bool keep = memory != nullptr;
            pool.Submit([scan, file, name = scan->name, rule, utf8, warnings, keep] {
                OutputSink sink(nullptr, utf8, warnings, keep ? &scan->lines : nullptr);
                try {
                    scan->hit =
                        ScanOneFile(file, name, rule, sink, ScanPlan::Sequential(), scan->warnings);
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
        OutputSink sink(&out, utf8, warnings, memory ? &lines : nullptr);
        std::string importNotes;
        try {
            anyHit = ScanOneFile(file, CaptureNameOf(file), rule, sink, ScanPlan{}, importNotes) ||
                     anyHit;
            sink.Flush();
            err << importNotes;
            record(CaptureNameOf(file), lines);
        } catch (const std::exception& e) {
            sink.Flush();
            err << importNotes;
            err << "tavorin scan: " << e.what() << "\n";
            anyFailed = true;
        }
    }
    while (!inFlight.empty()) printFront();
    out.flush();
    if (anyFailed) return kBatchFailed;
    return anyHit ? kBatchHit : kBatchNoHit;
}

}  // namespace tavorin::app
