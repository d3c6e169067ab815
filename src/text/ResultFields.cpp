#include "text/ResultFields.h"

#include "text/TextFields.h"

namespace tavorin::text {

void ResultFields::Split(std::string_view line)
{
    count = 0;
    cells = 0;
    std::string_view rest = line;
    if (rest.empty()) {
        field[count++] = rest;
        return;
    }
    while (count < kMaxField) {
        const std::size_t before = rest.size();
        field[count] = PopField(rest);
        ++count;
        cells = std::min(count, kMaxCells);
        if (!rest.empty()) continue;
        // "x," ends in an empty field that PopField never delivers but
        // NthField does.
        if (field[count - 1].size() != before && count < kMaxField) field[count++] = rest;
        break;
    }
}

}  // namespace tavorin::text
