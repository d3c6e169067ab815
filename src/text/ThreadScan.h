#pragma once
#include <string>
#include <string_view>

#include "text/PostHeader.h"

// The scan of one capture: its lines in, result lines out. A result line is
// "post number,comment,file name,trip,size,hash,capture file name,hash kind"
// with the post number written "%.3d" and the comment empty. The window, the
// batch mode and the benchmarks all scan through this one implementation.
namespace tavorin {

// Callbacks of one scan.
struct ScanSink {
    virtual ~ScanSink() = default;
    // Once per line, before the line is examined; paces the meter.
    virtual void OnLine() {}
    // Each result line, in the order found; trip is its field 4 (may be
    // empty). Both are valid only during the call. Trips repeat: the caller
    // keeps the first appearance of each.
    virtual void OnResult(const std::string& resultLine, std::string_view trip) = 0;
};

// Scans the lines of one capture fed one by one, each already cut by the
// text-file rule. Keeps the post number, the previous raw line and the hit
// flag between lines.
class ThreadScanner {
public:
    ThreadScanner(std::string captureName, std::string headerRule);

    void Feed(std::string_view rawLine, ScanSink& sink);
    // Feeds the lines of text by the text-file rule: LF ends a line and every
    // CR is dropped. text holds no 0x1A; a last line without LF counts, so
    // text must end with LF unless it is the end of the capture. last: text
    // ends the capture, so its last line is not kept for a next call.
    void FeedText(std::string_view text, ScanSink& sink, bool last = false);

    // True once some line carried a hash.
    bool Hit() const noexcept { return hit_; }
    int PostNumber() const noexcept { return post_; }

private:
    // hexRun: MayHoldHash(line), known already.
    void Examine(std::string_view line, std::string_view previous, bool hexRun, ScanSink& sink);

    std::string capture_;
    WordRule rule_;
    int post_ = 0;
    bool hit_ = false;
    std::string previous_;
    // Buffers kept between lines so that the loop does not allocate.
    std::string cleaned_;
    std::string converted_;
    std::string joined_;
    std::string result_;
};

// Reads the file by the text-file rule (0x1A ends it) in chunks and scans it;
// memory grows with the longest line, not with the file. Throws Error when
// the file cannot be opened or read. Returns the hit flag.
bool ScanThreadFile(const std::string& path, const std::string& captureName,
                    const std::string& headerRule, ScanSink& sink);

// The same over bytes in memory.
bool ScanThreadBytes(std::string_view bytes, const std::string& captureName,
                     const std::string& headerRule, ScanSink& sink);

// "%.3d" of a post number: 0 gives "000", 1000 gives "1000".
std::string FormatPostNumber(int number);

}  // namespace tavorin
