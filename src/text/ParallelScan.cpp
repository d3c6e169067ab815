#include "text/ParallelScan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "base/Bytes.h"
#include "base/Error.h"
#include "base/NativeFile.h"
#include "text/WorkerPool.h"

namespace tavorin::text::parallel {

namespace {

constexpr char kEndOfFile = 0x1A;
// A chunk starts without knowing its post number; no number read from a
// header is negative, so this one cannot be confused with a real one.
constexpr int kUnknownPost = -1;

// malloc'd, so that the buffer of a line longer than a chunk grows in place
// (glibc remaps a big block's pages) and the line is held once, not twice
// during a copy.
struct FreeBytes {
    void operator()(char* p) const noexcept { std::free(p); }
};
using Bytes = std::unique_ptr<char, FreeBytes>;

Bytes NewBytes(std::size_t size)
{
    Bytes bytes(static_cast<char*>(std::malloc(std::max<std::size_t>(size, 1))));
    if (!bytes) throw std::bad_alloc();
    return bytes;
}

void GrowBytes(Bytes& bytes, std::size_t size)
{
    char* grown = static_cast<char*>(std::realloc(bytes.get(), size));
    if (!grown) throw std::bad_alloc();
    static_cast<void>(bytes.release());
    bytes.reset(grown);
}

struct Chunk {
    Bytes owned;               // the bytes, when read from a file
    std::size_t capacity = 0;  // of owned
    std::string_view text;     // whole lines, the last one ended by LF
                               // unless it is the end of the capture
    std::string previous;      // the line before text, CRs dropped

    // What the worker found.
    struct Result {
        std::size_t end;          // in results
        std::size_t lines;        // lines seen up to and including the result's own
        std::size_t tripFromEnd;  // where field 4 starts, counted from the end
        std::size_t tripSize;
        bool numbered;  // a header of the chunk gave the post number
    };
    std::string results;  // the result lines back to back
    std::vector<Result> found;
    std::size_t lines = 0;
    int lastPost = kUnknownPost;
    bool hit = false;
    std::exception_ptr error;
    std::atomic<bool> done{false};
    // The wait for done. Not atomic<bool>::wait: where there is no futex
    // (MinGW-w64) libstdc++'s fallback can miss the wake and hang for good.
    mutable std::mutex doneMutex;
    mutable std::condition_variable doneChanged;
};

struct Context {
    std::string captureName;
    std::string headerRule;
};

class ChunkSink : public ScanSink {
public:
    ChunkSink(Chunk& chunk, const ThreadScanner& scanner) : chunk_(chunk), scanner_(scanner) {}
    void OnLine() override { ++chunk_.lines; }
    void OnResult(const std::string& resultLine, std::string_view trip) override
    {
        // The trip is kept as a place from the end of the line: only the
        // post number in front may change when the chunk is joined.
        const std::size_t fromEnd =
            trip.empty()
                ? 0
                : static_cast<std::size_t>(resultLine.data() + resultLine.size() - trip.data());
        chunk_.results += resultLine;
        chunk_.found.push_back({chunk_.results.size(), chunk_.lines, fromEnd, trip.size(),
                                scanner_.PostNumber() != kUnknownPost});
    }

private:
    Chunk& chunk_;
    const ThreadScanner& scanner_;
};

void ScanChunk(Chunk& chunk, const Context& context) noexcept
{
    try {
        ThreadScanner scanner(context.captureName, context.headerRule);
        scanner.Resume(kUnknownPost, chunk.previous);
        ChunkSink sink(chunk, scanner);
        // Nothing more goes through this scanner: the next chunk gets the
        // line before it from the reader, so the last line is not copied.
        scanner.FeedText(chunk.text, sink, true);
        chunk.lastPost = scanner.PostNumber();
        chunk.hit = scanner.Hit();
    } catch (...) {
        chunk.error = std::current_exception();
    }
    {
        std::lock_guard lock(chunk.doneMutex);
        chunk.done.store(true, std::memory_order_release);
    }
    chunk.doneChanged.notify_all();
}

void WaitFor(const Chunk& chunk)
{
    std::unique_lock lock(chunk.doneMutex);
    chunk.doneChanged.wait(lock, [&chunk] { return chunk.done.load(std::memory_order_acquire); });
}

// Chunks go to the pool in the order of the text and come back to the sink
// in the same order, with the post number carried from the chunks before.
// At most a few chunks per thread are in flight, so memory stays bounded.
class Pipeline {
public:
    Pipeline(const std::string& captureName, const std::string& headerRule, ScanSink& sink,
             const ScanPlan& plan)
        : context_(std::make_shared<Context>(Context{captureName, headerRule})),
          sink_(sink),
          pool_(plan.pool ? *plan.pool : WorkerPool::Shared()),
          step_(std::max<std::size_t>(1, plan.chunkBytes))
    {
        const unsigned threads = plan.threads ? plan.threads : pool_.Threads();
        mostInFlight_ = 2 * static_cast<std::size_t>(std::max(1u, threads));
    }

