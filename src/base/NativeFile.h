#pragma once
// The few descriptor calls the readers need, with one side per system: on
// Windows the path is UTF-8 turned into UTF-16 for the wide call, the file is
// opened in binary mode (text mode would drop CRs and stop at 0x1A), and
// sizes are 64-bit.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavorin::base::native {

// Opens for reading; -1 with errno set when it cannot (EISDIR for a
// directory). nonBlocking: a FIFO must not hang the open; EndNonBlocking
// makes the reads blocking again.
int OpenForReading(const std::string& path, bool nonBlocking);
void EndNonBlocking(int fd);

struct FileInfo {
    bool isDirectory = false;
    bool isRegular = false;
    std::int64_t size = 0;
};
// false with errno set when the descriptor or path cannot be examined; the
// path form follows links and gives ENOENT for a missing file.
bool Stat(int fd, FileInfo& info);
bool Stat(const std::string& path, FileInfo& info);

// As read(2): bytes read, 0 at the end, -1 with errno set (EINTR retried).
std::int64_t Read(int fd, void* buf, std::size_t n);
void Close(int fd);

}  // namespace tavorin::base::native
