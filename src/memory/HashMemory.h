#pragma once
// The hash memory: every hash the scans have met and every hash this program
// appended to download.txt, kept across runs in AppDir/Tavorin.db (SQLite,
// write-ahead log). All text is kept as the program's CP932 bytes (BLOBs), so
// what goes in comes out byte for byte, invalid Shift_JIS included.
//
// Recordings and appends write a small recent tier whose rows stand for the
// main rows of the same key; MergeStep moves them into the main tables a
// hash range at a time. Every reader reads both tiers, so what a merge has
// or has not moved yet never shows.
//
// Every failure throws tavorin::base::Error with a message in Japanese that the
// caller shows as it stands; the caller then goes on without the memory (the
// scan, the grids and download.txt never depend on it).
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tavorin::text {
class NameRule;
}

namespace tavorin::memory {

// One row's label for the grid's 注意 column, by priority: appended before,
// seen under other names, seen in earlier captures.
struct MemoryLabel {
    enum class Kind { None, Fetched, Alias, Seen };
    Kind kind = Kind::None;
    // Fetched: 0. Alias: the number of other file names. Seen: the number of
    // earlier captures.
    int count = 0;
    // Fetched: the time of the last append (local wall-clock seconds, see
    // WallClock below).
    std::int64_t time = 0;
    std::string text;   // CP932: "取得済 MM/DD", "別名N", "既出N", or empty
    std::string hover;  // CP932, Alias only: one line per other name with its dates
};

// One line of the history search: one hash with one name, size and trip.
struct HistoryRow {
    std::string hash;
    std::string name;
    std::string size;
    std::string trip;
    char kind = '1';             // '1' Winny, '2' Share
    std::int64_t firstSeen = 0;  // wall-clock seconds of the capture; 0: never scanned
    std::int64_t lastSeen = 0;
    std::string firstCapture;  // capture names (CP932)
    std::string lastCapture;
    std::int64_t appended = 0;  // wall-clock seconds of the last append; 0: never appended
};

struct MemoryStats {
    std::int64_t bytes = 0;  // the database with its log files
    std::int64_t hashes = 0;
    std::int64_t sightings = 0;  // distinct (hash, name, size, trip)
};

class HistoryQuery;
struct LabelCache;

class HashMemory {
public:
    static constexpr const char* kFileName = "Tavorin.db";
    // The schema this program writes; a file with a higher version is
    // refused untouched.
    static constexpr int kSchemaVersion = 4;
    // The recent hashes at which a merge is due. The recent tier is quick to
    // write (270,000 lines take 0.5-0.7 s against 10 million remembered
    // hashes, into an empty tier or one that holds them all already), but
    // every lookup reads it first, and a known hash recorded again is held
    // twice until the merge: so it is merged soon, and small recordings still
    // gather first.
    static constexpr std::int64_t kMergeStart = 20'000;
    // The recent hashes past which `tavorin scan --remember` merges before
    // it exits. Larger than kMergeStart, since the run waits for the merge:
    // rarer, bigger merges cost less in all (each main page is written once
    // however many recent rows land on it), and a recording into a recent
    // tier this full costs about what it costs into an empty one.
    static constexpr std::int64_t kBatchMergeStart = 500'000;
    // The hashes one merge step moves: a step takes a small part of a second
    // even against millions of remembered hashes, so the labels never wait
    // long behind one.
    static constexpr std::int64_t kMergeStepHashes = 1'000;

    struct Options {
        bool create = true;           // false: a missing file is an error, none is made
        int busyMilliseconds = 2000;  // how long to wait for another copy's lock
        // Called inside the transaction of RecordScan after half of its rows
        // are written; tests end the process there to show that a crash
        // leaves the database as it was before the scan.
        std::function<void()> midRecord;
        // Called inside the transaction of MergeStep once the rows are in the
        // main tables and before they leave the recent ones.
        std::function<void()> midMerge;
        std::int64_t mergeStepHashes = kMergeStepHashes;
        std::int64_t mergeStart = kMergeStart;  // see MergeDue
        // A search by words first looks through the packed names: when at
        // most this many can match (up to four times as many when half of
        // the names are read before they pass it), it reads only the rows
        // of their hashes, else it streams every sighting (which gives
        // common words their first page at once). 0: always stream.
        std::size_t fewNames = 5000;
        // The bytes past which a block of the recent tier is cut; 0 for what
        // fits the file's pages. Tests make it small to get many blocks.
        std::size_t recentBlockBytes = 0;
    };

    // Opens (or creates) dir + "Tavorin.db"; dir ends with "/". A file that
    // is not a database or is truncated is renamed "Tavorin.db.YYYYMMDDHHNNSS.broken"
    // and a new one is made; MovedAside() then names it, and the caller
    // should tell the user. Throws Error when the database cannot be used.
    static std::unique_ptr<HashMemory> Open(const std::string& dir);
    static std::unique_ptr<HashMemory> Open(const std::string& dir, Options options);
    ~HashMemory();
    HashMemory(const HashMemory&) = delete;
    HashMemory& operator=(const HashMemory&) = delete;