    // Workers may still read the caller's bytes: never leave before them.
    ~Pipeline()
    {
        for (const auto& chunk : inFlight_) WaitFor(*chunk);
    }

    void Push(std::shared_ptr<Chunk> chunk)
    {
        if (inFlight_.size() >= mostInFlight_) DeliverFront();
        pool_.Submit([chunk, context = context_] { ScanChunk(*chunk, *context); });
        inFlight_.push_back(std::move(chunk));
        // Hand on what is ready already, so the meter keeps moving.
        while (!inFlight_.empty() && inFlight_.front()->done.load(std::memory_order_acquire)) {
            DeliverFront();
        }
    }

    bool Finish()
    {
        while (!inFlight_.empty()) DeliverFront();
        return hit_;
    }

private:
    void DeliverFront()
    {
        const std::shared_ptr<Chunk> chunk = std::move(inFlight_.front());
        inFlight_.pop_front();
        WaitFor(*chunk);
        if (chunk->error) std::rethrow_exception(chunk->error);

        std::size_t lines = 0;
        std::size_t begin = 0;
        for (const Chunk::Result& r : chunk->found) {
            if (r.lines > lines) sink_.OnLines(r.lines - lines);
            lines = r.lines;
            const std::string_view found(chunk->results.data() + begin, r.end - begin);
            begin = r.end;
            if (r.numbered) {
                line_.assign(found);
            } else {
                line_ = FormatPostNumber(post_);
                line_.append(found.substr(found.find(',')));
            }
            sink_.OnResult(
                line_, std::string_view(line_).substr(line_.size() - r.tripFromEnd, r.tripSize));
        }
        if (chunk->lines > lines) sink_.OnLines(chunk->lines - lines);
        if (chunk->lastPost != kUnknownPost) post_ = chunk->lastPost;
        hit_ = hit_ || chunk->hit;
        if (chunk->owned && chunk->capacity <= 2 * step_) {
            spare_.push_back({std::move(chunk->owned), chunk->capacity});
        }
        spareChunks_.push_back(chunk);
    }

public:
    // A chunk to fill; delivered ones come back with their result buffers,
    // so that a big file does not fault in fresh pages for every chunk.
    std::shared_ptr<Chunk> NewChunk()
    {
        if (spareChunks_.empty()) return std::make_shared<Chunk>();
        std::shared_ptr<Chunk> chunk = std::move(spareChunks_.back());
        spareChunks_.pop_back();
        chunk->text = {};
        chunk->results.clear();
        chunk->found.clear();
        chunk->lines = 0;
        chunk->lastPost = kUnknownPost;
        chunk->hit = false;
        chunk->error = nullptr;
        chunk->done.store(false, std::memory_order_relaxed);
        return chunk;
    }

public:
    // A buffer of at least capacity bytes, also from delivered chunks.
    Bytes Buffer(std::size_t& capacity)
    {
        for (auto it = spare_.begin(); it != spare_.end(); ++it) {
            if (it->second >= capacity) {
                capacity = it->second;
                Bytes buffer = std::move(it->first);
                spare_.erase(it);
                return buffer;
            }
        }
        return NewBytes(capacity);
    }

private:
    std::vector<std::pair<Bytes, std::size_t>> spare_;
    std::vector<std::shared_ptr<Chunk>> spareChunks_;

    std::shared_ptr<const Context> context_;
    ScanSink& sink_;
    WorkerPool& pool_;
    std::size_t step_;
    std::size_t mostInFlight_;
    std::deque<std::shared_ptr<Chunk>> inFlight_;
    int post_ = 0;
    bool hit_ = false;
    std::string line_;
};

// The last line of text, which ends with LF, as the scanner keeps it.
std::string LastLine(std::string_view text)
{
    text.remove_suffix(1);
    if (const std::size_t lf = text.rfind('\n'); lf != std::string_view::npos) {
        text.remove_prefix(lf + 1);
    }
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        if (c != '\r') line.push_back(c);
    }
    return line;
}

}  // namespace

