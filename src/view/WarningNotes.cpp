// The warning summary of every row, one index per capture.
#include "view/WarningNotes.h"

#include <string_view>
#include <system_error>

#include "base/Error.h"
#include "base/TextFile.h"
#include "platform/Cp932Codec.h"
#include "platform/StringGrid.h"
#include "settings/Unit3.h"
#include "text/AnswerWarnings.h"
#include "text/PostIndex.h"
#include "text/ResultColumns.h"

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

WarningNotes::WarningNotes(const TiniUnit3& settings, std::string tempDir)
    : settings_(settings), tempDir_(std::move(tempDir))
{
}

WarningNotes::~WarningNotes() = default;

bool WarningNotes::Enabled() const { return settings_.WarnSummary == 1; }

std::shared_ptr<const PostIndex> WarningNotes::IndexOf(const std::string& capture)
{
    if (!BareName(capture)) return nullptr;
    const std::filesystem::path path(tempDir_ + platform::NativePathFromCp932(capture));
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return nullptr;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return nullptr;

    Cached& cached = cache_[capture];
    cached.lastUse = annotateCalls_;
    if (cached.index && cached.size == size && cached.written == written &&
        cached.headerRule == settings_.ResName)
        return cached.index;
    cached.index.reset();
    try {
        cached.index =
            std::make_shared<const PostIndex>(ReadWholeFile(path.string()), settings_.ResName);
    } catch (const Error&) {
        cache_.erase(capture);
        return nullptr;
    }
    ++indexBuilds_;
    cached.size = size;
    cached.written = written;
    cached.headerRule = settings_.ResName;
    return cached.index;
}

void WarningNotes::Annotate(const platform::StringGrid& grid, std::vector<RowNote>& notes)
{
    ++annotateCalls_;
    std::vector<char>& warns = warns_[&grid];
    warns.assign(notes.size(), 0);

    // The rows of each capture, captures in the order they first appear.
    std::vector<std::string> captures;
    std::unordered_map<std::string_view, std::vector<int>> rowsOf;
    for (int r = 1; r <= static_cast<int>(notes.size()); ++r) {
        const std::string_view capture = grid.Cell(kCaptureCol, r);
        auto [it, added] = rowsOf.try_emplace(capture);
        if (added) captures.emplace_back(capture);
        it->second.push_back(r);
    }

    const std::vector<std::string> words = WarningWords(settings_.NetuZoWord);
    const AnchorRule rule = settings_.WideAnchors == 1 ? AnchorRule::Wide : AnchorRule::Plain;
    for (const std::string& capture : captures) {
        const std::vector<int>& rows = rowsOf.find(capture)->second;
        const std::shared_ptr<const PostIndex> index = IndexOf(capture);
        if (!index) continue;
        std::vector<AnswerRow> answerRows;
        answerRows.reserve(rows.size());
        for (int r : rows)
            answerRows.push_back({grid.Cell(kPostCol, r), grid.Cell(kHashCol, r), capture});
        const std::vector<WarningSummary> summaries =
            SummarizeWarnings(*index, rule, words, answerRows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!summaries[i].Warns()) continue;
            const auto at = static_cast<std::size_t>(rows[i] - 1);
            notes[at] = RowNote{WarningLabelCp932(summaries[i]), WarningTooltip(summaries[i])};
            warns[at] = 1;
        }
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