    const std::string& Path() const { return path_; }
    // The native path the corrupt file was moved to at Open, or empty.
    const std::string& MovedAside() const { return movedAside_; }
    // The message to show about MovedAside(), in Japanese (UTF-8), or empty.
    std::string MovedAsideMessage() const;

    // Records the result lines of one scan of captureName (a bare name such
    // as "20050101123456.TXT": its date and time are the capture's; another
    // name takes the time of the call) in one transaction: all or nothing.
    // Lines are result lines of the scan (8 fields); others are passed over.
    // Recording the same capture again adds nothing new.
    void RecordScan(std::string_view captureName, const std::vector<std::string>& resultLines);

    // Records the hashes (field 5) of lines appended to download.txt at the
    // given time, in one transaction. Lines without a hash are passed over.
    void RecordAppends(const std::vector<std::string>& downloadLines, std::time_t when);

    // The labels of result lines (8 fields), one per line in order. The
    // hashes of the rows are kept in memory (those of RecordScan too), so a
    // rebuild after a search or a filter change reads nothing from the file;
    // a commit by another copy of the program drops them. "Earlier"
    // captures of a row are the remembered captures holding its hash whose
    // date and time are strictly before those of the row's own capture
    // (field 7); the row's own capture never counts. A row whose capture the
    // memory does not know counts every capture before its name's date and
    // time (all of them when the name holds none).
    std::vector<MemoryLabel> Labels(const std::vector<std::string_view>& resultLines);
    std::vector<MemoryLabel> Labels(const std::vector<std::string>& resultLines);

    // The history search. text is a word rule as in the keyword filter
    // (required words, "-" before a word that must be absent; a full-width
    // space parts words too), tested against each remembered file name; a
    // text that is exactly one remembered hash finds that hash instead. Rows
    // come in the byte order of their hashes, as they are found: the query
    // streams, so the first page comes at once even over millions of hashes
    // when the words are common; words that few names (or none) hold are
    // found through the packed names without reading every sighting.
    HistoryQuery Search(std::string_view text);
    // The same with names in place of the word rule: a text that is exactly
    // one remembered hash still finds that hash, every other text keeps the
    // rows whose file name names accepts (every sighting is read).
    HistoryQuery Search(std::string_view text, std::shared_ptr<const text::NameRule> names);

    // The number of hashes in the recent tier, and whether it holds at
    // least Options::mergeStart of them.
    std::int64_t RecentHashes();
    bool MergeDue() { return RecentHashes() >= options_.mergeStart; }
    // Moves the first hashes of the recent tier (in byte order, at most
    // Options::mergeStepHashes) with their sightings into the main tables,
    // in one transaction. True while the recent tier holds more.
    bool MergeStep();
    void MergeAll();
    // Copies what the log holds into the file. Commits leave that to this,
    // to the merge steps and to the last connection that closes: a copy
    // writes the pages to disk once more. Best effort: a reader of another
    // copy of the program only delays it.
    void Checkpoint();

    // Empties the memory (the file stays, smaller).
    void Clear();
    MemoryStats Stats();

    // The label texts from their parts, CP932.
    static std::string LabelText(const MemoryLabel& label);

    sqlite3* Handle() { return db_; }

private:
    HashMemory(std::string path, Options options);
    void OpenOrRecover();
    void PrepareSchema();
    void SyncCache();
    std::int64_t CaptureId(std::string_view name, std::int64_t taken);

    std::string path_;
    Options options_;
    std::string movedAside_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<memory::LabelCache> cache_;
};

// Rows of one history search, fetched a page at a time. Must not outlive
// the HashMemory that made it.
class HistoryQuery {
public:
    HistoryQuery(HistoryQuery&&) noexcept;
    HistoryQuery& operator=(HistoryQuery&&) noexcept;
    ~HistoryQuery();

    // Up to max more rows; fewer (or none) once the search is done.
    std::vector<HistoryRow> Next(std::size_t max);
    bool Done() const { return done_; }

private:
    friend class HashMemory;
    struct State;
    explicit HistoryQuery(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    bool done_ = false;
};

// Local wall-clock time as seconds, as if the wall clock were UTC: what the
// capture names hold, free of time zones. FormatWallClock gives
// "YYYY/MM/DD HH:NN:SS".
std::int64_t WallClock(std::time_t when);
std::string FormatWallClock(std::int64_t wall);
// The date and time of a capture name "YYYYMMDDHHNNSS..." or -1.
std::int64_t CaptureTime(std::string_view captureName);

}  // namespace tavorin::memory
