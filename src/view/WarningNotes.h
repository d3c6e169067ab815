#pragma once
// The warnings of the answers in the 注意 column: for every row, the warning
// words found in the posts that its answers pane would show, computed for all
// rows of one capture at once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "view/NoteSource.h"

class TiniUnit3;

namespace tavorin {
class PostIndex;
}

namespace tavorin::view {

class WarningNotes : public NoteSource {
public:
    // tempDir holds the captures (native, ending with "/").
    WarningNotes(const TiniUnit3& settings, std::string tempDir);
    ~WarningNotes() override;

    // On while WarnSummary is 1.
    bool Enabled() const override;
    // Every row's summary: "※" and the first warning word, "(N)" when N > 1
    // answers warn; the tip lists each warning line with its post number. The
    // rows of a capture that cannot be read get none: clicking such a row
    // says why.
    void Annotate(const platform::StringGrid& grid, std::vector<RowNote>& notes) override;

    // Whether data row r of the grid warned when it was last annotated.
    bool Warns(const platform::StringGrid& grid, int row) const;

    // For tests: how often rows were annotated and captures indexed.
    int AnnotateCalls() const { return annotateCalls_; }
    int IndexBuilds() const { return indexBuilds_; }

private:
    struct Cached {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        std::string headerRule;
        std::shared_ptr<const PostIndex> index;
        int lastUse = 0;
    };
    std::shared_ptr<const PostIndex> IndexOf(const std::string& capture);

    const TiniUnit3& settings_;
    std::string tempDir_;
    // The indexes of the captures the last two annotations used (both grids
    // of one rebuild share them), kept while their files stay unchanged.
    std::unordered_map<std::string, Cached> cache_;
    std::unordered_map<const platform::StringGrid*, std::vector<char>> warns_;
    int annotateCalls_ = 0;
    int indexBuilds_ = 0;
};

}  // namespace tavorin::view
