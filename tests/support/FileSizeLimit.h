#pragma once
// A full disk for fault tests: while alive, no file of this process may grow
// past the given size (RLIMIT_FSIZE). Unlike permissions, it binds root too.
// Windows has no such limit: the rows that need it skip there with this reason.
#ifdef _WIN32
#include <cstdint>
#include <stdexcept>
#else
#include <signal.h>
#include <sys/resource.h>
#endif

namespace tavorin::testing {

inline constexpr const char* kNoFileSizeLimit =
    "a full disk is a POSIX file-size limit; Windows has none to set";

#ifdef _WIN32
using rlim_t = std::uint64_t;

// Fails the test that forgot to skip rather than pretending the disk is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t) { throw std::logic_error(kNoFileSizeLimit); }
};
#else

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};
#endif

}  // namespace tavorin::testing
