#pragma once
#include <algorithm>
#include <string_view>

namespace tavorin {

// One pass over a comma record gives both what NthField would answer for
// fields 1 to 8 and the fields that cutting with PopField delivers while the
// rest of the line is not empty (at most the first seven: the grid cells),
// without copying. Views into the line.
struct ResultFields {
    static constexpr int kMaxField = 8;
    static constexpr int kMaxCells = 7;

    std::string_view field[kMaxField];
    int count = 0;  // fields NthField can reach (>= 1)
    int cells = 0;  // of those, the ones PopField delivers (<= kMaxCells)

    void Split(std::string_view line);

    // NthField (line, n) for n <= 8: past the last field, the last one.
    std::string_view Nth(int n) const { return field[std::clamp(n, 1, count) - 1]; }
};

}  // namespace tavorin
