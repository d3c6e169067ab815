/*
 * Implements a table of CP932 strings on Qt's model/view classes, with grid row 0 as the header
 * and data rows from 1. The model keeps the text, either packed per row or looked up through a
 * RowSource by record index, and converts a cell to QString when the view asks for it. The widget
 * subtracts one to get model rows, keeps column widths and the selection, and passes mouse and key
 * actions to callbacks. Bulk changes go between BeginUpdate and EndUpdate: the calls nest, single
 * change signals are held back, and the outermost end resets the model and puts the selection
 * back.
 */
#include "platform/StringGrid.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/Error.h"
#include "platform/Cp932Codec.h"

namespace tavorin::platform {

std::string_view RowSource::CellOf(std::uint32_t index, int col, int max) const
{
    // The grid asks for at most the 16 cells of its source rows.
    std::string_view cells[16];
    // The local array holds views, not text, so the text that CellsOf points them at has to
    // outlive this call. A column at or past the count returned reads as blank; col itself must
    // not be negative.
    const int n = CellsOf(index, cells, std::min(max, 16));
    return col < n ? cells[col] : std::string_view();
}

// Storage of a million rows must stay small and cheap to fill: a row is one
// std::string holding the end offset of every cell followed by the cell
// bytes, and a blank row is the empty string (no allocation at all).
class StringGridModel : public QAbstractTableModel {
public:
    // Starts with one blank data row, and later changes keep at least one, so the widget can rely
    // on grid row 1 being there.
    StringGridModel(int cols, QObject* parent)
        : QAbstractTableModel(parent), cols_(std::max(cols, 1)), rows_(1)
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A valid parent is a cell, and the cells of a flat table have no children.
        return parent.isValid() ? 0 : DataRows();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : Cols();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) return {};
        const int row = index.row();
        if (index.column() == cols_) return NoteData(row, role);
        // Only the text of visible cells is ever converted; every other role
        // answers an empty variant, which allocates nothing.
        if (role != Qt::DisplayRole) return {};
        return FromCp932(Cell(index.column(), row));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        if (section == cols_ && hasNotes_) return FromCp932(noteHeader_);
        if (section < 0 || section >= cols_) return {};
        return FromCp932(CellOf(header_, section));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid()) return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    int Cols() const { return cols_ + (hasNotes_ ? 1 : 0); }
    int FieldCols() const { return cols_; }
    // source_ decides which vector holds the rows; the other one is empty, so code that switches
    // between them has to change source_ and both vectors within one update.
    int DataRows() const { return static_cast<int>(source_ ? indexes_.size() : rows_.size()); }
    bool Updating() const { return updating_ > 0; }
    bool HasNotes() const { return hasNotes_; }

    // row -1 is the header row.
    std::string_view Cell(int col, int row) const
    {
        if (row < -1 || row >= DataRows()) return {};
        if (col == cols_ && hasNotes_) {
            if (row < 0) return noteHeader_;
            return static_cast<std::size_t>(row) < notes_.size()
                       ? std::string_view(notes_[static_cast<std::size_t>(row)].text)
                       : std::string_view();
        }
        if (col < 0 || col >= cols_) return {};
        if (row < 0) return CellOf(header_, col);
        if (!source_) return CellOf(rows_[static_cast<std::size_t>(row)], col);
        // The bit decides, not the text: a cell the program blanked must hide the record's text,
        // while an untouched cell shows it.
        if (Written(row, col)) return OwnCell(row, col);
        const std::uint32_t index = indexes_[static_cast<std::size_t>(row)];
        if (index == kNoRecord) return {};
        return source_->CellOf(index, col, std::min(cols_, kMostSourceCells));
    }

    // Switches to rows by reference: grid row r then shows record indexes[r - 1]. The source is
    // kept as a bare pointer, so it must not be null and must live until Detach or the next
    // SetSource. Packed rows, written cells and notes are dropped; the header stays.
    void SetSource(const RowSource* source, std::vector<std::uint32_t> indexes)
    {
        // Checked before BeginUpdate, so a throw leaves the rows as they were and no reset open.
        // The note column is not part of cols_ and does not count.
        if (cols_ > kMostSourceCells) throw base::Error("内部エラー: 参照する行の列が多すぎます");
        BeginUpdate();
        std::vector<std::string>().swap(rows_);
        ForgetOwnCells();
        std::vector<GridNote>().swap(notes_);
        // An empty list still gives one data row, which has no record and reads as blank.
        if (indexes.empty()) indexes.push_back(kNoRecord);
        indexes_ = std::move(indexes);
        source_ = source;
        EndUpdate();
    }

    // Turns rows by reference into packed rows with the same text. Row count, header and notes
    // stay as they are, and afterwards the source is no longer read.
    void Detach()
    {
        if (!source_) return;
        std::vector<std::string> rows(indexes_.size());
        // All rows are copied before anything is changed, because PackedOf reads through source_,
        // indexes_ and the written cells that are given up below.
        for (int r = 0; r < DataRows(); ++r) rows[static_cast<std::size_t>(r)] = PackedOf(r);
        BeginUpdate();
        source_ = nullptr;
        std::vector<std::uint32_t>().swap(indexes_);
        ForgetOwnCells();
        rows_.swap(rows);
        EndUpdate();
    }

    // The note column: kept beside the packed rows, so turning it on or off
    // never repacks a million rows, and a grid without it pays nothing.
    void SetHasNotes(bool on, std::string header)
    {
        if (on == hasNotes_) {
            noteHeader_ = std::move(header);
            if (on && !Updating()) emit headerDataChanged(Qt::Horizontal, cols_, cols_);
            return;
        }
        if (on) {
            // hasNotes_ changes between the begin and end signals because columnCount depends on
            // it and the view must see the count change there. During an update the reset at its
            // end tells the view instead.
            if (!Updating()) beginInsertColumns(QModelIndex(), cols_, cols_);
            hasNotes_ = true;
            noteHeader_ = std::move(header);
            if (!Updating()) endInsertColumns();
        } else {
            if (!Updating()) beginRemoveColumns(QModelIndex(), cols_, cols_);
            hasNotes_ = false;
            std::vector<GridNote>().swap(notes_);
            if (!Updating()) endRemoveColumns();
        }
    }

    void SetNote(int row, std::string_view note, std::string_view tip)
    {
        if (!hasNotes_ || row < 0 || row >= DataRows()) return;
        const auto r = static_cast<std::size_t>(row);
        // Blanking a note past the end of notes_ needs no storage, since Cell and Tip already read
        // it as blank. Clearing rows in a grid without notes therefore allocates nothing.
        if (note.empty() && tip.empty() && r >= notes_.size()) return;
        // Adding rows does not lengthen notes_, so it can be empty or shorter than the rows here.
        // It is filled up to one entry per row before the row is indexed.
        if (notes_.size() < static_cast<std::size_t>(DataRows()))
            notes_.resize(static_cast<std::size_t>(DataRows()));
        if (notes_[r].text == note && notes_[r].tip == tip) return;
        notes_[r].text.assign(note);
        notes_[r].tip.assign(tip);
        if (!Updating()) emit dataChanged(index(row, cols_), index(row, cols_));
    }

    void SetNotes(std::vector<GridNote>&& notes)
    {
        if (!hasNotes_) return;
        // Element i belongs to data row i + 1 of the grid. A short list is filled up with blank
        // notes and a long one is cut; after the swap the caller's vector holds the old notes.
        notes.resize(static_cast<std::size_t>(DataRows()));
        BeginUpdate();
        notes_.swap(notes);
        EndUpdate();
    }

    std::string_view Tip(int row) const
    {
        if (row < 0 || static_cast<std::size_t>(row) >= notes_.size()) return {};
        return notes_[static_cast<std::size_t>(row)].tip;
    }

    void SetAlertColor(const QColor& color)
    {
        alertColor_ = color;
        // The colour is used in the note column alone, so a repaint of that column is enough.
        if (hasNotes_ && !Updating() && DataRows() > 0)
            emit dataChanged(index(0, cols_), index(DataRows() - 1, cols_));
    }

    // Writes n neighbouring cells of one row and leaves its other cells alone. firstCol must be 0
    // or more. Cells that would land past the last field column are dropped: with 5 columns,
    // firstCol 3 and n 4, two are written. The note column is thus out of reach here.
    void SetCells(int row, int firstCol, const std::string_view* cells, int n)
    {
        if (row < -1 || row >= DataRows() || n <= 0) return;
        n = std::min(n, cols_ - firstCol);
        if (n <= 0) return;
        bool same = true;
        // Writing the text already shown ends here, which saves the repacking, the written bits
        // and a repaint.
        for (int i = 0; i < n && same; ++i) same = Cell(firstCol + i, row) == cells[i];
        if (same) return;
        if (row >= 0 && source_) {
            // A row by reference keeps the cells written, beside the record.
            for (int i = 0; i < n; ++i) WriteOwn(row, firstCol + i, cells[i]);
        } else {
            std::string& packed = row < 0 ? header_ : rows_[static_cast<std::size_t>(row)];
            // Repack finishes the new string before the old one is replaced, so the cells passed
            // in may be views into this same row.
            packed = Repack(packed, firstCol, cells, n);
        }
        if (Updating()) return;
        if (row < 0) {
            emit headerDataChanged(Qt::Horizontal, firstCol, firstCol + n - 1);
        } else {
            emit dataChanged(index(row, firstCol), index(row, firstCol + n - 1), {Qt::DisplayRole});
        }
    }

    void ClearRow(int row)
    {
        if (row < -1 || row >= DataRows()) return;
        if (row >= 0) SetNote(row, {}, {});
        bool blank = true;
        for (int c = 0; c < cols_ && blank; ++c) blank = Cell(c, row).empty();
        if (blank) return;
        if (row >= 0 && source_) {
            // The record belongs to the source and is not changed. Each column gets an empty
            // written cell over it, so the row reads as blank while keeping its index.
            for (int c = 0; c < cols_; ++c) WriteOwn(row, c, {});
        } else {
            std::string().swap(row < 0 ? header_ : rows_[static_cast<std::size_t>(row)]);
        }
        if (Updating()) return;
        if (row < 0) {
            emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        } else {
            emit dataChanged(index(row, 0), index(row, cols_ - 1), {Qt::DisplayRole});
        }
    }

    // Adds blank rows at the end or cuts rows from the end. Fewer than one row is taken as one.
    void SetDataRows(int n)
    {
        n = std::max(n, 1);
        const int old = DataRows();
        if (n == old) return;
        if (Updating()) {
            Resize(n);
        } else if (n > old) {
            beginInsertRows(QModelIndex(), old, n - 1);
            Resize(n);
            endInsertRows();
        } else {
            // Qt takes the first and last row inclusive, counted from 0: going from 5 rows to 3
            // removes model rows 3 to 4.
            beginRemoveRows(QModelIndex(), n, old - 1);
            Resize(n);
            endRemoveRows();
        }
    }

    // order[i] is the old grid row that moves to grid row i + 1: {3, 1, 2} puts the old third row
    // first. Each row must be listed exactly once.
    void Permute(const std::vector<int>& order)
    {
        if (static_cast<int>(order.size()) != DataRows())
            throw base::Error("内部エラー: 並べ替えの行数が表の行数と合いません");
        // The whole order is checked before the update begins. The moves below empty each old row
        // as it is taken, so a number listed twice would yield a blank row and lose another.
        std::vector<char> used(order.size(), 0);
        for (int old : order) {
            if (old < 1 || old > DataRows() || used[static_cast<std::size_t>(old - 1)])
                throw base::Error("内部エラー: 並べ替えの行番号が正しくありません");
            used[static_cast<std::size_t>(old - 1)] = 1;
        }
        BeginUpdate();
        if (source_) {
            std::vector<std::uint32_t> sorted;
            sorted.reserve(indexes_.size());
            for (int old : order) sorted.push_back(indexes_[static_cast<std::size_t>(old - 1)]);
            indexes_.swap(sorted);
            // Written bits and cells belong to the row, not to the record, so they must move in
            // the same order as the indexes.
            PermuteSide(written_, order);
            for (std::vector<std::string>& own : ownCells_) PermuteSide(own, order);
        } else {
            std::vector<std::string> sorted;
            sorted.reserve(order.size());
            for (int old : order)
                sorted.push_back(std::move(rows_[static_cast<std::size_t>(old - 1)]));
            rows_.swap(sorted);
        }
        // Notes move with their rows.
        PermuteSide(notes_, order);
        EndUpdate();
    }

    void BeginUpdate()
    {
        // The depth is counted so that callers can nest updates; the view hears of one reset for
        // the outermost pair.
        if (updating_++ == 0) beginResetModel();
    }
    void EndUpdate()
    {
        // The count is back to 0 before endResetModel runs, so slots it calls find Updating()
        // false. A call without a matching BeginUpdate is ignored.
        if (updating_ > 0 && --updating_ == 0) endResetModel();
    }

