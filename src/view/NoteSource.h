#pragma once
// The 注意 column: one more column at the right end of both result grids
// that the features beyond the classic window fill per row (warnings found
// in the answers, what is remembered of a hash). Each feature is a note
// source; the result view shows the column while at least one is enabled.
#include <vector>

#include "platform/GridNote.h"

namespace tavorin::platform {
class StringGrid;
}

namespace tavorin::view {

// One feature's part of a row's cell, CP932. A text beginning with "※" is
// an alert (shown with a warning sign, in red while colouring is on); the
// tip is shown on hover.
using RowNote = platform::GridNote;

class NoteSource {
public:
    virtual ~NoteSource() = default;
    // Whether the feature is on now; a disabled source is never asked.
    virtual bool Enabled() const = 0;
    // The notes of the grid's data rows after a rebuild: notes[r - 1] is
    // data row r, empty on entry. Read the rows through the grid's cells
    // (post number, file, trip, size, hash, capture: text/ResultColumns.h).
    virtual void Annotate(const platform::StringGrid& grid, std::vector<RowNote>& notes) = 0;
};

}  // namespace tavorin::view
