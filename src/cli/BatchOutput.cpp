#include "cli/BatchOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <iostream>

namespace tavorin::cli {

void WidenPipe([[maybe_unused]] int fd)
{
#ifndef _WIN32
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    if (::fcntl(fd, F_GETPIPE_SZ) < (1 << 20)) ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#endif
    // Windows: a pipe's buffer is fixed by its maker; the writer cannot widen it.
}

int OutputFd(std::ostream& out)
{
    if (&out != &std::cout) return -1;
#ifdef _WIN32
    // No standard output at all (a program started without a console) is a
    // closed one; the output is bytes, never CR LF in place of LF.
    if (::_get_osfhandle(STDOUT_FILENO) < 0) return kClosedOutput;
    std::cout.flush();
    ::_setmode(STDOUT_FILENO, _O_BINARY);
#else
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) return kClosedOutput;
#endif
    WidenPipe(STDOUT_FILENO);
    return STDOUT_FILENO;
}

}  // namespace tavorin::cli