private:
    using Offset = std::uint32_t;

    std::size_t HeaderBytes() const { return static_cast<std::size_t>(cols_) * sizeof(Offset); }

    Offset EndOf(const std::string& packed, int col) const
    {
        Offset end;
        // The offsets sit as raw bytes inside a std::string, so they are copied out rather than
        // read through a cast pointer. The row must not be blank, as a blank row has no offset
        // table.
        std::memcpy(&end, packed.data() + static_cast<std::size_t>(col) * sizeof(Offset),
                    sizeof end);
        return end;
    }

    // A cell runs from the end of the one before it to its own end, counted from the first byte
    // after the table. For three columns "ab", "" and "cde" the ends are 2, 2 and 5 behind a
    // 12-byte table, so the last cell is 3 bytes at position 14.
    std::string_view CellOf(const std::string& packed, int col) const
    {
        if (packed.empty()) return {};
        const Offset begin = col == 0 ? 0 : EndOf(packed, col - 1);
        const Offset end = EndOf(packed, col);
        return std::string_view(packed).substr(HeaderBytes() + begin, end - begin);
    }

    // Builds a new packed row in two passes: the first adds up the sizes and looks for any text,
    // the second appends the cells and fills in their end offsets. Columns from firstCol to
    // firstCol + n - 1 come from cells, the others from the old row.
    std::string Repack(const std::string& packed, int firstCol, const std::string_view* cells,
                       int n) const
    {
        std::size_t payload = 0;
        bool blank = true;
        auto cellAt = [&](int c) {
            return c >= firstCol && c < firstCol + n ? cells[c - firstCol] : CellOf(packed, c);
        };
        for (int c = 0; c < cols_; ++c) {
            const std::size_t size = cellAt(c).size();
            payload += size;
            blank = blank && size == 0;
        }
        // A row without text must be stored as the empty string, not as a table of zeros, to keep
        // blank rows free of allocations.
        if (blank) return {};
        std::string out;
        // The table is laid out first because the cell bytes are appended behind it; reserving the
        // full size then avoids regrowth during the appends.
        out.resize(HeaderBytes());
        out.reserve(HeaderBytes() + payload);
        Offset end = 0;
        for (int c = 0; c < cols_; ++c) {
            const std::string_view cell = cellAt(c);
            out.append(cell);
            end += static_cast<Offset>(cell.size());
            std::memcpy(out.data() + static_cast<std::size_t>(c) * sizeof(Offset), &end,
                        sizeof end);
        }
        return out;
    }

    void Resize(int n)
    {
        const auto size = static_cast<std::size_t>(n);
        if (source_) {
            indexes_.resize(size, kNoRecord);
            // Memory is given back only after a large cut. For 1000 rows left, that means a
            // capacity above 2064, so small changes in the row count do not reallocate each time.
            if (indexes_.capacity() > 2 * size + 64) indexes_.shrink_to_fit();
            // Side vectors are cut with the rows but not grown with them. Without the cut, rows
            // added later would take over the written cells of removed ones; entries missing after
            // growth read as not written.
            if (written_.size() > size) written_.resize(size);
            for (std::vector<std::string>& own : ownCells_) {
                if (own.size() > size) own.resize(size);
            }
        } else {
            rows_.resize(size);
            if (rows_.capacity() > 2 * size + 64) rows_.shrink_to_fit();
        }
        if (notes_.size() > size) notes_.resize(size);
    }

    // The row as the grid would store it.
    std::string PackedOf(int row) const
    {
        if (row < 0) return header_;
        if (!source_) return rows_[static_cast<std::size_t>(row)];
        std::string_view cells[kMostSourceCells];
        // Cell has already chosen between a written cell and the record's, so the packed row holds
        // what the grid shows. The array is large enough because SetSource refuses wider grids.
        for (int c = 0; c < cols_; ++c) cells[c] = Cell(c, row);
        return Repack(std::string(), 0, cells, cols_);
    }

    // A side vector (empty, or one per data row) in the new order of the rows.
    template <class T>
    static void PermuteSide(std::vector<T>& side, const std::vector<int>& order)
    {
        if (side.empty()) return;
        // The vector may be shorter than the rows if rows were added after it was filled. Default
        // entries make up the difference, so each old row number in order is a valid position.
        side.resize(order.size());
        std::vector<T> moved;
        moved.reserve(order.size());
        for (int old : order) moved.push_back(std::move(side[static_cast<std::size_t>(old - 1)]));
        side.swap(moved);
    }

    bool Written(int row, int col) const
    {
        const auto r = static_cast<std::size_t>(row);
        // Bit number col stands for the column: the value 5 means columns 0 and 2 were written.
        // Rows past the end of the vector count as not written.
        return r < written_.size() && ((written_[r] >> col) & 1) != 0;
    }
    std::string_view OwnCell(int row, int col) const
    {
        const std::vector<std::string>& own = ownCells_[static_cast<std::size_t>(col)];
        const auto r = static_cast<std::size_t>(row);
        return r < own.size() ? std::string_view(own[r]) : std::string_view();
    }
    void WriteOwn(int row, int col, std::string_view cell)
    {
        const auto rows = static_cast<std::size_t>(DataRows());
        const auto r = static_cast<std::size_t>(row);
        if (written_.size() < rows) written_.resize(rows);
        // The bit is set for an empty cell too, otherwise the record's text would show through.
        // The shift needs col below 16.
        written_[r] = static_cast<std::uint16_t>(written_[r] | (1u << col));
        if (ownCells_.empty()) ownCells_.resize(static_cast<std::size_t>(cols_));
        std::vector<std::string>& own = ownCells_[static_cast<std::size_t>(col)];
        // An empty cell past the end of the column's vector already reads as blank through
        // OwnCell, so the bit alone is enough. Blanking a column that holds no written text
        // allocates no strings for it.
        if (cell.empty() && r >= own.size()) return;
        if (own.size() < rows) own.resize(rows);
        own[r].assign(cell);
    }
    void ForgetOwnCells()
    {
        std::vector<std::uint16_t>().swap(written_);
        std::vector<std::vector<std::string>>().swap(ownCells_);
    }

    QVariant NoteData(int row, int role) const
    {
        const std::string_view note = Cell(cols_, row);
        // substr cuts to what is there, so a note shorter than the two bytes of the mark simply
        // does not match.
        const bool alert = note.substr(0, kAlertMark.size()) == kAlertMark;
        switch (role) {
            case Qt::DisplayRole: {
                if (!alert) return FromCp932(note);
                // Shift_JIS has no warning sign: the note keeps "※" and the
                // glass shows "⚠".
                return QString(QChar(0x26A0)) + FromCp932(note.substr(kAlertMark.size()));
            }
            case Qt::ToolTipRole: {
                const std::string_view tip = Tip(row);
                if (tip.empty()) return {};
                return FromCp932(tip);
            }
            case Qt::ForegroundRole:
                // Without a valid colour the variant stays empty and the view uses its normal text
                // colour.
                if (alert && alertColor_.isValid()) return alertColor_;
                return {};
            default:
                return {};
        }
    }

    static constexpr std::string_view kAlertMark = "\x81\xa6";  // ※
    // Marks a data row without a record, which reads as blank until cells are written into it. A
    // source cannot use this value as a record index.
    static constexpr std::uint32_t kNoRecord = UINT32_MAX;
    // Tied to the 16 views in RowSource::CellOf and the 16 bits of a written_ entry; raising it
    // means widening both.
    static constexpr int kMostSourceCells = 16;

    // Field columns, without the note column, which takes this index when it is on. Every packed
    // row has this many offsets, so the value must stay fixed while rows are stored.
    int cols_;
    // Packed in the same way as a data row.
    std::string header_;
    std::vector<std::string> rows_;  // data rows: rows_[0] is grid row 1
    // Rows by reference, while source_ is set (rows_ is empty then): the
    // record of each data row, and the rows the program wrote into.
    const RowSource* source_ = nullptr;
    std::vector<std::uint32_t> indexes_;
    // Per data row, a bit for each column the program wrote into; per
    // column, empty or the written cells of every row. The comment column of
    // half a million rows thus costs no allocation per row.
    std::vector<std::uint16_t> written_;
    std::vector<std::vector<std::string>> ownCells_;
    // Depth of nested updates; above 0 the model sends no signals for single changes.
    int updating_ = 0;
    bool hasNotes_ = false;
    std::string noteHeader_;
    std::vector<GridNote> notes_;  // empty, or one per data row
    QColor alertColor_;
};

