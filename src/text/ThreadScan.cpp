#include "text/ThreadScan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/Bytes.h"
#include "base/Error.h"
#include "base/NativeFile.h"
#include "text/HashLine.h"
#include "text/ParallelScan.h"
#include "text/ResultColumns.h"
#include "text/TextFields.h"

namespace tavorin::text {

namespace {

constexpr char kEndOfFile = 0x1A;
constexpr std::size_t kPiece = 64 << 10;

void AppendPostNumber(std::string& out, int number)
{
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    (void)ec;
    std::size_t len = static_cast<std::size_t>(end - digits);
    bool negative = number < 0;
    std::size_t width = len - (negative ? 1 : 0);
    if (negative) out.push_back('-');
    if (width < 3) out.append(3 - width, '0');
    out.append(digits + (negative ? 1 : 0), end);
}

// Bit i of each mask tells about byte i of a 64-byte piece of text.
struct ChunkMasks {
    std::uint64_t lf = 0;
    std::uint64_t cr = 0;
    std::uint64_t hex = 0;
};

#if defined(__SSE2__)
ChunkMasks Classify64(const char* p) noexcept
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i lower = _mm_set1_epi8(0x20);
    const __m128i a = _mm_set1_epi8('a');
    const __m128i five = _mm_set1_epi8(5);
    ChunkMasks m;
    for (int k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        // x in [lo, lo + n] exactly when the unsigned x - lo is at most n.
        __m128i d = _mm_sub_epi8(v, zero);
        __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);
        __m128i l = _mm_sub_epi8(_mm_or_si128(v, lower), a);
        __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(l, five), l);
        auto bits = [k](__m128i x) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x)))
                   << (16 * k);
        };
        m.lf |= bits(_mm_cmpeq_epi8(v, lf));
        m.cr |= bits(_mm_cmpeq_epi8(v, cr));
        m.hex |= bits(_mm_or_si128(digit, letter));
    }
    return m;
}
#else
ChunkMasks Classify64(const char* p) noexcept
{
    ChunkMasks m;
    for (int i = 0; i < 64; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (c == '\n') m.lf |= bit;
        if (c == '\r') m.cr |= bit;
        if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')) m.hex |= bit;
    }
    return m;
}
#endif

// Bits from..63.
std::uint64_t BitsFrom(unsigned from) noexcept
{
    return from >= 64 ? 0 : ~std::uint64_t{0} << from;
}

// Counts CRs without a popcount call: only 0, 1 or more matter.
unsigned CountCrs(unsigned crs, std::uint64_t mask) noexcept
{
    if (mask == 0) return crs;
    return crs == 0 && (mask & (mask - 1)) == 0 ? 1 : 2;
}

// The read buffer of a file scan. realloc, not a vector: a big block grows
// in place (glibc remaps its pages), so a line of gigabytes is held once and
// not once more during the copy.
class LineBuffer {
public:
    explicit LineBuffer(std::size_t size)
        : data_(static_cast<char*>(std::malloc(size))), size_(size)
    {
        if (!data_) throw std::bad_alloc();
    }
    ~LineBuffer() { std::free(data_); }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    void Grow(std::size_t size)
    {
        char* grown = static_cast<char*>(std::realloc(data_, size));
        if (!grown) throw std::bad_alloc();
        data_ = grown;
        size_ = size;
    }
    char* data() noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }

private:
    char* data_;
    std::size_t size_;
};

// Twice the size, but no more than the rest of the file needs (one byte more,
// to see its end); a file that grows meanwhile still gets room.
std::size_t GrownSize(std::size_t size, std::int64_t left)
{
    std::size_t grown = size * 2;
    if (left >= 0 && size + static_cast<std::size_t>(left) + 1 < grown)
        grown = size + static_cast<std::size_t>(left) + 1;
    return std::max(grown, size + 1);
}

// Closes the descriptor on every way out, errors included.
struct FileHandle {
    int fd;
    ~FileHandle()
    {
        if (fd >= 0) base::native::Close(fd);
    }
};

