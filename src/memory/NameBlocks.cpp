#include "memory/NameBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "base/Error.h"
#include "memory/Sqlite.h"
#include "text/PostHeader.h"
#include "text/TextFields.h"

namespace tavorin::memory {

namespace {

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

// The longest word the rule requires, or empty when it requires none. Cut
// as WordRule cuts: any word it requires occurs in every name it accepts,
// and the longest is the rarest as a rule.
std::string_view LongestRequiredWord(std::string_view rule)
{
    std::string_view best;
    while (true) {
        const std::string_view word = PopWord(rule);
        if (word.empty()) break;
        if (word.front() != '-' && word.size() > best.size()) best = word;
    }
    return best;
}

struct Scan {
    std::string_view word;
    const WordRule* rule;
    std::size_t most;
    std::atomic<std::size_t>* found;
    std::atomic<bool>* stop;
};

// Adds the prefix of every record of block whose name the rule accepts;
// false when the block is damaged (its records do not fill it). Only records around a raw
// occurrence of the required word are cut out and tested: the word occurs in the bytes of every
// name the rule accepts.
bool ScanBlock(std::string_view block, const Scan& scan, std::vector<std::string>& prefixes)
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
    if (scan.word.empty()) {
        while (p < end) {
            if (!ParseRecord(p, end, r)) return false;
            test(r);
            p = r.end;
        }
    } else if (p < end) {
        if (!ParseRecord(p, end, r)) return false;
        const char* from = p;
        const std::size_t w = scan.word.size();
        while (from < end) {
            const void* hit =
                ::memmem(from, static_cast<std::size_t>(end - from), scan.word.data(), w);
            if (!hit) break;
            const char* h = static_cast<const char*>(hit);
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
    if (added > 0 && scan.found->fetch_add(added) + added > scan.most) scan.stop->store(true);
    return true;
}

// Scans the blocks with ids in [first, last] on db.
void ScanBlocks(sqlite3* db, const std::string& path, std::int64_t first, std::int64_t last,
                const Scan& scan, std::vector<std::string>& prefixes, bool& damaged)
{
    sql::Statement blocks(db, "SELECT names FROM name_blocks WHERE id BETWEEN ?1 AND ?2", path);
    blocks.Bind(1, first);
    blocks.Bind(2, last);
    while (!scan.stop->load(std::memory_order_relaxed) && blocks.Step()) {
        if (!ScanBlock(blocks.Bytes(0), scan, prefixes)) {
            damaged = true;
            scan.stop->store(true);
        }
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
    if (prefix != prefix_) {
        prefix_.assign(prefix);
        names_.clear();
    } else if ((!names_.empty() && names_.back() == name) ||
               (names_.size() <= kDedupe &&
                std::find(names_.begin(), names_.end(), name) != names_.end())) {
        return;
    }
    // Past a few names under one prefix (hashes made alike on purpose) a
    // repeat costs a few bytes, which beats a search growing with the run.
    if (names_.size() < kDedupe) {
        names_.emplace_back(name);
    } else {
        names_.back().assign(name);
    }
    starts_.push_back(bytes_.size());
    PutNumber(bytes_, (std::uint64_t{name.size()} << 4) | prefix.size());
    bytes_.append(prefix);
    bytes_.append(name);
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
}

void AddNameBlocks(sqlite3* db, const std::string& path)
{
    sql::Exec(db, "CREATE TABLE name_blocks(id INTEGER PRIMARY KEY, names BLOB NOT NULL)", path);
    NameBlockWriter writer(db, path);
    sql::Statement all(db, "SELECT hash, name FROM sightings", path);
    while (all.Step()) writer.Add(all.Bytes(0), all.Bytes(1));
    writer.Flush();
}

std::optional<std::vector<HashRange>> MatchingRanges(sqlite3* db, const std::string& path,
                                                     std::string_view ruleText,
                                                     const WordRule& rule, std::size_t most)
{
    std::int64_t first = 0, last = -1, count = 0;
    {
        sql::Statement span(db, "SELECT min(id), max(id), count(*) FROM name_blocks", path);
        span.Step();
        count = span.Int(2);
        if (count > 0) {
            first = span.Int(0);
            last = span.Int(1);
        }
    }
    std::atomic<std::size_t> found{0};
    std::atomic<bool> stop{false};
    const Scan scan{LongestRequiredWord(ruleText), &rule, most, &found, &stop};
    // A few megabytes take a thread a few milliseconds; more are shared out,
    // each part on a connection of its own.
    const std::size_t threads =
        count <= 64 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::vector<std::string>> prefixes(threads);
    std::vector<char> damaged(threads, 0);
    if (threads == 1) {
        bool bad = false;
        ScanBlocks(db, path, first, last, scan, prefixes[0], bad);
        damaged[0] = bad;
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
                    bool bad = false;
                    ScanBlocks(reader.db, path, from, to, scan, prefixes[t], bad);
                    damaged[t] = bad;
                } catch (const std::exception& e) {
                    errors[t] = e.what();
                    stop.store(true);
                }
            });
        }
        for (std::thread& t : pool) t.join();
        for (const std::string& e : errors)
            if (!e.empty()) throw Error(e);
    }
    if (found.load() > most || std::count(damaged.begin(), damaged.end(), 1) > 0)
        return std::nullopt;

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
