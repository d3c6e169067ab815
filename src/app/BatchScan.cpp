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
#include "import/ThreadImport.h"
#include "platform/Cp932Codec.h"
#include "settings/Unit3.h"
#include "text/ThreadScan.h"
#include "text/WorkerPool.h"

namespace tavorin::app {

namespace {

// Writes the result lines in pieces of 64 KB as they are found, so a big log
// streams; without a stream it keeps them for a file scanned on a worker.
class OutputSink : public ScanSink {
public:
    OutputSink(std::ostream* out, bool utf8) : out_(out), utf8_(utf8) {}

    void OnLines(std::size_t) override {}
    void OnResult(const std::string& resultLine, std::string_view) override
    {
        if (utf8_) {
            const QByteArray line = platform::FromCp932(resultLine).toUtf8();
            text_.append(line.constData(), static_cast<std::size_t>(line.size()));
            text_.push_back('\n');
        } else {
            text_ += resultLine;
            text_ += "\r\n";
        }
        if (out_ && text_.size() >= (64 << 10)) Flush();
    }

    void Flush()
    {
        out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }
    std::string& Text() { return text_; }

private:
    std::ostream* out_;
    bool utf8_;
    std::string text_;
};

// A file scanned whole on a worker, waiting for its turn to be printed.
struct FileScan {
    std::string output;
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
                 ScanSink& sink, const ScanPlan& plan, std::string& warnings)
{
    RefuseIfNotRegularFile(file);
    if (IsPlainShiftJisText(HeadOf(file))) return ScanThreadFile(file, name, rule, sink, plan);
    const ImportResult imported = ImportThreadFile(file, file);
    for (const std::string& warning : imported.warnings)
        warnings += "tavorin scan: " + warning + "\n";
    return ScanThreadBytes(imported.text, name, rule, sink, plan);
}

}  // namespace

const char* BatchScanUsage()
{
    return "  tavorin [--home DIR] scan [--utf8] FILE...\n"
           "      Scans each FILE (a saved thread: a text in Shift_JIS, UTF-8 or\n"
           "      UTF-16, a page saved from the browser, or a .dat log) as a capture\n"
           "      and writes the result lines to standard output: Shift_JIS with CR LF,\n"
           "      or UTF-8 with LF when --utf8 is given. The post header rule is\n"
           "      ResName of Tavorin.INI in the program's directory (read only).\n"
           "      Exit status: 0 some file had a hash line, 1 none had, 2 a file\n"
           "      could not be read.\n"
           "      各ファイル（テキスト、保存したページ、dat ログ）を取り込みとして検索し、\n"
           "      結果行を標準出力に書きます。\n"
           "      終了コード: 0 ハッシュあり、1 なし、2 読めないファイルあり。\n";
}

int RunBatchScan(const std::string& appDir, const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err)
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
    try {
        const ProfileFile ini(appDir + TiniUnit3::kIniName);
        rule = ini.ReadString("Main", "ResName", TiniUnit3::kDefaultResName);
    } catch (const std::exception& e) {
        // As the window does: the files are still scanned, with the default rule.
        err << "tavorin scan: " << e.what() << "\n"
            << "tavorin scan: 設定を読み込めないため、既定のレス判定で検索します。\n";
        rule = TiniUnit3::kDefaultResName;
    }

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
    };
    for (const std::string& file : files) {
        if (files.size() > 1 && pool.Threads() > 1 && ScannedWhole(file)) {
            if (inFlight.size() >= mostInFlight) printFront();
            auto scan = std::make_shared<FileScan>();
            pool.Submit([scan, file, name = CaptureNameOf(file), rule, utf8] {
                OutputSink sink(nullptr, utf8);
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
        OutputSink sink(&out, utf8);
        std::string warnings;
        try {
            anyHit =
                ScanOneFile(file, CaptureNameOf(file), rule, sink, ScanPlan{}, warnings) || anyHit;
            sink.Flush();
            err << warnings;
        } catch (const std::exception& e) {
            sink.Flush();
            err << warnings;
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
