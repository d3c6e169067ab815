#pragma once
#include <algorithm>
#include <string_view>

#include "text/ResultColumns.h"

namespace tavorin::text {

// One pass over a result line gives both what NthField would answer for
// fields 1 to 8 and the fields that cutting with PopField delivers while the
// rest of the line is not empty (at most the first seven: the grid cells),
// without copying. Views into the line, read by name.
struct ResultFields {
    static constexpr int kMaxField = kWinnyFieldIndex + 1;
    static constexpr int kMaxCells = kGridColumns;

    std::string_view field[kMaxField];
    int count = 0;  // fields NthField can reach (>= 1)
    int cells = 0;  // of those, the ones PopField delivers (<= kMaxCells)

    void Split(std::string_view line);

    // NthField (line, n) for n <= 8: past the last field, the last one.
    std::string_view Nth(int n) const { return field[std::clamp(n, 1, count) - 1]; }

    // The fields by name, as NthField reads them (past the line's last field,
    // that last one).
    std::string_view At(int column) const { return Nth(FieldNumber(column)); }
    std::string_view post() const { return At(kPostCol); }
    std::string_view comment() const { return At(kCommentCol); }
    std::string_view file() const { return At(kFileCol); }
    std::string_view trip() const { return At(kTripCol); }
    std::string_view size() const { return At(kSizeCol); }
    std::string_view hash() const { return At(kHashCol); }
    std::string_view capture() const { return At(kCaptureCol); }
    bool isWinny() const { return At(kWinnyFieldIndex) == kWinnyMark; }
    // Whether the line reaches the field of the column (or the winny field).
    bool reaches(int column) const { return count > column; }
    // The grid cell of the column when the line delivers one (PopField).
    bool hasCell(int column) const { return cells > column; }
};

}  // namespace tavorin::text
