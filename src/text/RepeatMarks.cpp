#include "text/RepeatMarks.h"

#include <unordered_map>
#include <unordered_set>

namespace tavorin {

std::vector<std::string> ComputeRepeatMarks(const std::vector<MarkRow>& rows,
                                            const StringList& downloadHashes,
                                            const MarkTexts& texts)
{
    std::vector<std::string> comments(rows.size());
    std::unordered_set<std::string_view> inList;
    inList.reserve(downloadHashes.size());
    for (const std::string& h : downloadHashes) inList.insert(h);

    // The first row of each hash; later rows name its post number.
    std::unordered_map<std::string_view, std::size_t> firstRow;
    firstRow.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string_view hash = rows[r].hash;
        if (hash.empty()) continue;
        const auto [it, isFirst] = firstRow.try_emplace(hash, r);
        const bool added = inList.count(hash) != 0;
        if (isFirst && !added) continue;
        std::string& comment = comments[r];
        if (!isFirst) comment.append(rows[it->second].postNumber).append(texts.repeatSuffix);
        if (added) comment.append(texts.added);
    }
    return comments;
}

std::vector<std::string> ComputeRepeatMarksPairwise(const std::vector<MarkRow>& rows,
                                                    const StringList& downloadHashes,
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

}  // namespace tavorin
