#include "memory/NameBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

#include "base/Error.h"
#include "memory/Sqlite.h"
#include "text/PostHeader.h"
#include "text/TextFields.h"

namespace tavorin::memory {

namespace {

// The blocks a search looks through on its own thread at a time, and at
// most in all (16 MB) before it shares out the rest.
constexpr std::int64_t kProbeBlocks = 16;
constexpr std::int64_t kProbeMost = 256;

// The most names under one prefix that a new name is compared with.
constexpr std::size_t kDedupe = 32;

void PutNumber(std::string& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// The first occurrence of word (not empty) in [p, end), or null. glibc's
// memmem slows down on the short words people type (two to four bytes, one
// or two Japanese characters); here the word's first and last bytes are
// tested at 16 places at once, and only where both agree is the rest
// compared.
const char* Find(const char* p, const char* end, std::string_view word)
{
    const std::size_t k = word.size();
    if (static_cast<std::size_t>(end - p) < k) return nullptr;
    if (k == 1)
        return static_cast<const char*>(std::memchr(p, word[0], static_cast<std::size_t>(end - p)));
    using Bytes = unsigned char __attribute__((vector_size(16)));
    Bytes head, tail;
    for (int i = 0; i < 16; ++i) {
        head[i] = static_cast<unsigned char>(word.front());
        tail[i] = static_cast<unsigned char>(word.back());
    }
    auto rest = [&](const char* at) { return std::memcmp(at + 1, word.data() + 1, k - 2) == 0; };
    while (static_cast<std::size_t>(end - p) >= 16 + k - 1) {
        Bytes a, b;
        std::memcpy(&a, p, 16);
        std::memcpy(&b, p + k - 1, 16);
        const auto both = (a == head) & (b == tail);
        std::uint64_t halves[2];
        std::memcpy(halves, &both, 16);
        if (halves[0] | halves[1]) {
            for (int i = 0; i < 16; ++i)
                if (both[i] && rest(p + i)) return p + i;
        }
        p += 16;
    }
    for (; static_cast<std::size_t>(end - p) >= k; ++p)
        if (p[0] == word.front() && p[k - 1] == word.back() && rest(p)) return p;
    return nullptr;
}

struct Record {
    std::string_view prefix;
    std::string_view name;
    const char* end = nullptr;
};

// The record at p; false when the bytes from p on are no whole record.
bool ParseRecord(const char* p, const char* end, Record& r)
{
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        if (p == end || shift > 63) return false;
        const auto c = static_cast<unsigned char>(*p++);
        v |= std::uint64_t{c & 0x7fu} << shift;
        if (!(c & 0x80)) break;
    }
    const std::size_t prefix = v & 15;
    const std::uint64_t name = v >> 4;
    const auto left = static_cast<std::size_t>(end - p);
    if (prefix > kHashPrefix || left < prefix || left - prefix < name) return false;
    r.prefix = {p, prefix};
    r.name = {p + prefix, static_cast<std::size_t>(name)};
    r.end = p + prefix + name;
    return true;
}

// The words the rule requires, cut as WordRule cuts them: each occurs in
// every name the rule accepts.
std::vector<std::string_view> RequiredWords(std::string_view rule)
{
    std::vector<std::string_view> words;
    while (true) {
        const std::string_view word = text::PopWord(rule);
        if (word.empty()) break;
        if (word.front() != '-') words.push_back(word);
    }
    return words;
}

// The word of words found least often in sample (the longer on a tie): the
// one whose occurrences cost the fewest names to test.
std::string_view Rarest(std::string_view sample, const std::vector<std::string_view>& words)
{
    std::string_view best;
    std::size_t fewest = SIZE_MAX;
    for (const std::string_view w : words) {
        std::size_t n = 0;
        const char* p = sample.data();
        const char* const end = p + sample.size();
        while (n <= fewest) {  // one past the fewest tells a tie from a loss
            const char* hit = Find(p, end, w);
            if (!hit) break;
            ++n;
            p = hit + 1;
        }
        if (n < fewest || (n == fewest && w.size() > best.size())) {
            fewest = n;
            best = w;
        }
    }
    return best;
}

struct Scan {
    std::vector<std::string_view> words;  // required by the rule
    const text::WordRule* rule;
    std::size_t most;
    std::int64_t blocks;              // in the table
    std::atomic<std::size_t>* found;  // names the rule accepts
    std::atomic<std::int64_t>* done;  // blocks looked through
    std::atomic<bool>* stop;

