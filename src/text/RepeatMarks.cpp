#include "text/RepeatMarks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tavorin::text {

namespace {

// A hash over any bytes, eight at a time; hashes of real lists are random
// hex, but anything the user's files hold must work too.
std::uint64_t HashBytes(std::string_view s) noexcept
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, s.data() + i, 8);
        h = (h ^ chunk) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    // An empty text may have no storage at all: memcpy must not see its null.
    if (i < s.size()) std::memcpy(&tail, s.data() + i, s.size() - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// An open-addressing set of indexes into a list of texts: no node per entry,
// so a million rows cost one array, not a million allocations. Each slot
// keeps the upper half of the text's hash beside the index, so that a probe
// rarely has to look at the text itself, which lies elsewhere in memory.
class TextIndex {
public:
    explicit TextIndex(std::size_t expected)
    {
        std::size_t size = 16;
        while (size < expected * 2) size <<= 1;
        slots_.assign(size, 0);
        mask_ = size - 1;
    }

    // The index stored for an equal text, or stores `index` and returns it.
    template <typename TextOf>
    std::uint32_t FindOrAdd(std::string_view text, std::uint32_t index, const TextOf& textOf)
    {
        return FindOrAdd(text, HashBytes(text), index, textOf);
    }
    template <typename TextOf>
    std::uint32_t FindOrAdd(std::string_view text, std::uint64_t hash, std::uint32_t index,
                            const TextOf& textOf)
    {
        const std::uint64_t tag = hash & kTagMask;
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0) {
                slots_[at] = tag | (index + 1);
                return index;
            }
            const auto stored = static_cast<std::uint32_t>(slot - 1);
            if ((slot & kTagMask) == tag && textOf(stored) == text) return stored;
        }
    }

    template <typename TextOf>
    bool Contains(std::string_view text, std::uint64_t hash, const TextOf& textOf) const
    {
        const std::uint64_t tag = hash & kTagMask;
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0) return false;
            if ((slot & kTagMask) == tag && textOf(static_cast<std::uint32_t>(slot - 1)) == text)
                return true;
        }
    }

    // Contains for a text asked for only when a stored text may equal it.
    template <typename TextOf, typename Text>
    bool ContainsLazy(std::uint64_t hash, const TextOf& textOf, const Text& text) const
    {
        const std::uint64_t tag = hash & kTagMask;
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0) return false;
            if ((slot & kTagMask) == tag && textOf(static_cast<std::uint32_t>(slot - 1)) == text())
                return true;
        }
    }

    // Asks the memory for the slot a later probe will start at, so that the
    // probes of consecutive rows overlap their cache misses.
    void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

private:
    static constexpr std::uint64_t kTagMask = 0xFFFFFFFF00000000ull;
    std::vector<std::uint64_t> slots_;  // 0 empty, else tag | (index + 1)
    std::size_t mask_ = 0;
};

}  // namespace

std::vector<std::string> ComputeRepeatMarks(const std::vector<MarkRow>& rows,
                                            const base::StringList& downloadHashes,
                                            const MarkTexts& texts)
{
    std::vector<std::string> comments(rows.size());

    auto hashOfEntry = [&](std::uint32_t i) { return std::string_view(downloadHashes[i]); };
    TextIndex inList(downloadHashes.size());
    for (std::size_t i = 0; i < downloadHashes.size(); ++i)
        inList.FindOrAdd(downloadHashes[i], static_cast<std::uint32_t>(i), hashOfEntry);

    // The hashes first, in one pass whose loads do not wait on each other.
    std::vector<std::uint64_t> hashes(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) hashes[r] = HashBytes(rows[r].hash);

    // The first row of each hash; later rows name its post number.
    constexpr std::size_t kAhead = 16;
    auto hashOfRow = [&](std::uint32_t r) { return rows[r].hash; };
    TextIndex firstRow(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r + kAhead < rows.size()) {
            firstRow.Prefetch(hashes[r + kAhead]);
            inList.Prefetch(hashes[r + kAhead]);
        }
        const std::string_view hash = rows[r].hash;
        if (hash.empty()) continue;
        const std::uint32_t first =
            firstRow.FindOrAdd(hash, hashes[r], static_cast<std::uint32_t>(r), hashOfRow);
        const bool added = inList.Contains(hash, hashes[r], hashOfEntry);
        if (first == r && !added) continue;
        std::string& comment = comments[r];
        if (first != r) comment.append(rows[first].postNumber).append(texts.repeatSuffix);
        if (added) comment.append(texts.added);
    }
    return comments;
}

std::vector<std::string> ComputeRepeatMarksPairwise(const std::vector<MarkRow>& rows,
                                                    const base::StringList& downloadHashes,
                                                    const MarkTexts& texts)
{
    std::vector<std::string> comments(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].hash.empty()) continue;
        for (std::size_t f = 0; f < r; ++f) {
            if (rows[f].hash == rows[r].hash) {
                comments[r] = std::string(rows[f].postNumber) + std::string(texts.repeatSuffix);
                break;
            }
        }
        for (const std::string& h : downloadHashes) {
            if (h == rows[r].hash) {
                comments[r] += texts.added;
                break;
            }
        }
    }
    return comments;
}

