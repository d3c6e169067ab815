/*
 * Builds a whole result line from its cells, and the one-line summary of a row.
 */
#include "text/ResultColumns.h"

#include "text/TextFields.h"

namespace tavorin::text {

std::string ResultLine(const ResultCells& c)
{
    // The 3 counts the commas between the record's four pieces; WriteResultLine adds the ones
    // around the record.
    const std::size_t recordSize =
        c.file.size() + c.trip.size() + c.size.size() + c.hash.size() + 3;
    std::string line(ResultLineSize(c.post, c.comment, recordSize, c.capture), '\0');
    WriteResultLine(
        line.data(), c.post, c.comment,
        [&](char* out) {
            const std::string_view pieces[] = {c.file, c.trip, c.size, c.hash};
            for (std::size_t i = 0; i < std::size(pieces); ++i) {
                if (i > 0) *out++ = ',';
                // A cell left unset is a view with a null pointer, which memcpy must not get even
                // for zero bytes.
                if (!pieces[i].empty()) std::memcpy(out, pieces[i].data(), pieces[i].size());
                out += pieces[i].size();
            }
            return out;
        },
        c.capture, c.kind);
    return line;
}

std::string RowSummaryLine(std::string_view file, std::string_view trip, std::string_view size,
                           std::string_view hash)
{
    std::string line(file);
    line += ' ';
    line += trip;
    line += ' ';
    // A size stored as "1.234" comes out as "1,234".
    line += ReplaceAll(size, ".", ",");
    line += ' ';
    line += hash;
    return line;
}

}  // namespace tavorin::text
