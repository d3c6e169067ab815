// The warning summary of every row, one index per capture.
#include "view/WarningNotes.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "base/Error.h"
#include "base/TextFile.h"
#include "base/Utf8Path.h"
#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "text/AnswerWarnings.h"
#include "text/PostIndex.h"
#include "text/ResultColumns.h"
#include "view/RowBlocks.h"

namespace tavorin::view {

namespace {

// A capture is a bare name inside TEMP; a hand-edited saved set must not make
// us read a file elsewhere.
bool BareName(std::string_view name)
{
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

WarningNotes::WarningNotes(const settings::Settings& settings, std::string tempDir)
    : settings_(settings), tempDir_(std::move(tempDir))
{
}

WarningNotes::~WarningNotes() = default;

bool WarningNotes::Enabled() const { return settings_.warnSummary; }

WarningNotes::Cached* WarningNotes::IndexOf(const std::string& capture)
{
    if (!BareName(capture)) return nullptr;
    const std::filesystem::path path =
        base::PathFromUtf8(tempDir_ + platform::NativePathFromCp932(capture));
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return nullptr;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return nullptr;

    Cached& cached = cache_[capture];
    cached.lastUse = annotateCalls_;
    if (cached.index && cached.size == size && cached.written == written &&
        cached.headerRule == settings_.postHeaderRule)
        return &cached;
    cached.finder.reset();
    cached.index.reset();
    try {
        cached.index = std::make_shared<const text::PostIndex>(base::ReadWholeFile(path.string()),
                                                               settings_.postHeaderRule);
    } catch (const base::Error&) {
        cache_.erase(capture);
        return nullptr;
    }
    ++indexBuilds_;
    cached.size = size;
    cached.written = written;
    cached.headerRule = settings_.postHeaderRule;
    return &cached;
}

text::AnswerFinder& WarningNotes::FinderOf(Cached& cached, text::AnchorRule rule,
                                           const std::vector<std::string>& words)
{
    if (!cached.finder || cached.rule != static_cast<int>(rule) || cached.words != words) {
        cached.finder.reset();
        cached.finder = std::make_unique<text::AnswerFinder>(*cached.index, rule, words);
        cached.rule = static_cast<int>(rule);
        cached.words = words;
        ++finderBuilds_;
    }
    return *cached.finder;
}

void WarningNotes::Annotate(const platform::StringGrid& grid, std::vector<RowNote>& notes)
{
    ++annotateCalls_;
    std::vector<char>& warns = warns_[&grid];
    warns.assign(notes.size(), 0);

    // The cells of every row, read in blocks side by side (the grid only
    // reads meanwhile), and whether a row is of the capture of the row
    // before it in its block.
    const std::size_t count = notes.size();
    std::vector<text::AnswerRow> all(count);
    std::vector<char> sameCapture(count, 0);
    InBlocks(count, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const int r = static_cast<int>(i) + 1;
            const std::string_view capture = grid.Cell(text::kCaptureCol, r);
            all[i] = {grid.Cell(text::kPostCol, r), grid.Cell(text::kHashCol, r), capture};
            sameCapture[i] = i > from && capture == all[i - 1].capture;
        }
    });
    // The rows of each capture, captures in the order they first appear.
    struct Group {
        std::string capture;
        std::vector<std::size_t> rows;  // indices into all
    };
    std::vector<Group> groups;
    std::unordered_map<std::string_view, std::size_t> groupOf;
    std::size_t group = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!sameCapture[i]) {
            const auto [it, added] = groupOf.try_emplace(all[i].capture, groups.size());
            if (added) groups.push_back({std::string(all[i].capture), {}});
            group = it->second;
        }
        groups[group].rows.push_back(i);
    }

    const std::vector<std::string> words = text::WarningWords(settings_.warningWords);
    const text::AnchorRule rule =
        settings_.wideAnchors ? text::AnchorRule::Wide : text::AnchorRule::Plain;
    for (const Group& g : groups) {
        Cached* cached = IndexOf(g.capture);
        if (!cached) continue;
        // The finder lasts while the capture, the rule and the words do, so
        // a rebuild that only filters looks its rows up; after Prepare it
        // only reads, and many rows are summarised in blocks side by side,
        // each writing its own rows.
        text::AnswerFinder& finder = FinderOf(*cached, rule, words);
        std::vector<text::AnswerRow> mine;
        if (groups.size() > 1) {
            mine.reserve(g.rows.size());
            for (std::size_t i : g.rows) mine.push_back(all[i]);
        }
        finder.Prepare(groups.size() > 1 ? mine : all);
        InBlocks(g.rows.size(), [&](std::size_t from, std::size_t to) {
            for (std::size_t k = from; k < to; ++k) {
                const std::size_t at = g.rows[k];
                const text::WarningSummary summary = finder.Summary(all[at], kTipLines);
                if (!summary.Warns()) continue;
                notes[at] =
                    RowNote{text::WarningLabelCp932(summary), text::WarningTooltip(summary)};
                warns[at] = 1;
            }
        });
    }

    // Captures neither this nor the previous annotation used are let go.
    for (auto it = cache_.begin(); it != cache_.end();)
        it = it->second.lastUse + 1 < annotateCalls_ ? cache_.erase(it) : std::next(it);
}

bool WarningNotes::Warns(const platform::StringGrid& grid, int row) const
{
    const auto it = warns_.find(&grid);
    if (it == warns_.end() || row < 1 || row > static_cast<int>(it->second.size())) return false;
    return it->second[static_cast<std::size_t>(row - 1)] != 0;
}

}  // namespace tavorin::view
