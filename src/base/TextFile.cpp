#include "base/TextFile.h"

#include <cerrno>
#include <cstring>

#include "base/Error.h"
#include "base/NativeFile.h"

namespace tavorin::base {

namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr char kEndOfFile = 0x1A;

// Appends the bytes without any CR: a CR before LF belongs to the line end
// and every other CR is dropped, so within a line all of them go.
void AppendWithoutCr(std::string& out, const char* p, std::size_t n)
{
    const char* end = p + n;
    while (p < end) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
        if (!cr) {
            out.append(p, end - p);
            return;
        }
        out.append(p, cr - p);
        p = cr + 1;
    }
}

int OpenForReading(const std::string& path)
{
    // Non-blocking: a FIFO named by a setting must not hang the window in open.
    int fd = native::OpenForReading(path, true);
    if (fd < 0) ThrowFileError("ファイルを開けません", path, errno);
    native::FileInfo info;
    if (!native::Stat(fd, info) || info.isDirectory) {
        const int err = info.isDirectory ? EISDIR : errno;
        native::Close(fd);
        ThrowFileError("ファイルを開けません", path, err);
    }
    // A device such as /dev/zero never ends and a FIFO may never send: only
    // regular files are text files here.
    if (!info.isRegular) {
        native::Close(fd);
        throw Error("ファイルを開けません: " + path + " (通常のファイルではありません)");
    }
    native::EndNonBlocking(fd);
    return fd;
}

}  // namespace

TextFileReader::TextFileReader(const std::string& path) : path_(path), fd_(OpenForReading(path))
{
    buf_.resize(kChunk);
}

TextFileReader::~TextFileReader()
{
    if (fd_ >= 0) native::Close(fd_);
}

bool TextFileReader::Fill()
{
    begin_ = end_ = 0;
    const std::int64_t n = native::Read(fd_, buf_.data(), buf_.size());
    if (n < 0) ThrowFileError("ファイルを読み込めません", path_, errno);
    end_ = static_cast<std::size_t>(n);
    return n > 0;
}

bool TextFileReader::ReadLine(std::string& line)
{
    line.clear();
    if (eof_) return false;
    if (begin_ == end_ && !Fill()) {
        eof_ = true;
        return false;
    }
    if (buf_[begin_] == kEndOfFile) {
        eof_ = true;
        return false;
    }
    for (;;) {
        const char* p = buf_.data() + begin_;
        std::size_t avail = end_ - begin_;
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', avail));
        std::size_t len = lf ? static_cast<std::size_t>(lf - p) : avail;
        if (const char* sub = static_cast<const char*>(std::memchr(p, kEndOfFile, len))) {
            AppendWithoutCr(line, p, sub - p);
            eof_ = true;
            return true;
        }
        AppendWithoutCr(line, p, len);
        if (lf) {
            begin_ += len + 1;
            return true;
        }
        // The line goes on in the next chunk, or the file ends without LF.
        if (!Fill()) {
            eof_ = true;
            return true;
        }
    }
}

std::vector<std::string> SplitTextFileLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    // find, not memchr: an empty view may have no data pointer at all.
    bytes = bytes.substr(0, bytes.find(kEndOfFile));
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t lf = bytes.find('\n', pos);
        std::size_t stop = lf == std::string_view::npos ? bytes.size() : lf;
        lines.push_back(CleanTextFileLine(bytes.substr(pos, stop - pos)));
        pos = stop + 1;
    }
    return lines;
}

std::string CleanTextFileLine(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    AppendWithoutCr(out, raw.data(), raw.size());
    return out;
}

std::string ReadWholeFile(const std::string& path)
{
    int fd = OpenForReading(path);
    std::string out;
    native::FileInfo info;
    if (native::Stat(fd, info) && info.size > 0) out.reserve(static_cast<std::size_t>(info.size));
    std::vector<char> buf(kChunk);
    for (;;) {
        const std::int64_t n = native::Read(fd, buf.data(), buf.size());
        if (n < 0) {
            int err = errno;
            native::Close(fd);
            ThrowFileError("ファイルを読み込めません", path, err);
        }
        if (n == 0) break;
        out.append(buf.data(), static_cast<std::size_t>(n));
    }
    native::Close(fd);
    return out;
}

}  // namespace tavorin::base
