#pragma once
// A generated thread (bench/ThreadGenerator) as bytes, through a file in a
// temporary directory: open_memstream is POSIX only and tmpfile may need
// the root of the drive on Windows.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "ThreadGenerator.h"
#include "support/TempDir.h"

namespace tavorin::testing {

inline std::string GeneratedThread(const bench::ThreadShape& shape)
{
    TempDir dir;
    const std::string path = dir / "thread.txt";
#ifdef _WIN32
    std::FILE* out = ::_wfopen(FsPath(path).c_str(), L"wb");
#else
    std::FILE* out = std::fopen(path.c_str(), "wb");
#endif
    if (out == nullptr) throw std::runtime_error("cannot write " + path);
    bench::WriteThread(out, shape);
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
    return ReadBytes(path);
}

}  // namespace tavorin::testing