namespace {

QFont GridFont()
{
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    // Qt tries the families in this order, so the Japanese and the English name of the same font
    // are both listed and the generic monospace comes last.
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL Gothic"),
                      QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    // Set in pixels because the row height is a fixed number of pixels too; a size in points would
    // grow with the screen's resolution and outgrow the rows.
    font.setPixelSize(12);
    return font;
}

constexpr int kRowHeight = 15;

}  // namespace

// The model is a child of the widget and is deleted with it, as setModel takes no ownership.
// Columns start 64 pixels wide.
StringGrid::StringGrid(int colCount, QWidget* parent)
    : QTableView(parent),
      model_(new StringGridModel(colCount, this)),
      widths_(static_cast<std::size_t>(std::max(colCount, 1)), 64)
{
    setModel(model_);
    setFont(GridFont());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Shift extends one range from the anchor; there are no separate ranges.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setDragEnabled(false);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kRowHeight);

    QHeaderView* cols = horizontalHeader();
    cols->setSectionResizeMode(QHeaderView::Fixed);
    cols->setSectionsClickable(false);
    cols->setSectionsMovable(false);
    cols->setHighlightSections(false);
    cols->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets columns be narrower than the style's own minimum.
    cols->setMinimumSectionSize(0);
    cols->setStretchLastSection(false);
    for (int c = 0; c < ColCount(); ++c) setColumnWidth(c, widths_[static_cast<std::size_t>(c)]);

    RestoreSelection(1, 1, 1);
}