void RepeatMarkCache::SetLines(std::size_t count, const RowOf& rowOf)
{
    ClearMarks();
    idOfLine_.assign(count, kNone);
    lineOfId_.clear();
    hashOfId_.clear();
    // The hash values a few lines ahead, so that the table's slot of each is
    // asked for before it is needed.
    constexpr std::size_t kAhead = 16;
    std::uint64_t ahead[kAhead];
    auto valueOf = [&](std::size_t i) {
        return HashBytes(rowOf(static_cast<std::uint32_t>(i)).hash);
    };
    {
        // Each hash's text once, side by side: most lines repeat a hash, and
        // comparing with this copy touches one place instead of a line far
        // away in memory.
        std::string texts;
        std::vector<std::uint32_t> ends;
        auto textOfId = [&](std::uint32_t id) {
            const std::uint32_t begin = id == 0 ? 0 : ends[id - 1];
            return std::string_view(texts).substr(begin, ends[id] - begin);
        };
        TextIndex ids(count);
        for (std::size_t i = 0; i < std::min(count, kAhead); ++i) {
            ahead[i] = valueOf(i);
            ids.Prefetch(ahead[i]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t value = ahead[i % kAhead];
            if (i + kAhead < count) {
                ahead[i % kAhead] = valueOf(i + kAhead);
                ids.Prefetch(ahead[i % kAhead]);
            }
            const std::string_view hash = rowOf(static_cast<std::uint32_t>(i)).hash;
            if (hash.empty()) continue;
            const auto next = static_cast<std::uint32_t>(lineOfId_.size());
            const std::uint32_t id = ids.FindOrAdd(hash, value, next, textOfId);
            if (id == next) {
                lineOfId_.push_back(static_cast<std::uint32_t>(i));
                hashOfId_.push_back(value);
                texts.append(hash);
                ends.push_back(static_cast<std::uint32_t>(texts.size()));
            }
            idOfLine_[i] = id;
        }
    }
    lineOfId_.shrink_to_fit();
    hashOfId_.shrink_to_fit();
    added_.assign(lineOfId_.size(), 0);
    hasDownload_ = false;
    seen_.assign(lineOfId_.size(), Seen{});
    rebuild_ = 0;
    markOf_.assign(count, kNoMark);
    textOfFirst_.assign(count, 0);
}

void RepeatMarkCache::SetDownloadHashes(const base::StringList& downloadHashes, const RowOf& rowOf)
{
    auto hashOfEntry = [&](std::uint32_t i) { return std::string_view(downloadHashes[i]); };
    TextIndex inList(downloadHashes.size());
    for (std::size_t i = 0; i < downloadHashes.size(); ++i)
        inList.FindOrAdd(downloadHashes[i], static_cast<std::uint32_t>(i), hashOfEntry);
    constexpr std::size_t kAhead = 16;
    for (std::size_t id = 0; id < lineOfId_.size(); ++id) {
        if (id + kAhead < lineOfId_.size()) inList.Prefetch(hashOfId_[id + kAhead]);
        // The line's text is read only when the list holds an equal hash value.
        added_[id] = inList.ContainsLazy(hashOfId_[id], hashOfEntry,
                                         [&] { return rowOf(lineOfId_[id]).hash; })
                         ? 1
                         : 0;
    }
    hasDownload_ = true;
}

void RepeatMarkCache::ClearMarks()
{
    if (!marked_) return;
    std::fill(markOf_.begin(), markOf_.end(), kNoMark);
    std::fill(textOfFirst_.begin(), textOfFirst_.end(), 0);
    made_.clear();
    blocks_.clear();
    blockNext_ = nullptr;
    blockFree_ = 0;
    postOf_ = nullptr;
    marked_ = false;
}

void RepeatMarkCache::Mark(const std::vector<std::uint32_t>& rowLines, RowOf postOf,
                           const MarkTexts& texts)
{
    ClearMarks();
    marked_ = true;
    postOf_ = std::move(postOf);
    repeatSuffix_.assign(texts.repeatSuffix);
    addedText_.assign(texts.added);
    // A new number for this rebuild makes every hash unseen at once; after
    // four billion rebuilds the numbers start again from cleared states.
    if (++rebuild_ == 0) {
        std::fill(seen_.begin(), seen_.end(), Seen{});
        rebuild_ = 1;
    }
    for (const std::uint32_t line : rowLines) {
        const std::uint32_t id = idOfLine_[line];
        if (id == kNone) continue;
        Seen& seen = seen_[id];
        if (seen.rebuild != rebuild_) {
            seen = {rebuild_, line};
            if (added_[id] != 0) markOf_[line] = kFirstRow;
        } else {
            markOf_[line] = kLaterRow + seen.firstLine;
        }
    }
}

std::string_view RepeatMarkCache::MakeText(std::string_view a, std::string_view b,
                                           std::string_view c) const
{
    constexpr std::size_t kBlockSize = 64 * 1024;
    const std::size_t size = a.size() + b.size() + c.size();
    if (size > blockFree_) {
        const std::size_t block = std::max(size, kBlockSize);
        blocks_.push_back(std::make_unique<char[]>(block));
        blockNext_ = blocks_.back().get();
        blockFree_ = block;
    }
    char* const begin = blockNext_;
    char* at = begin;
    for (const std::string_view part : {a, b, c}) {
        if (!part.empty()) std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    blockNext_ = at;
    blockFree_ -= size;
    return {begin, size};
}

std::string_view RepeatMarkCache::CommentOf(std::uint32_t line) const
{
    if (line >= markOf_.size()) return {};
    const std::uint32_t mark = markOf_[line];
    if (mark == kNoMark) return {};
    if (mark == kFirstRow) return addedText_;
    const std::uint32_t first = mark - kLaterRow;
    std::uint32_t& text = textOfFirst_[first];
    if (text == 0) {
        const bool added = added_[idOfLine_[first]] != 0;
        made_.push_back(MakeText(postOf_(first).postNumber, repeatSuffix_,
                                 added ? std::string_view(addedText_) : std::string_view()));
        text = static_cast<std::uint32_t>(made_.size());
    }
    return made_[text - 1];
}

}  // namespace tavorin::text
