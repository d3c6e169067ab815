#pragma once
#include <string>
#include <string_view>

namespace tavorin::base {

// Writes a new version of a file beside it and puts it in place with one
// rename, so readers see the old file or the new one, never half of one.
// An existing file keeps its permissions; a symbolic link keeps pointing at
// the file it names. Anything but a regular file in the file's place (a
// device, a FIFO, also at the end of a link) is refused and left alone. A writer destroyed before
// Commit removes its sibling and leaves the old file as it was. Every failure throws Error naming
// the path.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    // Flushes to disk and renames over the file.
    void Commit();

private:
    void Flush();
    [[noreturn]] void Fail(int err);

    std::string path_;    // as the caller named it, for messages
    std::string target_;  // the file actually replaced (a link's target)
    std::string temp_;
    int fd_ = -1;
    std::string buf_;
};

// Replaces the file with the bytes atomically: a sibling is written, flushed
// and renamed over it, so a crash or a full disk leaves the old file or the
// new one, never half of one. Throws Error naming the path on failure.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// Appends to a file that belongs to another program (Winny's download.txt).
// Opens with O_APPEND only (never creates, truncates or renames), so the
// file keeps its identity. When prependLineBreakIfNeeded is set and the file
// is not empty and does not end with LF, a CR LF goes first so that no
// existing line changes. The whole batch is one write, checked for a short
// write and flushed to disk. Throws Error naming the path on failure.
void AppendToExistingFile(const std::string& path, std::string_view bytes,
                          bool prependLineBreakIfNeeded);

}  // namespace tavorin::base