StringGrid::~StringGrid() = default;

int StringGrid::ColCount() const { return model_->Cols(); }

// The header counts as a row, so the smallest result is 2.
int StringGrid::RowCount() const { return model_->DataRows() + 1; }

void StringGrid::SetRowCount(int count)
{
    count = std::max(count, 2);
    if (count == RowCount()) return;
    const int last = count - 1;
    if (model_->Updating()) {
        // During an update the view's selection is not in use, so the saved rows are clamped
        // instead and EndUpdate restores them.
        model_->SetDataRows(count - 1);
        savedCurrent_ = std::min(savedCurrent_, last);
        savedTop_ = std::min(savedTop_, last);
        savedBottom_ = std::min(savedBottom_, last);
        return;
    }
    // Read before the model changes, because Qt moves the current row and trims the selection
    // while rows are removed.
    const int current = Row();
    const Rect sel = Selection();
    model_->SetDataRows(count - 1);
    // The selection is put back only if the cut reached it. With current row 8 and a new count of
    // 6, the last row is 5 and becomes the current one.
    if (count < current + 1 || sel.bottom > last)
        RestoreSelection(std::min(current, last), std::min(sel.top, last),
                         std::min(sel.bottom, last));
}

// The view points into the model's or the source's storage, so text needed beyond the next change
// has to be copied, as RowCells does.
std::string_view StringGrid::Cell(int col, int row) const { return model_->Cell(col, row - 1); }

