#pragma once
// What the window benchmarks measure with and make their data of: wall time,
// resident memory and random hashes.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

namespace tavorin::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The most this process has held in memory so far, in MB.
inline long PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// What it holds now, in MB.
inline long CurrentRssMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// 32 random lower-case hex digits.
inline std::string Hex32(std::mt19937_64& rng)
{
    static const char digits[] = "0123456789abcdef";
    std::string hash(32, '0');
    for (char& c : hash) c = digits[rng() & 15];
    return hash;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace tavorin::bench