// The scan on this thread of the file open as fd, size bytes long (-1: not
// known), whose first bytes, head, were read from it already: they come first,
// then the reads go on from where they ended.
bool ScanSequentially(int fd, const std::string& path, std::int64_t size, std::string_view head,
                      const std::string& captureName, const std::string& headerRule, ScanSink& sink)
{
    ThreadScanner scanner(captureName, headerRule);
    // A small file gets no more room than it needs. Pieces of kPiece stay in
    // the processor's cache between the read and the scan: the copies out of
    // the page cache of many files read at once then take a third of the time.
    LineBuffer buf(size >= 0 && static_cast<std::uint64_t>(size) < kPiece
                       ? std::max<std::size_t>(static_cast<std::size_t>(size) + 1, 4096)
                       : kPiece);
    // What is left of a regular file, so that a long line's buffer grows to
    // the line and not to twice of it.
    std::int64_t left = size;
    std::size_t have = 0;  // bytes in buf not scanned yet: an unfinished line
    bool atEnd = false;
    auto read = [&](char* to, std::size_t room) -> std::int64_t {
        if (head.empty()) return base::native::Read(fd, to, room);
        const std::size_t n = std::min(room, head.size());
        std::memcpy(to, head.data(), n);
        head.remove_prefix(n);
        return static_cast<std::int64_t>(n);
    };
    while (!atEnd) {
        if (have == buf.size()) buf.Grow(GrownSize(buf.size(), left));  // a line longer than buf
        const std::int64_t n = read(buf.data() + have, buf.size() - have);
        if (n < 0) base::ThrowFileError("ファイルを読み込めません", path, errno);
        std::size_t got = static_cast<std::size_t>(n);
        if (left >= 0) left = std::max<std::int64_t>(0, left - n);
        if (got == 0) atEnd = true;
        if (const void* eof = std::memchr(buf.data() + have, kEndOfFile, got)) {
            got = static_cast<std::size_t>(static_cast<const char*>(eof) - (buf.data() + have));
            atEnd = true;
        }
        have += got;
        std::size_t complete = have;
        if (!atEnd) {
            const char* lf = base::FindLastByte(buf.data(), '\n', have);
            complete = lf ? static_cast<std::size_t>(lf - buf.data()) + 1 : 0;
        }
        scanner.FeedText(std::string_view(buf.data(), complete), sink, atEnd);
        std::memmove(buf.data(), buf.data() + complete, have - complete);
        have -= complete;
    }
    return scanner.Hit();
}

}  // namespace

std::string FormatPostNumber(int number)
{
    std::string s;
    AppendPostNumber(s, number);
    return s;
}

ThreadScanner::ThreadScanner(std::string captureName, std::string headerRule)
    : capture_(std::move(captureName)), rule_(headerRule)
{
}

void ThreadScanner::Resume(int postNumber, std::string_view previousLine)
{
    post_ = postNumber;
    previous_.assign(previousLine);
}

void ThreadScanner::Feed(std::string_view rawLine, ScanSink& sink)
{
    sink.OnLine();
    Take(rawLine, previous_, FirstHexRun(rawLine), sink);
    previous_.assign(rawLine);
}

void ThreadScanner::FeedText(std::string_view text, ScanSink& sink, bool last)
{
    // The previous line stays a view into text while it can; it is copied
    // only when text ends, or when a line had to be rebuilt without its CRs.
    std::string_view previous = previous_;
    // runEnd: the last byte of the line's first run of 32 hex digits, or nullptr.
    auto line = [&](const char* start, const char* stop, unsigned crs, const char* runEnd) {
        std::string_view l(start, static_cast<std::size_t>(stop - start));
        std::size_t firstRun =
            runEnd ? static_cast<std::size_t>(runEnd - start) - 31 : std::string_view::npos;
        bool rebuilt = false;
        if (crs == 1 && l.back() == '\r') {
            l.remove_suffix(1);
        } else if (crs > 0) {
            cleaned_.clear();
            for (char c : l) {
                if (c != '\r') cleaned_.push_back(c);
            }
            l = cleaned_;
            rebuilt = true;
            firstRun = FirstHexRun(l);  // a dropped CR may close a gap in a run
        }
        sink.OnLine();
        Take(l, previous, firstRun, sink);
        if (rebuilt) {
            std::swap(cleaned_, previous_);
            previous = previous_;
        } else {
            previous = l;
        }
    };

    // The text goes by in pieces of 64 bytes classified at once: line ends,
    // CRs and the ends of runs of 32 hex digits become bit masks, so that a
    // line without such a run is done with after finding its end.
    const char* p = text.data();
    const std::size_t n = text.size();
    const char* start = p;
    unsigned crs = 0;
    const char* runEnd = nullptr;
    std::uint64_t previousHex = 0;
    for (std::size_t off = 0; off < n; off += 64) {
        ChunkMasks m;
        if (n - off >= 64) {
            m = Classify64(p + off);
        } else {
            char tail[64] = {};
            std::memcpy(tail, p + off, n - off);
            m = Classify64(tail);
        }
        // Bit i of runEnds: bytes i-31..i are all hex digits, counting the
        // bytes of the piece before. Lines begin after an LF, so a run never
        // reaches back over the start of a line.
        unsigned __int128 run = (static_cast<unsigned __int128>(m.hex) << 64) | previousHex;
        run &= run << 1;
        run &= run << 2;
        run &= run << 4;
        run &= run << 8;
        run &= run << 16;
        const std::uint64_t runEnds = static_cast<std::uint64_t>(run >> 64);
        previousHex = m.hex;

        unsigned from = 0;
        for (std::uint64_t lfs = m.lf; lfs != 0; lfs &= lfs - 1) {
            const unsigned i = static_cast<unsigned>(__builtin_ctzll(lfs));
            const std::uint64_t piece = BitsFrom(from) & ~BitsFrom(i);
            crs = CountCrs(crs, m.cr & piece);
            if (!runEnd && (runEnds & piece) != 0)
                runEnd = p + off + __builtin_ctzll(runEnds & piece);
            line(start, p + off + i, crs, runEnd);
            start = p + off + i + 1;
            crs = 0;
            runEnd = nullptr;
            from = i + 1;
        }
        crs = CountCrs(crs, m.cr & BitsFrom(from));
        if (!runEnd && (runEnds & BitsFrom(from)) != 0)
            runEnd = p + off + __builtin_ctzll(runEnds & BitsFrom(from));
    }
    if (start < p + n) line(start, p + n, crs, runEnd);
    // At the end of the capture the last line is needed no more; a copy of
    // it would double the memory of a file that is one long line.
    if (!last && previous.data() != previous_.data()) previous_.assign(previous);
}

