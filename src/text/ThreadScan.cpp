#include "text/ThreadScan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "text/HashLine.h"
#include "text/TextFields.h"

namespace tavorin {

namespace {

constexpr char kEndOfFile = 0x1A;
constexpr std::size_t kChunk = 1 << 20;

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

// Closes the descriptor on every way out, errors included.
struct FileHandle {
    int fd;
    ~FileHandle()
    {
        if (fd >= 0) ::close(fd);
    }
};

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

void ThreadScanner::Feed(std::string_view rawLine, ScanSink& sink)
{
    sink.OnLine();
    Examine(rawLine, previous_, sink);
    previous_.assign(rawLine);
}

void ThreadScanner::FeedText(std::string_view text, ScanSink& sink)
{
    // The previous line stays a view into text while it can; it is copied
    // only when text ends, or when a line had to be rebuilt without its CRs.
    std::string_view previous = previous_;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* stop = lf ? lf : end;
        std::string_view line(p, stop - p);
        p = lf ? lf + 1 : end;
        bool rebuilt = false;
        if (const void* cr = std::memchr(line.data(), '\r', line.size())) {
            if (cr == line.data() + line.size() - 1) {
                line.remove_suffix(1);
            } else {
                cleaned_.clear();
                for (char c : line) {
                    if (c != '\r') cleaned_.push_back(c);
                }
                line = cleaned_;
                rebuilt = true;
            }
        }
        sink.OnLine();
        Examine(line, previous, sink);
        if (rebuilt) {
            std::swap(cleaned_, previous_);
            previous = previous_;
        } else {
            previous = line;
        }
    }
    if (previous.data() != previous_.data()) previous_.assign(previous);
}

void ThreadScanner::Examine(std::string_view line, std::string_view previous, ScanSink& sink)
{
    // The number first, so that a header carrying a hash gets its own number.
    post_ = rule_.PostNumberOf(post_, line);
    if (!MayHoldHash(line)) return;
    std::string_view converted = ConvertFullWidthSpaces(line, converted_);
    std::string_view hash;
    const char kind = FindHashToken(converted, hash);
    if (kind == '0') return;
    hit_ = true;

    result_.clear();
    AppendPostNumber(result_, post_);
    result_.append(",,");
    const std::size_t recordStart = result_.size();
    if (!AppendHashRecord(result_, converted, hash)) {
        // No file name: take it from the line before, both lines as read.
        std::string hashField = NthField(std::string_view(result_).substr(recordStart), 4);
        joined_.assign(previous);
        joined_.push_back(' ');
        joined_.append(line);
        result_.resize(recordStart);
        AppendHashRecord(result_, joined_, hashField);
    }
    result_.push_back(',');
    result_.append(capture_);
    result_.push_back(',');
    result_.push_back(kind);
    std::string trip = NthField(result_, 4);
    sink.OnResult(result_, trip);
}

bool ScanThreadBytes(std::string_view bytes, const std::string& captureName,
                     const std::string& headerRule, ScanSink& sink)
{
    if (const void* eof = std::memchr(bytes.data(), kEndOfFile, bytes.size())) {
        bytes = bytes.substr(0, static_cast<const char*>(eof) - bytes.data());
    }
    ThreadScanner scanner(captureName, headerRule);
    scanner.FeedText(bytes, sink);
    return scanner.Hit();
}

bool ScanThreadFile(const std::string& path, const std::string& captureName,
                    const std::string& headerRule, ScanSink& sink)
{
    FileHandle file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) ThrowFileError("ファイルを開けません", path, errno);
    struct stat st {};
    if (::fstat(file.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ThrowFileError("ファイルを開けません", path, EISDIR);
    }

    ThreadScanner scanner(captureName, headerRule);
    std::vector<char> buf(kChunk);
    std::size_t have = 0;  // bytes in buf not scanned yet: an unfinished line
    bool atEnd = false;
    while (!atEnd) {
        if (have == buf.size()) buf.resize(buf.size() * 2);  // a line longer than buf
        ssize_t n = ::read(file.fd, buf.data() + have, buf.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("ファイルを読み込めません", path, errno);
        }
        std::size_t got = static_cast<std::size_t>(n);
        if (got == 0) atEnd = true;
        if (const void* eof = std::memchr(buf.data() + have, kEndOfFile, got)) {
            got = static_cast<std::size_t>(static_cast<const char*>(eof) - (buf.data() + have));
            atEnd = true;
        }
        have += got;
        std::size_t complete = have;
        if (!atEnd) {
            const void* lf = memrchr(buf.data(), '\n', have);
            complete =
                lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buf.data()) + 1 : 0;
        }
        scanner.FeedText(std::string_view(buf.data(), complete), sink);
        std::memmove(buf.data(), buf.data() + complete, have - complete);
        have -= complete;
    }
    return scanner.Hit();
}

}  // namespace tavorin