void StringGrid::SetCell(int col, int row, std::string_view cp932)
{
    if (col == model_->FieldCols() && model_->HasNotes()) {
        model_->SetNote(row - 1, cp932, model_->Tip(row - 1));
        return;
    }
    model_->SetCells(row - 1, col, &cp932, 1);
}

void StringGrid::SetNoteColumn(bool on, std::string_view headerCp932)
{
    const int col = model_->FieldCols();
    if (on == model_->HasNotes()) {
        model_->SetHasNotes(on, std::string(headerCp932));
        return;
    }
    const bool updating = model_->Updating();
    const int current = Row();
    const Rect sel = Selection();
    // The new column starts with width 0, which SetColWidth treats as hidden, so it shows once a
    // width is set. SetColWidth has to come after SetHasNotes, since it ignores columns the model
    // does not count yet.
    if (on && widths_.size() == static_cast<std::size_t>(col)) widths_.push_back(0);
    model_->SetHasNotes(on, std::string(headerCp932));
    if (on) {
        SetColWidth(col, widths_[static_cast<std::size_t>(col)]);
    } else {
        widths_.resize(static_cast<std::size_t>(col));
    }
    // A column added beside selected rows is not selected by the view: the
    // rows' highlight is put back across every column.
    if (!updating) RestoreSelection(current, sel.top, sel.bottom);
}