void ThreadScanner::Examine(std::string_view line, std::string_view previous, std::size_t firstRun,
                            ScanSink& sink)
{
    const char kind = parser_.Find(line, firstRun);
    if (kind == '0') return;
    hit_ = true;
    if (!parser_.Lay()) {
        // No file name: take it from the line before, both lines as read.
        joined_.assign(previous);
        joined_.push_back(' ');
        joined_.append(line);
        parser_.LayJoined(joined_);
    }
    if (post_ != formattedPost_) {
        postText_.clear();
        AppendPostNumber(postText_, post_);
        formattedPost_ = post_;
    }
    // The line is measured first, then written once, into the sink's own
    // buffer when it has one.
    const std::size_t size = ResultLineSize(postText_, {}, parser_.RecordSize(), capture_);
    char* room = sink.ResultRoom(size);
    const bool placed = room != nullptr;
    if (!placed) {
        result_.resize(size);
        room = result_.data();
    }
    WriteResultLine(
        room, postText_, {}, [this](char* out) { return parser_.PutRecord(out); }, capture_, kind);
    const std::string_view written(room, size);
    const std::string_view trip =
        sink.WantsTrips() ? NthFieldView(written, FieldNumber(kTripCol)) : std::string_view();
    if (placed) {
        sink.OnResultPlaced(written, trip);
    } else {
        sink.OnResult(result_, trip);
    }
}

bool ScanThreadBytes(std::string_view bytes, const std::string& captureName,
                     const std::string& headerRule, ScanSink& sink, const ScanPlan& plan)
{
    // find, not memchr: an empty view may have no data pointer at all.
    if (const auto eof = bytes.find(kEndOfFile); eof != std::string_view::npos) {
        bytes = bytes.substr(0, eof);
    }
    if (parallel::UsesThreads(plan, bytes.size())) {
        return parallel::ScanBytes(bytes, captureName, headerRule, sink, plan);
    }
    ThreadScanner scanner(captureName, headerRule);
    scanner.FeedText(bytes, sink, true);
    return scanner.Hit();
}

bool ScanThreadFile(const std::string& path, const std::string& captureName,
                    const std::string& headerRule, ScanSink& sink, const ScanPlan& plan)
{
    FileHandle file{base::native::OpenForReading(path, false)};
    if (file.fd < 0) base::ThrowFileError("ファイルを開けません", path, errno);
    base::native::FileInfo info;
    const bool known = base::native::Stat(file.fd, info);
    if (known && info.isDirectory) {
        base::ThrowFileError("ファイルを開けません", path, EISDIR);
    }
    // Only a regular file tells its size beforehand; a pipe is read as it comes.
    const bool regular = known && info.isRegular && info.size >= 0;
    if (regular && parallel::UsesThreads(plan, static_cast<std::uint64_t>(info.size))) {
        return parallel::ScanFile(file.fd, path, captureName, headerRule, sink, plan);
    }
    return ScanSequentially(file.fd, path, regular ? info.size : -1, std::string_view(),
                            captureName, headerRule, sink);
}

bool ScanOpenThreadFile(int fd, const std::string& path, std::string_view head,
                        const std::string& captureName, const std::string& headerRule,
                        ScanSink& sink)
{
    base::native::FileInfo info;
    const bool regular = base::native::Stat(fd, info) && info.isRegular && info.size >= 0;
    return ScanSequentially(fd, path, regular ? info.size : -1, head, captureName, headerRule,
                            sink);
}

}  // namespace tavorin::text
