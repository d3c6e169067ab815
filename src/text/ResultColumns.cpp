#include "text/ResultColumns.h"

#include "text/TextFields.h"

namespace tavorin {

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