bool StringGrid::HasNoteColumn() const { return model_->HasNotes(); }

int StringGrid::NoteCol() const { return model_->HasNotes() ? model_->FieldCols() : -1; }

void StringGrid::SetNote(int row, std::string_view noteCp932, std::string_view tipCp932)
{
    model_->SetNote(row - 1, noteCp932, tipCp932);
}

void StringGrid::SetNotes(std::vector<GridNote>&& notes) { model_->SetNotes(std::move(notes)); }

std::string_view StringGrid::NoteTip(int row) const { return model_->Tip(row - 1); }

void StringGrid::SetNoteAlertColor(const QColor& color) { model_->SetAlertColor(color); }

void StringGrid::ClearRow(int row) { model_->ClearRow(row - 1); }

std::vector<std::string> StringGrid::RowCells(int row) const
{
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(ColCount()));
    for (int c = 0; c < ColCount(); ++c) cells.emplace_back(Cell(c, row));
    return cells;
}

void StringGrid::SetRowCells(int row, const std::vector<std::string_view>& cells)
{
    // Fewer cells than columns leave the remaining columns as they were.
    model_->SetCells(row - 1, 0, cells.data(), static_cast<int>(cells.size()));
}

void StringGrid::SetRowCells(int row, const std::string_view* cells, int count)
{
    model_->SetCells(row - 1, 0, cells, count);
}

void StringGrid::PermuteDataRows(const std::vector<int>& order)
{
    const int current = Row();
    const Rect sel = Selection();
    model_->Permute(order);
    // The selection stays on the same row numbers and does not follow the text that moved.
    if (!model_->Updating()) RestoreSelection(current, sel.top, sel.bottom);
}

