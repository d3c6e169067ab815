// A million rows must sort within a second. The rows are cut into chunks, one
// per core: each chunk makes its texts' collation keys once, into one
// contiguous block, and sorts itself comparing an 8-byte prefix (the rest of
// a key is only read when prefixes tie); the sorted chunks are then merged
// pairwise, also in parallel. No thread outlives the call.
#include "view/SortKeys.h"

#include <unicode/ucol.h>

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "platform/Cp932Codec.h"

namespace tavorin::view {
namespace {

// Below this many texts per thread, starting a thread costs more than it saves.
constexpr std::size_t kMinTextsPerThread = 20000;
constexpr unsigned kMaxThreads = 16;

// The keys of one chunk of texts, end to end.
struct KeyBlock {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> ends;  // key i is [ends[i-1], ends[i])
};

struct Entry {
    std::uint64_t prefix;  // first 8 key bytes, big-endian, zero-padded
    const std::uint8_t* key;
    std::uint32_t size;
    int index;
};

// Opened like QCollator opens it for this locale and case blindness, so the
// order is the one the rest of Qt shows. Null without a locale.
UCollator* OpenCollator(const QLocale& locale)
{
    if (locale.language() == QLocale::C) return nullptr;
    const QByteArray name = locale.bcp47Name().toLatin1().replace('-', '_');
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) return nullptr;  // folded code points still sort sensibly
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);  // case blind
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    return collator;
}

void AppendKey(const UCollator* collator, const QString& text, std::vector<std::uint8_t>& out)
{
    if (collator == nullptr) {
        // Without a locale there is no case-blind collation, so fold first.
        const QByteArray folded = text.toCaseFolded().toUtf8();
        out.insert(out.end(), folded.begin(), folded.end());
        return;
    }
    const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<std::int32_t>(text.size());
    const std::size_t at = out.size();
    std::size_t room = 16 + 2 * static_cast<std::size_t>(length);
    for (;;) {
        out.resize(at + room);
        const auto size = static_cast<std::size_t>(ucol_getSortKey(
            collator, chars, length, out.data() + at, static_cast<std::int32_t>(room)));
        if (size <= room) {
            out.resize(at + size);
            return;
        }
        room = size;
    }
}

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

std::uint64_t PrefixOf(const std::uint8_t* key, std::size_t size)
{
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) prefix = (prefix << 8) | (i < size ? key[i] : 0u);
    return prefix;
}

bool Before(const Entry& a, const Entry& b)
{
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const std::uint32_t common = std::min(a.size, b.size);
    if (common > 8) {
        const int c = std::memcmp(a.key + 8, b.key + 8, common - 8);
        if (c != 0) return c < 0;
    }
    if (a.size != b.size) return a.size < b.size;
    return a.index < b.index;  // equal keys keep their order
}

// Runs task(0) .. task(count - 1) at once, task(0) on this thread, and
// returns when all are done; the first exception of any is rethrown here.
void RunTogether(std::size_t count, const std::function<void(std::size_t)>& task)
{
    std::exception_ptr failure;
    std::mutex failureLock;
    auto guarded = [&](std::size_t i) {
        try {
            task(i);
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        workers.reserve(count);
        for (std::size_t i = 1; i < count; ++i) workers.emplace_back(guarded, i);
        guarded(0);
    }  // joined here
    if (failure) std::rethrow_exception(failure);
}

// One chunk's keys into its block, and its entries sorted.
void SortChunk(const UCollator* collator, const std::vector<std::string_view>& texts,
               std::size_t begin, std::size_t end, KeyBlock& block, Entry* entries)
{
    block.bytes.reserve((end - begin) * 48);
    block.ends.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        AppendKey(collator, platform::FromCp932(texts[i]), block.bytes);
        block.ends.push_back(block.bytes.size());
    }
    // Pointers into the block only now that it has stopped growing.
    std::size_t from = 0;
    for (std::size_t i = 0; i < end - begin; ++i) {
        const std::uint8_t* key = block.bytes.data() + from;
        const std::size_t size = block.ends[i] - from;
        entries[i] = {PrefixOf(key, size), key, static_cast<std::uint32_t>(size),
                      static_cast<int>(begin + i)};
        from = block.ends[i];
    }
    std::sort(entries, entries + (end - begin), Before);
}

}  // namespace

std::vector<int> CollationOrder(const std::vector<std::string_view>& cp932Texts)
{
    const std::size_t n = cp932Texts.size();
    const CollatorPtr collator{OpenCollator(QLocale())};

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t chunks =
        std::clamp<std::size_t>(n / kMinTextsPerThread, 1, std::min(cores, kMaxThreads));
    std::vector<std::size_t> starts(chunks + 1);
    for (std::size_t c = 0; c <= chunks; ++c) starts[c] = n * c / chunks;
    // A collator is not for two threads at once: each chunk gets a copy.
    std::vector<CollatorPtr> copies(chunks);
    for (CollatorPtr& copy : copies) {
        if (!collator) break;
        UErrorCode status = U_ZERO_ERROR;
        copy.reset(ucol_clone(collator.get(), &status));
        if (U_FAILURE(status) || !copy) throw std::bad_alloc();
    }

    std::vector<KeyBlock> blocks(chunks);
    std::vector<Entry> entries(n);
    RunTogether(chunks, [&](std::size_t c) {
        SortChunk(copies[c].get(), cp932Texts, starts[c], starts[c + 1], blocks[c],
                  entries.data() + starts[c]);
    });

    // The index breaks every tie, so merging keeps equal texts in order.
    std::vector<Entry> merged(n);
    for (std::size_t width = 1; width < chunks; width *= 2) {
        const std::size_t pairs = (chunks + 2 * width - 1) / (2 * width);
        RunTogether(pairs, [&](std::size_t p) {
            const std::size_t first = 2 * width * p;
            const std::size_t lo = starts[first];
            const std::size_t mid = starts[std::min(first + width, chunks)];
            const std::size_t hi = starts[std::min(first + 2 * width, chunks)];
            std::merge(entries.begin() + lo, entries.begin() + mid, entries.begin() + mid,
                       entries.begin() + hi, merged.begin() + lo, Before);
        });
        entries.swap(merged);
    }

    std::vector<int> order;
    order.reserve(n);
    for (const Entry& e : entries) order.push_back(e.index);
    return order;
}

}  // namespace tavorin::view
