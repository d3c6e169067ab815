#pragma once
// The thread scan on several threads: the inside of ScanThreadBytes and
// ScanThreadFile for big captures.
#include <cstdint>
#include <string>
#include <string_view>

#include "text/ThreadScan.h"

namespace tavorin::text::parallel {

// True when a capture of size bytes is worth cutting into chunks.
bool UsesThreads(const ScanPlan& plan, std::uint64_t size);

// bytes holds no 0x1A.
bool ScanBytes(std::string_view bytes, const std::string& captureName,
               const std::string& headerRule, ScanSink& sink, const ScanPlan& plan);

// Reads fd to its end or its first 0x1A; path names the file in errors.
bool ScanFile(int fd, const std::string& path, const std::string& captureName,
              const std::string& headerRule, ScanSink& sink, const ScanPlan& plan);

}  // namespace tavorin::text::parallel
