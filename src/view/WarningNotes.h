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

namespace tavorin::settings {
class Settings;
}

namespace tavorin::text {
class AnswerFinder;
class PostIndex;
enum class AnchorRule;
}  // namespace tavorin::text

namespace tavorin::view {

class WarningNotes : public NoteSource {
public:
    // tempDir holds the captures (native, ending with "/").
    WarningNotes(const settings::Settings& settings, std::string tempDir);
    ~WarningNotes() override;

    // On while WarnSummary is 1.
    bool Enabled() const override;
    // Every row's summary: "※" and the first warning word, "(N)" when N > 1
    // answers warn; the tip lists each warning line with its post number (the
    // first kTipLines of them, then how many more). The rows of a capture
    // that cannot be read get none: clicking such a row says why.
    void Annotate(const platform::StringGrid& grid, std::vector<RowNote>& notes) override;

    // Whether data row r of the grid warned when it was last annotated.
    bool Warns(const platform::StringGrid& grid, int row) const;

    static constexpr std::size_t kTipLines = 20;

    // For tests: how often rows were annotated, captures indexed and the
    // answers of a capture's posts found.
    int AnnotateCalls() const { return annotateCalls_; }
    int IndexBuilds() const { return indexBuilds_; }
    int FinderBuilds() const { return finderBuilds_; }

private:
    struct Cached {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        std::string headerRule;
        std::shared_ptr<const text::PostIndex> index;
        // The finder over index, for the rule and words it was made with;
        // it goes before the index it refers to.
        std::unique_ptr<text::AnswerFinder> finder;
        int rule = -1;
        std::vector<std::string> words;
        int lastUse = 0;
    };
    Cached* IndexOf(const std::string& capture);
    text::AnswerFinder& FinderOf(Cached& cached, text::AnchorRule rule,
                                 const std::vector<std::string>& words);

    const settings::Settings& settings_;
    std::string tempDir_;
    // The indexes of the captures the last two annotations used (both grids
    // of one rebuild share them), kept while their files stay unchanged.
    std::unordered_map<std::string, Cached> cache_;
    std::unordered_map<const platform::StringGrid*, std::vector<char>> warns_;
    int annotateCalls_ = 0;
    int indexBuilds_ = 0;
    int finderBuilds_ = 0;
};

}  // namespace tavorin::view