    // Past most names the rows stream instead, unless most of the blocks
    // are behind: then the rest costs less than the stream would, up to
    // four times most.
    void Count(std::size_t added) const
    {
        const std::size_t now = found->fetch_add(added) + added;
        if (now > 4 * most || (now > most && 2 * done->load() < blocks)) stop->store(true);
    }
};

// Adds the prefix of every record of block whose name the rule accepts;
// false when the block is damaged (its records do not fill it). With a
// word, only the records around its raw occurrences are cut out and
// tested: it occurs in the bytes of every name the rule accepts.
bool ScanBlock(std::string_view block, std::string_view word, const Scan& scan,
               std::vector<std::string>& prefixes)
{
    const char* p = block.data();
    const char* const end = p + block.size();
    Record r;
    std::size_t added = 0;
    auto test = [&](const Record& rec) {
        if (scan.rule->Matches(rec.name)) {
            prefixes.emplace_back(rec.prefix);
            ++added;
        }
    };
    if (word.empty()) {
        while (p < end) {
            if (!ParseRecord(p, end, r)) return false;
            test(r);
            p = r.end;
        }
    } else if (p < end) {
        if (!ParseRecord(p, end, r)) return false;
        const char* from = p;
        const std::size_t w = word.size();
        while (from < end) {
            const char* h = Find(from, end, word);
            if (!h) break;
            while (r.end <= h)
                if (!ParseRecord(r.end, end, r)) return false;
            const char* name = r.name.data();
            if (h >= name && h + w <= name + r.name.size()) {
                test(r);
                from = r.end;
            } else {
                from = h + 1;  // in the record's head, or across its end
            }
        }
        // The records must fill the block exactly, or their lengths lie.
        while (r.end < end)
            if (!ParseRecord(r.end, end, r)) return false;
    }
    scan.done->fetch_add(1);
    if (added > 0) scan.Count(added);
    return true;
}

// Scans the blocks with ids in [first, last] on db; a damaged one stops
// the search as too many names would.
void ScanBlocks(sqlite3* db, const std::string& path, std::int64_t first, std::int64_t last,
                const Scan& scan, std::vector<std::string>& prefixes)
{
    sql::Statement blocks(db, "SELECT names FROM name_blocks WHERE id BETWEEN ?1 AND ?2", path);
    blocks.Bind(1, first);
    blocks.Bind(2, last);
    std::string_view word;
    bool chosen = false;
    while (!scan.stop->load(std::memory_order_relaxed) && blocks.Step()) {
        const std::string_view block = blocks.Bytes(0);
        if (!chosen) word = Rarest(block, scan.words);
        chosen = true;
        if (!ScanBlock(block, word, scan, prefixes)) scan.stop->store(true);
    }
}

// The first string after every string that starts with prefix; false when
// there is none (the prefix is all 0xff bytes, or empty).
bool After(std::string prefix, std::string& out)
{
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xff) prefix.pop_back();
    if (prefix.empty()) return false;
    prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    out = std::move(prefix);
    return true;
}

}  // namespace