// The selection is clamped to the list's length, which is read before the vector is moved into the
// model. An empty list counts as 1, matching the blank row the model then shows.
void StringGrid::SetSourceRows(const RowSource* source, std::vector<std::uint32_t> indexes)
{
    // The selection follows as it does when the row count changes.
    const int last = static_cast<int>(std::max<std::size_t>(indexes.size(), 1));
    if (model_->Updating()) {
        model_->SetSource(source, std::move(indexes));
        savedCurrent_ = std::min(savedCurrent_, last);
        savedTop_ = std::min(savedTop_, last);
        savedBottom_ = std::min(savedBottom_, last);
        return;
    }
    const int current = Row();
    const Rect sel = Selection();
    model_->SetSource(source, std::move(indexes));
    RestoreSelection(std::min(current, last), std::min(sel.top, last), std::min(sel.bottom, last));
}

void StringGrid::DetachSourceRows()
{
    if (model_->Updating()) {
        model_->Detach();
        return;
    }
    const int current = Row();
    const Rect sel = Selection();
    model_->Detach();
    // The reset in Detach clears the view's selection. The row count is unchanged, so the same
    // rows can be selected again.
    RestoreSelection(current, sel.top, sel.bottom);
}

void StringGrid::BeginUpdate()
{
    // The outermost call alone saves the selection, and does so before the model's reset clears
    // it. Until the end, Row and Selection answer from these saved values.
    if (!model_->Updating()) {
        const Rect sel = Selection();
        savedCurrent_ = Row();
        savedTop_ = sel.top;
        savedBottom_ = sel.bottom;
    }
    model_->BeginUpdate();
}

void StringGrid::EndUpdate()
{
    model_->EndUpdate();
    if (!model_->Updating()) RestoreSelection(savedCurrent_, savedTop_, savedBottom_);
}

int StringGrid::Row() const
{
    if (model_->Updating()) return savedCurrent_;
    // currentRow_ is a copy that can be out of date for a moment while rows are removed; the clamp
    // keeps the result a data row that exists.
    return std::clamp(currentRow_, 1, RowCount() - 1);
}

void StringGrid::SetRow(int row)
{
    if (row < 1 || row >= RowCount())
        throw base::Error("グリッドの行番号が範囲外です: " + std::to_string(row));
    // Choosing the current row again does nothing at all: a wider selection stays as it is and no
    // click is raised. Any other row becomes the whole selection, is scrolled into view and raises
    // OnClick as a user's click would.
    if (row == Row()) return;
    const QModelIndex index = model_->index(row - 1, CurrentColumn());
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    RaiseClick();
}

StringGrid::Rect StringGrid::Selection() const
{
    const int last = ColCount() - 1;
    if (model_->Updating()) return {0, savedTop_, last, savedBottom_};
    // A bottom below top means nothing found yet. The ranges are merged into one span from the
    // highest to the lowest row: 2 to 4 and 7 to 7 would give 2 to 7.
    int top = 0;
    int bottom = -1;
    // Ranges, not selectedRows(): a million selected rows must not build a
    // list of indexes.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (!range.isValid()) continue;
        const int t = range.top() + 1;
        const int b = range.bottom() + 1;
        if (bottom < top) {
            top = t;
            bottom = b;
        } else {
            top = std::min(top, t);
            bottom = std::max(bottom, b);
        }
    }
    // With nothing selected the current row is reported, so callers get at least one row.
    if (bottom < top) top = bottom = Row();
    return {0, top, last, bottom};
}

int StringGrid::ColWidth(int col) const
{
    if (col < 0 || col >= ColCount()) return 0;
    return widths_[static_cast<std::size_t>(col)];
}

void StringGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount()) return;
    // The width is remembered here because Qt reports 0 for a hidden column; ColWidth returns the
    // value that was set.
    widths_[static_cast<std::size_t>(col)] = width;
    if (width <= 0) {
        setColumnHidden(col, true);
    } else {
        setColumnHidden(col, false);
        setColumnWidth(col, width);
    }
}

void StringGrid::RaiseClick()
{
    if (OnClick) OnClick(this);
}

void StringGrid::RaiseMouseDown(QMouseEvent* event)
{
    if (!OnMouseDown) return;
    // The event's position is relative to the viewport. It is mapped to the widget, the same
    // coordinates RowAt takes, so a handler can pass x and y straight to RowAt.
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
}

int StringGrid::CurrentColumn() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && !isColumnHidden(current.column())) return current.column();
    for (int c = 0; c < ColCount(); ++c) {
        if (!isColumnHidden(c)) return c;
    }
    // With every column hidden, column 0 still gives a valid index to make current.
    return 0;
}

