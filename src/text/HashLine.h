#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Recognizes the lines of a thread that carry a file hash. A hash record is
// "file name,trip,size,hash"; the empty record stands for a line without one.
namespace tavorin::text {

// The hash kind of a token: '0' no hash, '1' exactly 32 hexadecimal digits
// (Winny), '2' longer than 32 bytes whose first 32 are hexadecimal (Share).
char HashKind(std::string_view token) noexcept;

struct HashRecord {
    std::string record;  // empty when the line has no hash
    char kind = '0';
};

// The record and kind of the leftmost hash token of the line, after its
// full-width spaces became half-width ones.
HashRecord FindHashRecord(std::string_view line);

// The record built around the given hash token of the line (taken as it is).
std::string BuildHashRecord(std::string_view line, std::string_view hash);

// Building blocks of the two above, for the thread scan's hot loop, which
// keeps its buffers between lines.

// False only when FindHashRecord(line) is certainly empty: the line holds no
// run of 32 hexadecimal digits. Looks at about one byte in 32 of other text.
bool MayHoldHash(std::string_view line) noexcept;

// The line with its full-width spaces made half-width; the line itself when
// it holds none, else a view of scratch.
std::string_view ConvertFullWidthSpaces(std::string_view line, std::string& scratch);

// The leftmost token (space or comma separated) of an already converted line
// whose kind is not '0', and that kind; '0' and an empty token when none.
char FindHashToken(std::string_view converted, std::string_view& token) noexcept;

// Appends BuildHashRecord(line, hash) to out. Returns false when the record's
// file name is empty (the line holds no "."), which makes the scan join lines.
bool AppendHashRecord(std::string& out, std::string_view line, std::string_view hash);

// Where the first run of 32 hexadecimal digits of the line begins; npos when
// there is none (MayHoldHash is false).
std::size_t FirstHexRun(std::string_view line) noexcept;

// The steps above for one line at a time, with the line's bytes classified
// once into the places of its separators, which every step reads: the scan's
// cost per hash line. Gives exactly the answers of the routines above; a line
// too long for the places goes through them. The record is measured before it
// is written, so that it can be written straight where it is wanted.
class HashLineParser {
public:
    HashLineParser();
    ~HashLineParser();
    HashLineParser(const HashLineParser&) = delete;
    HashLineParser& operator=(const HashLineParser&) = delete;

    // FindHashToken(ConvertFullWidthSpaces(line)); the token is Hash().
    // firstRun is FirstHexRun(line). The line must stay valid until its
    // record is written.
    char Find(std::string_view line, std::size_t firstRun);
    std::string_view Hash() const noexcept { return hash_; }

    // After a Find that found a token: lays out the record of
    // AppendHashRecord(ConvertFullWidthSpaces(line), Hash()), and returns
    // false when its file name is empty.
    bool Lay();
    // Lays out instead the record of AppendHashRecord(joined, Hash()); joined
    // must stay valid until the record is written.
    void LayJoined(std::string_view joined);
    // The size of the record laid out, and its bytes written at out; returns
    // their end.
    std::size_t RecordSize() const noexcept;
    char* PutRecord(char* out) const noexcept;

    struct Marks;
    struct Layout;

private:
    bool LayLong(bool hasName);

    std::unique_ptr<Marks> marks_;  // of the line, when it fits
    std::unique_ptr<Layout> layout_;
    std::string_view line_;
    std::string scratch_;
    std::string_view converted_;  // of a line too long for the marks
    std::string_view hash_;
    std::string long_;  // the record of a line too long for the marks
};

}  // namespace tavorin::text