bool UsesThreads(const ScanPlan& plan, std::uint64_t size)
{
    if (size < plan.sequentialBelow || plan.threads == 1) return false;
    if (plan.threads > 1) return true;
    return (plan.pool ? *plan.pool : WorkerPool::Shared()).Threads() > 1;
}

bool ScanBytes(std::string_view bytes, const std::string& captureName,
               const std::string& headerRule, ScanSink& sink, const ScanPlan& plan)
{
    const std::size_t step = std::max<std::size_t>(1, plan.chunkBytes);
    Pipeline pipeline(captureName, headerRule, sink, plan);
    std::string previous;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t cut = bytes.size();
        if (bytes.size() - start > step) {
            const std::size_t lf = bytes.find('\n', start + step - 1);
            if (lf != std::string_view::npos) cut = lf + 1;
        }
        auto chunk = pipeline.NewChunk();
        chunk->text = bytes.substr(start, cut - start);
        chunk->previous = std::move(previous);
        if (cut < bytes.size()) previous = LastLine(chunk->text);
        pipeline.Push(std::move(chunk));
        start = cut;
    }
    return pipeline.Finish();
}

bool ScanFile(int fd, const std::string& path, const std::string& captureName,
              const std::string& headerRule, ScanSink& sink, const ScanPlan& plan)
{
    const std::size_t step = std::max<std::size_t>(1, plan.chunkBytes);
    Pipeline pipeline(captureName, headerRule, sink, plan);
    // What is left of a regular file bounds a long line's buffer: it grows
    // to the line, not to twice of it.
    base::native::FileInfo info;
    const bool sized = base::native::Stat(fd, info) && info.isRegular && info.size >= 0;
    std::uint64_t consumed = 0;
    std::string previous;
    std::string carry;  // an unfinished line from the read before
    bool atEnd = false;
    int failure = 0;
    while (!atEnd && failure == 0) {
        std::size_t capacity = carry.size() + step;
        auto storage = pipeline.Buffer(capacity);
        std::memcpy(storage.get(), carry.data(), carry.size());
        std::size_t have = carry.size();
        std::size_t complete = 0;
        while (true) {
            while (have < capacity && !atEnd) {
                const std::int64_t n =
                    base::native::Read(fd, storage.get() + have, capacity - have);
                if (n < 0) {
                    failure = errno;
                    break;
                }
                std::size_t got = static_cast<std::size_t>(n);
                consumed += got;
                if (got == 0) atEnd = true;
                if (const void* eof = std::memchr(storage.get() + have, kEndOfFile, got)) {
                    got = static_cast<std::size_t>(static_cast<const char*>(eof) -
                                                   (storage.get() + have));
                    atEnd = true;
                }
                have += got;
            }
            complete = have;
            if (!atEnd) {
                const char* lf = base::FindLastByte(storage.get(), '\n', have);
                complete = lf ? static_cast<std::size_t>(lf - storage.get()) + 1 : 0;
            }
            if (complete > 0 || atEnd || failure != 0) break;
            // One line fills the buffer: it grows in place, twice the size but
            // no more than the rest of the file needs (one byte more, to see
            // its end); a file that grows meanwhile still gets room.
            std::size_t grown = capacity * 2;
            if (sized && static_cast<std::uint64_t>(info.size) >= consumed) {
                const std::uint64_t left = static_cast<std::uint64_t>(info.size) - consumed;
                if (have + left + 1 < grown) grown = static_cast<std::size_t>(have + left + 1);
            }
            grown = std::max(grown, capacity + 1);
            GrowBytes(storage, grown);
            capacity = grown;
        }
        carry.assign(storage.get() + complete, have - complete);
        if (complete == 0) continue;
        auto chunk = pipeline.NewChunk();
        chunk->owned = std::move(storage);
        chunk->capacity = capacity;
        chunk->text = std::string_view(chunk->owned.get(), complete);
        chunk->previous = std::move(previous);
        if (!atEnd) previous = LastLine(chunk->text);
        pipeline.Push(std::move(chunk));
    }
    const bool hit = pipeline.Finish();
    if (failure != 0) base::ThrowFileError("ファイルを読み込めません", path, failure);
    return hit;
}

}  // namespace tavorin::text::parallel
