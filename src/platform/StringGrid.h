#pragma once
#include <QAbstractTableModel>
#include <QTableView>

class QColor;
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GridNote.h"

namespace tavorin::platform {

class StringGridModel;

// Where data rows can live instead of the grid: the owner of a list of
// records hands the grid indexes into it, and the grid asks for a record's
// cells only when it needs them.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Writes the first cells (at most max) of the record at index; returns
    // how many. The cells stay valid while the record does.
    virtual int CellsOf(std::uint32_t index, std::string_view* cells, int max) const = 0;
    // The one cell col of the record (col < max), as CellsOf gives it; a
    // source whose cells differ in cost answers it without the others.
    virtual std::string_view CellOf(std::uint32_t index, int col, int max) const;
};

// The string-grid stand-in: a QTableView over our own model of CP932 cells.
// Rows are numbered as the form code knows them: row 0 is the fixed header
// row (shown as the view's horizontal header), data rows start at 1, and
// RowCount() counts the header row too. Columns are 0-based. The grid never
// has fewer than one data row through this API (SetRowCount(2) is the
// cleared state).
//
// Click event (OnClick) as a VCL grid raises it: after a left click on a data
// row (on release), also on the row already selected; after a keyboard move;
// when the program sets the selected row to another row, before SetRow
// returns. Never when cells or the row count change.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(int colCount, QWidget* parent = nullptr);
    ~StringGrid() override;

    int Tag = 0;

    int ColCount() const;
    int RowCount() const;         // header row included
    void SetRowCount(int count);  // a larger count adds blank rows at the end

    std::string_view Cell(int col, int row) const;  // empty beyond the grid
    void SetCell(int col, int row, std::string_view cp932);
    void ClearRow(int row);

    // The note column: one more column at the right end, after the columns
    // the grid was made with, whose cells the program computes per row
    // (warnings, what is remembered of a hash) rather than takes from a
    // result line. Off, the grid has exactly its own columns and holds no
    // notes. Notes move with their rows and go with ClearRow; Cell and
    // SetCell reach them at NoteCol() like any other cell. A note that begins
    // with "※" is an alert: shown with "⚠" in its place, in the alert colour
    // when one is set; its tip (CP932, lines) is the cell's tool tip.
    void SetNoteColumn(bool on, std::string_view headerCp932);
    bool HasNoteColumn() const;
    int NoteCol() const;  // -1 while off
    void SetNote(int row, std::string_view noteCp932, std::string_view tipCp932);
    // Every data row's note at once (notes[r - 1] is data row r; missing
    // ones are empty): taken over, not copied, for a million rows.
    void SetNotes(std::vector<GridNote>&& notes);
    std::string_view NoteTip(int row) const;
    void SetNoteAlertColor(const QColor& color);  // an invalid colour: none

    // Bulk form for filling and sorting a million rows cheaply: the cells of
    // one data row, and a new order of the data rows (order[i] = old row of
    // new row i + 1, both 1-based data rows). SetRowCells writes the first
    // cells.size() cells of the row and leaves the others as they are.
    std::vector<std::string> RowCells(int row) const;
    void SetRowCells(int row, const std::vector<std::string_view>& cells);
    void SetRowCells(int row, const std::string_view* cells, int count);
    void PermuteDataRows(const std::vector<int>& order);

    // Rows by reference: the data rows become indexes.size() rows (one blank
    // row for none), row i + 1 showing the cells of indexes[i] in source,
    // copying nothing. Everything above works on them as on other rows: a
    // cell written by the program is kept by the grid for its row and wins
    // over the record's. The grid reads source and its records until the
    // next SetSourceRows or DetachSourceRows: whoever changes or frees them
    // calls one of those first.
    void SetSourceRows(const RowSource* source, std::vector<std::uint32_t> indexes);
    // The rows keep what they show, copied into the grid, and the source is
    // never read again. Cheap on a cleared grid.
    void DetachSourceRows();

    // A rebuild between BeginUpdate and EndUpdate resets the view once
    // instead of signalling every row. The view must not be asked for its
    // rows meanwhile (no SetRow); the selected row follows the row count as
    // it would outside, and EndUpdate puts the selection back. Nests.
    void BeginUpdate();
    void EndUpdate();
    class UpdateScope {
    public:
        explicit UpdateScope(StringGrid* grid) : grid_(grid) { grid_->BeginUpdate(); }
        ~UpdateScope() { grid_->EndUpdate(); }
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        StringGrid* grid_;
    };

    int Row() const;  // the selected (current) row, >= 1
    // The data row at a point of the grid (as OnMouseDown gives it), or -1
    // beside the rows.
    int RowAt(int x, int y) const;
    void SetRow(int row);

    struct Rect {
        int left, top, right, bottom;
    };
    Rect Selection() const;  // top <= bottom, data rows

    int ColWidth(int col) const;
    void SetColWidth(int col, int width);  // 0 hides the column (negative too)

    // Events of the form code.
    std::function<void(StringGrid*)> OnClick;
    std::function<void(StringGrid*)> OnDblClick;
    std::function<void(StringGrid*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>
        OnMouseDown;
    // The copy key (Ctrl+C): set, it takes the place of the view's copy of
    // the current cell.
    std::function<void(StringGrid*)> OnCopy;
    // The tool tip of a cell outside the note column (col, data row), asked
    // when the mouse rests on it; an empty text shows none.
    std::function<QString(const StringGrid&, int col, int row)> OnCellTip;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void RaiseClick();
    void RaiseMouseDown(QMouseEvent* event);
    int CurrentColumn() const;
    // Puts the current row and the selected rows back after the model was
    // reset or shrunk, without a click event.
    void RestoreSelection(int current, int top, int bottom);

    StringGridModel* model_;
    std::vector<int> widths_;
    int currentRow_ = 1;
    // The selection kept across an update, clamped as the row count changes.
    int savedCurrent_ = 1;
    int savedTop_ = 1;
    int savedBottom_ = 1;
    bool leftPressOnRow_ = false;  // a left press on a data row awaits its release
};

}  // namespace tavorin::platform