void NameBlockWriter::Add(std::string_view hash, std::string_view name)
{
    if (name.empty()) return;
    const std::string_view prefix = hash.substr(0, std::min(hash.size(), kHashPrefix));
    auto added = [&](const std::pair<std::size_t, std::size_t>& at) {
        return std::string_view(bytes_).substr(at.first, at.second) == name;
    };
    if (prefix != prefix_) {
        prefix_.assign(prefix);
        names_.clear();
    } else if ((!names_.empty() && added(names_.back())) ||
               (names_.size() <= kDedupe && std::any_of(names_.begin(), names_.end(), added))) {
        return;
    }
    starts_.push_back(bytes_.size());
    PutNumber(bytes_, (std::uint64_t{name.size()} << 4) | prefix.size());
    bytes_.append(prefix);
    const std::pair<std::size_t, std::size_t> at{bytes_.size(), name.size()};
    bytes_.append(name);
    // Past a few names under one prefix (hashes made alike on purpose) a
    // repeat costs a few bytes, which beats a search growing with the run.
    if (names_.size() < kDedupe) {
        names_.push_back(at);
    } else {
        names_.back() = at;
    }
    // Long recordings and the migration go out a few blocks at a time.
    if (bytes_.size() >= 16 * kBlockBytes) Flush();
}

void NameBlockWriter::Flush()
{
    if (bytes_.empty()) return;
    std::int64_t lastId = 0;
    std::size_t room = 0;
    {
        sql::Statement last(
            db_, "SELECT id, length(names) FROM name_blocks ORDER BY id DESC LIMIT 1", path_);
        if (last.Step()) {
            lastId = last.Int(0);
            const auto size = static_cast<std::size_t>(last.Int(1));
            room = size < kBlockBytes ? kBlockBytes - size : 0;
        }
    }
    starts_.push_back(bytes_.size());
    std::size_t k = 0;  // the first record not written yet
    // The end of the records from k on that fit in limit bytes (at least one).
    auto cut = [&](std::size_t limit, bool atLeastOne) {
        std::size_t e = k;
        while (e + 1 < starts_.size() && starts_[e + 1] - starts_[k] <= limit) ++e;
        if (e == k && atLeastOne) e = k + 1;
        return e;
    };
    if (room > 0) {
        const std::size_t e = cut(room, false);
        if (e > k) {
            sql::Statement top(db_, "UPDATE name_blocks SET names = names || ?2 WHERE id = ?1",
                               path_);
            top.Bind(1, lastId);
            top.Bind(2, std::string_view(bytes_).substr(starts_[k], starts_[e] - starts_[k]));
            top.Step();
            k = e;
        }
    }
    sql::Statement add(db_, "INSERT INTO name_blocks(names) VALUES(?1)", path_);
    while (k + 1 < starts_.size()) {
        const std::size_t e = cut(kBlockBytes, true);
        add.Bind(1, std::string_view(bytes_).substr(starts_[k], starts_[e] - starts_[k]));
        add.Step();
        add.Reset();
        k = e;
    }
    bytes_.clear();
    starts_.clear();
    names_.clear();
}

void AddNameBlocks(sqlite3* db, const std::string& path)
{
    sql::Exec(db, "CREATE TABLE name_blocks(id INTEGER PRIMARY KEY, names BLOB NOT NULL)", path);
    NameBlockWriter writer(db, path);
    // Both tiers in hash order, as the writer takes them: a merge of two
    // ordered cursors (a name in both is packed once).
    sql::Statement main(db, "SELECT hash, name FROM sightings ORDER BY hash, name, size, trip",
                        path);
    sql::Statement recent(
        db, "SELECT hash, name FROM recent_sightings ORDER BY hash, name, size, trip", path);
    bool inMain = main.Step();
    bool inRecent = recent.Step();
    while (inMain || inRecent) {
        const bool fromRecent =
            inRecent && (!inMain || std::pair(recent.Bytes(0), recent.Bytes(1)) <
                                        std::pair(main.Bytes(0), main.Bytes(1)));
        sql::Statement& at = fromRecent ? recent : main;
        writer.Add(at.Bytes(0), at.Bytes(1));
        (fromRecent ? inRecent : inMain) = at.Step();
    }
    writer.Flush();
}

