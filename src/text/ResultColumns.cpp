#include "text/ResultColumns.h"

#include "text/TextFields.h"

namespace tavorin {

std::string ResultLine(std::string_view post, std::string_view comment, std::string_view file,
                       std::string_view trip, std::string_view size, std::string_view hash,
                       std::string_view capture, char kind)
{
    const std::size_t recordSize = file.size() + trip.size() + size.size() + hash.size() + 3;
    std::string line(ResultLineSize(post, comment, recordSize, capture), '\0');
    WriteResultLine(
        line.data(), post, comment,
        [&](char* out) {
            const std::string_view pieces[] = {file, trip, size, hash};
            for (std::size_t i = 0; i < std::size(pieces); ++i) {
                if (i > 0) *out++ = ',';
                if (!pieces[i].empty()) std::memcpy(out, pieces[i].data(), pieces[i].size());
                out += pieces[i].size();
            }
            return out;
        },
        capture, kind);
    return line;
}

std::string RowSummaryLine(std::string_view file, std::string_view trip, std::string_view size,
                           std::string_view hash)
{
    std::string line(file);
    line += ' ';
    line += trip;
    line += ' ';
    line += ReplaceAll(size, ".", ",");
    line += ' ';
    line += hash;
    return line;
}

}  // namespace tavorin
