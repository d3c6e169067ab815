// gen_thread OUT [MEGABYTES] [SEED] [--no-hash] [--dense]: writes a synthetic
// hash thread.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ThreadGenerator.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_thread OUT [MEGABYTES] [SEED] [--no-hash] [--dense]\n");
        return 2;
    }
    tavorin::bench::ThreadShape shape;
    int positional = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-hash") == 0) {
            shape.hashes = false;
        } else if (std::strcmp(argv[i], "--dense") == 0) {
            shape.dense = true;
        } else if (positional++ == 0) {
            // Only arguments that are no flags advance the counter, so "5 --dense 7" still means
            // size 5 and seed 7. Fractions work: 0.5 gives 524288 bytes.
            shape.bytes = static_cast<std::uint64_t>(std::atof(argv[i]) * (1 << 20));
        } else {
            shape.seed = static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10));
        }
    }
    // Binary mode keeps the CR LF pairs as generated on systems that translate line ends.
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 2;
    }
    std::uint64_t n = tavorin::bench::WriteThread(out, shape);
    // Closing flushes what is still buffered, so a full disk may show only here.
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    std::printf("%s: %llu bytes\n", argv[1], static_cast<unsigned long long>(n));
    return 0;
}