std::optional<std::vector<HashRange>> MatchingRanges(sqlite3* db, const std::string& path,
                                                     std::string_view ruleText,
                                                     const text::WordRule& rule, std::size_t most)
{
    std::int64_t first = 0, last = -1;
    {
        // Apart: together (or with count) they would read every page of
        // the table instead of its two ends.
        sql::Statement low(db, "SELECT min(id) FROM name_blocks", path);
        sql::Statement high(db, "SELECT max(id) FROM name_blocks", path);
        low.Step();
        high.Step();
        if (!low.IsNull(0)) {
            first = low.Int(0);
            last = high.Int(0);
        }
    }
    std::atomic<std::size_t> found{0};
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> done{0};
    const Scan scan{RequiredWords(ruleText), &rule, most, last - first + 1, &found, &done, &stop};
    // The newest and the oldest blocks on the calling thread: a common word
    // has its many names there and is settled at once. While the names
    // found so far promise more than most, more of the newest; the rest,
    // when more than a few megabytes, are shared out, each part on a
    // connection of its own.
    std::vector<std::vector<std::string>> prefixes(1);
    std::int64_t scanned = 0;
    auto probe = [&](std::int64_t from, std::int64_t to) {
        ScanBlocks(db, path, from, to, scan, prefixes[0]);
        scanned += to - from + 1;
    };
    for (int round = 0; first <= last && !stop.load() && scanned < kProbeMost; ++round) {
        if (round == 1) {
            const std::int64_t to = std::min(last, first + kProbeBlocks - 1);
            probe(first, to);
            first = to + 1;
        } else {
            const std::int64_t from = std::max(first, last - kProbeBlocks + 1);
            probe(from, last);
            last = from - 1;
        }
        const double promised = static_cast<double>(found.load()) *
                                static_cast<double>(scanned + last - first + 1) /
                                static_cast<double>(scanned);
        if (round >= 1 && promised < 2.0 * static_cast<double>(most)) break;
    }
    const std::size_t threads =
        last - first < 64 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    prefixes.resize(1 + threads);
    if (stop.load() || first > last) {
        // settled on this thread
    } else if (threads == 1) {
        ScanBlocks(db, path, first, last, scan, prefixes[1]);
    } else {
        std::vector<std::string> errors(threads);
        std::vector<std::thread> pool;
        const std::int64_t span = last - first + 1;
        for (std::size_t t = 0; t < threads; ++t) {
            const std::int64_t from =
                first + span * static_cast<std::int64_t>(t) / static_cast<std::int64_t>(threads);
            const std::int64_t to =
                first +
                span * static_cast<std::int64_t>(t + 1) / static_cast<std::int64_t>(threads) - 1;
            pool.emplace_back([&, t, from, to] {
                try {
                    const sql::Reader reader(path);
                    ScanBlocks(reader.db, path, from, to, scan, prefixes[1 + t]);
                } catch (const std::exception& e) {
                    errors[t] = e.what();
                    stop.store(true);
                }
            });
        }
        for (std::thread& t : pool) t.join();
        for (const std::string& e : errors)
            if (!e.empty()) throw base::Error(e);
    }
    if (stop.load()) return std::nullopt;  // too many names, or a damaged block

    std::vector<std::string> all;
    for (std::vector<std::string>& part : prefixes)
        for (std::string& p : part) all.push_back(std::move(p));
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // A shorter prefix (a short hash) covers the longer ones after it.
    std::vector<HashRange> ranges;
    for (std::string& p : all) {
        HashRange r;
        r.bounded = After(p, r.high);
        r.low = std::move(p);
        if (!ranges.empty()) {
            HashRange& back = ranges.back();
            if (!back.bounded || r.low < back.high) {
                if (back.bounded && (!r.bounded || back.high < r.high)) {
                    back.high = r.high;
                    back.bounded = r.bounded;
                }
                continue;
            }
        }
        ranges.push_back(std::move(r));
    }
    return ranges;
}

}  // namespace tavorin::memory
