#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Synthetic hash threads in CP932 with CR LF line ends, as a viewer's copy of
// a thread would look: headers, hash lines of several shapes, file names on
// the line before their hash, longer Share hashes, replies, chatter, empty
// lines. The same seed gives the same bytes.
namespace tavorin::bench {

struct ThreadShape {
    std::uint64_t bytes = 40u << 20;  // stop after the post that passes this size
    std::uint32_t seed = 1;
    bool hashes = true;  // false: no line carries a hash (nor any 32-digit hex run)
    // Shorter posts, nearly all with hash lines: about 275,000 result lines
    // in 220,000 posts for 42 MB, against 213,000 in 125,000 otherwise.
    bool dense = false;
};

// Writes the thread to out; returns the number of bytes written.
std::uint64_t WriteThread(std::FILE* out, const ThreadShape& shape);

}  // namespace tavorin::bench
