#include "cli/BatchOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

namespace tavorin::cli {

void WidenPipe(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    if (::fcntl(fd, F_GETPIPE_SZ) < (1 << 20)) ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

int OutputFd(std::ostream& out)
{
    if (&out != &std::cout) return -1;
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) return kClosedOutput;
    WidenPipe(STDOUT_FILENO);
    return STDOUT_FILENO;
}

}  // namespace tavorin::cli