// Makes current the current row and selects rows top to bottom, all clamped to existing data rows
// with bottom no higher up than top. No click is raised, so it can run after any change of the
// model.
void StringGrid::RestoreSelection(int current, int top, int bottom)
{
    const int last = RowCount() - 1;
    current = std::clamp(current, 1, last);
    top = std::clamp(top, 1, last);
    bottom = std::clamp(bottom, top, last);
    QItemSelectionModel* sel = selectionModel();
    const int col = CurrentColumn();
    // NoUpdate moves the current row without touching the selection, which the next call sets as a
    // whole. The Rows flag widens that range over every column, so naming column 0 at both ends is
    // enough.
    sel->setCurrentIndex(model_->index(current - 1, col), QItemSelectionModel::NoUpdate);
    sel->select(QItemSelection(model_->index(top - 1, 0), model_->index(bottom - 1, 0)),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Set here too, because Qt sends no currentChanged when the index is already the current one.
    currentRow_ = current;
}

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    // leftPressOnRow_ ties press, move and release together: dragging extends the selection, and
    // the release raises a click, only after a left press on a row.
    leftPressOnRow_ = false;
    const bool onRow = indexAt(event->position().toPoint()).isValid();
    if (event->button() == Qt::LeftButton && onRow) {
        // The view selects the row (Shift extends the range) as the grid does.
        QTableView::mousePressEvent(event);
        leftPressOnRow_ = true;
    } else {
        // Other buttons leave the selection alone, so a right-click action
        // works on the rows already selected; a press beside the rows does
        // nothing to it either.
        setFocus(Qt::MouseFocusReason);
        event->accept();
    }
    // Comes after the view has handled the press, so the handler sees the new selection.
    RaiseMouseDown(event);
}

void StringGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging extends the selection only from a left press on a row.
    if (leftPressOnRow_ || event->buttons() == Qt::NoButton) {
        QTableView::mouseMoveEvent(event);
    } else {
        event->accept();
    }
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = event->button() == Qt::LeftButton && leftPressOnRow_;
    if (click) {
        leftPressOnRow_ = false;
        // The view finishes the release before the click is raised. The position is not tested, so
        // a drag that started on a row also ends in one click.
        QTableView::mouseReleaseEvent(event);
        RaiseClick();
    } else {
        event->accept();
    }
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of the pair has raised its click; the second press
    // raises the double click instead, and its release raises nothing.
    leftPressOnRow_ = false;
    event->accept();
    if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
    RaiseMouseDown(event);
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    // Without an OnCopy handler the key goes on to the view's own handling.
    if (OnCopy && event->matches(QKeySequence::Copy)) {
        event->accept();
        OnCopy(this);
        return;
    }
    const int before = Row();
    QTableView::keyPressEvent(event);
    // Comparing rows before and after covers every key that moves the current row. A key that
    // leaves it in place, such as Up on row 1, raises no click.
    if (Row() != before) RaiseClick();
}

int StringGrid::RowAt(int x, int y) const
{
    const QModelIndex at = indexAt(viewport()->mapFrom(this, QPoint(x, y)));
    return at.isValid() ? at.row() + 1 : -1;
}

bool StringGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && OnCellTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex at = indexAt(help->pos());
        // The note column is left to the base class, which asks the model for the ToolTipRole
        // text. An empty answer from OnCellTip goes the same way.
        if (at.isValid() && at.column() != NoteCol()) {
            const QString tip = OnCellTip(*this, at.column(), at.row() + 1);
            if (!tip.isEmpty()) {
                // With the cell's rectangle given, Qt hides the tip once the mouse leaves that
                // cell.
                QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(at));
                return true;
            }
        }
    }
    return QTableView::viewportEvent(event);
}

bool StringGrid::event(QEvent* event)
{
    const bool handled = QTableView::event(event);
    // The grid with the keys shows it: its frame in the highlight colour
    // (drawn over the frame only: the viewport and the header cover the rest).
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        const int w = std::max(1, frameWidth());
        painter.setPen(QPen(palette().color(QPalette::Highlight), w, Qt::SolidLine, Qt::SquareCap,
                            Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // A pen draws centred on its path, so the rectangle is moved in by half the pen width:
        // with w = 2, by 1 pixel on each side, which keeps the whole line inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
    }
    return handled;
}

void StringGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The frame belongs to the widget and not to the viewport, so the widget itself must be
    // repainted for event() to draw or drop the highlight.
    update();
}

void StringGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    update();
}

void StringGrid::keyboardSearch(const QString&)
{
    // Typing does not jump to rows: a VCL grid does not, and matching would
    // convert every cell of a million rows.
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Follows moves made by mouse and keys. An invalid index means there is no current cell for
    // now, and the last known row is kept.
    if (current.isValid()) currentRow_ = current.row() + 1;
}

}  // namespace tavorin::platform
