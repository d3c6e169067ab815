#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "text/HashLine.h"
#include "text/PostHeader.h"
#include "text/TextFields.h"

// The scan of one capture: its lines in, result lines out. A result line is
// "post number,comment,file name,trip,size,hash,capture file name,hash kind"
// with the post number written "%.3d" and the comment empty. The window, the
// batch mode and the benchmarks all scan through this one implementation.
namespace tavorin::text {

// Callbacks of one scan. They always come on the thread that called the
// scan, in the order of the lines, also when the scan runs on several threads.
struct ScanSink {
    virtual ~ScanSink() = default;
    // Once per line, before the line is examined; paces the meter.
    virtual void OnLine() {}
    // count lines at once, from a scan that ran on worker threads; as many
    // calls of OnLine unless a sink does better.
    virtual void OnLines(std::size_t count)
    {
        for (; count > 0; --count) OnLine();
    }
    // Each result line, in the order found; trip is its field 4 (may be
    // empty). Both are valid only during the call. Trips repeat: the caller
    // keeps the first appearance of each.
    virtual void OnResult(const std::string& resultLine, std::string_view trip) = 0;
    // False for a sink that never reads the trip: a scan on one thread then
    // passes it empty and spares finding the field in every result line.
    virtual bool WantsTrips() const { return true; }
    // A sink that passes the result lines on as bytes may have each one put
    // straight into its own buffer instead of receiving a copy: it returns
    // room for size bytes, the scan writes the line there and calls
    // OnResultPlaced in place of OnResult. nullptr (the default): OnResult.
    virtual char* ResultRoom(std::size_t size)
    {
        static_cast<void>(size);
        return nullptr;
    }
    // The line just written into the room, and its trip as OnResult has it.
    virtual void OnResultPlaced(std::string_view resultLine, std::string_view trip)
    {
        static_cast<void>(resultLine);
        static_cast<void>(trip);
    }
};

// Scans the lines of one capture fed one by one, each already cut by the
// text-file rule. Keeps the post number, the previous raw line and the hit
// flag between lines.
class ThreadScanner {
public:
    ThreadScanner(std::string captureName, std::string headerRule);

    void Feed(std::string_view rawLine, ScanSink& sink);
    // Feeds the lines of text by the text-file rule: LF ends a line and every
    // CR is dropped. text holds no 0x1A; a last line without LF counts, so
    // text must end with LF unless it is the end of the capture. last: text
    // ends the capture (or nothing more goes through this scanner), so its
    // last line is not kept for a next call.
    void FeedText(std::string_view text, ScanSink& sink, bool last = false);

    // Goes on from the middle of a capture: the post number so far and the
    // line before the next one fed, as read (its CRs dropped).
    void Resume(int postNumber, std::string_view previousLine);

    // True once some line carried a hash.
    bool Hit() const noexcept { return hit_; }
    int PostNumber() const noexcept { return post_; }

private:
    // The line's post number, and its hash when it has one.
    void Take(std::string_view line, std::string_view previous, std::size_t firstRun,
              ScanSink& sink)
    {
        if (!line.empty() && IsDigitOrComma(line[0])) post_ = rule_.PostNumberOf(post_, line);
        if (firstRun != std::string_view::npos) Examine(line, previous, firstRun, sink);
    }
    // firstRun: FirstHexRun(line), known already.
    void Examine(std::string_view line, std::string_view previous, std::size_t firstRun,
                 ScanSink& sink);

    std::string capture_;
    WordRule rule_;
    int post_ = 0;
    bool hit_ = false;
    std::string previous_;
    // Buffers kept between lines so that the loop does not allocate.
    std::string cleaned_;
    HashLineParser parser_;
    std::string joined_;
    std::string result_;
    int formattedPost_ = 0;
    std::string postText_ = "000";  // formattedPost_ as written
};

class WorkerPool;

// How a scan uses the processors. A capture of at least sequentialBelow bytes
// is cut into chunks at line starts, the chunks are scanned on the pool and
// joined in order, so that the sink sees exactly the calls of a scan on one
// thread. Below the threshold, or with one thread, the scan runs on the
// calling thread alone.
struct ScanPlan {
    // Below about a megabyte the threads cost more than they save.
    static constexpr std::size_t kSequentialBelow = 1 << 20;
    static constexpr std::size_t kChunkBytes = 512 << 10;

    WorkerPool* pool = nullptr;  // nullptr: the process's shared pool
    unsigned threads = 0;        // 0: the pool's; 1: sequential
    std::size_t chunkBytes = kChunkBytes;
    std::size_t sequentialBelow = kSequentialBelow;

    static ScanPlan Sequential()
    {
        ScanPlan plan;
        plan.threads = 1;
        return plan;
    }
};

// Reads the file by the text-file rule (0x1A ends it) in chunks and scans it;
// memory grows with the longest line and the chunks in flight, not with the
// file. Throws Error when the file cannot be opened or read, after the lines
// before the failing read were given to the sink. Returns the hit flag.
bool ScanThreadFile(const std::string& path, const std::string& captureName,
                    const std::string& headerRule, ScanSink& sink, const ScanPlan& plan = {});

// The same on this thread for a file already open as fd, whose first bytes,
// head, were read from it (a look at its form): they are scanned as read,
// then the reads go on from where they ended. path names the file in errors.
// fd stays open.
bool ScanOpenThreadFile(int fd, const std::string& path, std::string_view head,
                        const std::string& captureName, const std::string& headerRule,
                        ScanSink& sink);

// The same over bytes in memory.
bool ScanThreadBytes(std::string_view bytes, const std::string& captureName,
                     const std::string& headerRule, ScanSink& sink, const ScanPlan& plan = {});

// "%.3d" of a post number: 0 gives "000", 1000 gives "1000".
std::string FormatPostNumber(int number);

}  // namespace tavorin::text
