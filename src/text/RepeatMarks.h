#pragma once
// The comments the Winny grid shows after a rebuild: "NNNで既出" for a hash
// that an earlier row already holds (NNN is the post number of the topmost
// such row) and "追加済" for a hash that the download list holds, the repeat
// mark first. Hashes are compared byte for byte; a row without a hash gets
// no comment.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/StringList.h"

namespace tavorin::text {

struct MarkRow {
    std::string_view postNumber;  // grid column 0
    std::string_view hash;        // grid column 5
};

// The mark texts are passed in as CP932 bytes by the caller.
struct MarkTexts {
    std::string_view repeatSuffix;  // "で既出"
    std::string_view added;         // "追加済"
};

// One comment per row, in row order. Linear in rows plus download hashes.
std::vector<std::string> ComputeRepeatMarks(const std::vector<MarkRow>& rows,
                                            const base::StringList& downloadHashes,
                                            const MarkTexts& texts);

// The same marks by the literal pairwise comparison of every row with every
// row above it and with every download hash in file order. Quadratic; kept
// as the reference the indexed version is checked against.
std::vector<std::string> ComputeRepeatMarksPairwise(const std::vector<MarkRow>& rows,
                                                    const base::StringList& downloadHashes,
                                                    const MarkTexts& texts);

// The same marks for rebuild after rebuild of one list of lines, from what
// they depend on computed once: each line's hash as a number (once per list
// of lines) and whether the download list holds it (once per change of the
// download list). What is left for a rebuild is one pass over its rows with
// no text made: a repeat mark's text is made when its row's comment is first
// asked for.
class RepeatMarkCache {
public:
    // The two cells the marks read of line i, as views into the line.
    using RowOf = std::function<MarkRow(std::uint32_t)>;

    // Numbers the hashes of lines 0..count-1 (a line without one gets no
    // number) and forgets the download hashes and the marks.
    void SetLines(std::size_t count, const RowOf& rowOf);
    // Which numbered hashes the download list holds, until the next call or
    // SetLines; rowOf as given to SetLines.
    void SetDownloadHashes(const base::StringList& downloadHashes, const RowOf& rowOf);
    bool HasDownloadHashes() const noexcept { return hasDownload_; }

    // The marks of the rows, each given by its line (a line at most once),
    // exactly as ComputeRepeatMarks gives them for the rows' cells. Needs
    // SetLines and SetDownloadHashes. postOf gives the post numbers of the
    // comments asked for later: it must stay valid, with the lines, until
    // the next Mark or ClearMarks.
    void Mark(const std::vector<std::uint32_t>& rowLines, RowOf postOf, const MarkTexts& texts);
    // The comment of the line's row after the last Mark: empty for a line
    // that no row showed. Valid until the next Mark or ClearMarks. Not for
    // two threads at once: it makes the text on first use.
    std::string_view CommentOf(std::uint32_t line) const;
    // Every line's comment empty again.
    void ClearMarks();

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    // markOf_: no comment, the first row of a hash in the list, or a later
    // row (kLaterRow + the first row's line).
    static constexpr std::uint32_t kNoMark = 0;
    static constexpr std::uint32_t kFirstRow = 1;
    static constexpr std::uint32_t kLaterRow = 2;
    // What the last Mark found of one hash: its first row's line.
    struct Seen {
        std::uint32_t rebuild = 0;
        std::uint32_t firstLine = 0;
    };
    std::string_view MakeText(std::string_view a, std::string_view b, std::string_view c) const;

    std::vector<std::uint32_t> idOfLine_;  // kNone: no hash
    std::vector<std::uint32_t> lineOfId_;  // a line holding the hash
    std::vector<std::uint64_t> hashOfId_;  // HashBytes of it
    std::vector<unsigned char> added_;     // per hash: in the download list
    bool hasDownload_ = false;
    std::vector<Seen> seen_;  // per hash
    std::uint32_t rebuild_ = 0;
    std::vector<std::uint32_t> markOf_;  // per line
    bool marked_ = false;
    RowOf postOf_;
    std::string repeatSuffix_;
    std::string addedText_;
    // The repeat texts made so far, per first row's line (0: none yet, else
    // 1 + index into made_), in blocks that never move.
    mutable std::vector<std::uint32_t> textOfFirst_;
    mutable std::vector<std::string_view> made_;
    mutable std::vector<std::unique_ptr<char[]>> blocks_;
    mutable char* blockNext_ = nullptr;
    mutable std::size_t blockFree_ = 0;
};

}  // namespace tavorin::text
