#pragma once
// The result line and the result grids' columns, for every file that reads
// one or the other. A result line is
//   post,comment,file,trip,size,hash,capture,winny
// its first seven fields are the seven cells of a grid row, in this order;
// ResultFields reads it by name, WriteResultLine writes it.
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace tavorin::text {

// Columns of both result grids, which are also the result line's fields.
inline constexpr int kPostCol = 0;
inline constexpr int kCommentCol = 1;
inline constexpr int kFileCol = 2;  // takes the width the others leave
inline constexpr int kTripCol = 3;
inline constexpr int kSizeCol = 4;
inline constexpr int kHashCol = 5;

// The columns a user sees and sets: one row each, in grid order. The grids'
// headers, the items of 表示項目 and ソート, the widths and their settings
// are built from this table.
struct ResultColumn {
    const char* header;    // the grid header (UTF-8)
    const char* caption;   // its item in 表示項目 and ソート (UTF-8)
    int defaultWidth;      // the setting's default; 0 for the file column: the rest
    int shownWidth;        // what unhiding it from 表示項目 gives
    const char* widthKey;  // its width in Tavorin.INI, section Window
    bool sortTicks;        // its sort item is one of the ticked, exclusive ones
};
inline constexpr ResultColumn kResultColumns[] = {
    {"ﾚｽ№", "レス№", 34, 34, "GridWidth0", true},
    {"ｺﾒﾝﾄ", "コメント", 100, 20, "GridWidth1", true},
    {"ファイル名", "ファイル名", 0, 0, "GridWidth2", true},
    {"トリップ", "トリップ", 89, 89, "GridWidth3", true},
    {"サイズ", "ファイルサイズ", 78, 78, "GridWidth4", true},
    {"ハッシュ", "ハッシュ", 220, 240, "GridWidth5", false},
};
// Columns 0 to kSetColumns - 1 have a width setting and menu items.
inline constexpr int kSetColumns = static_cast<int>(std::size(kResultColumns));
static_assert(kHashCol < kSetColumns);
inline constexpr int kCaptureCol = kSetColumns;  // always hidden: the capture of the row
inline constexpr int kGridColumns = kCaptureCol + 1;
// After the cells, the line's last field: kWinnyMark for a Winny hash
// (winnyGrid), anything else for a Share one (shareGrid).
inline constexpr int kWinnyFieldIndex = kGridColumns;
inline constexpr std::string_view kWinnyMark = "1";
// The field of a column as NthField counts them (from 1).
constexpr int FieldNumber(int column) { return column + 1; }

// The 注意 column, after the grid's own columns, there only while a feature
// that fills it is on (view/NoteSource.h); its width is NoteWidth.
inline constexpr int kNoteCol = kGridColumns;
inline constexpr const char* kNoteHeader = "注意";

// The one routine that writes a result line. The middle of the line, the
// hash record "file,trip,size,hash", is recordSize bytes that putRecord(out)
// writes at out, returning their end: the scan lays its record straight in
// place. ResultLineSize measures what WriteResultLine writes.
inline std::size_t ResultLineSize(std::string_view post, std::string_view comment,
                                  std::size_t recordSize, std::string_view capture)
{
    return post.size() + 1 + comment.size() + 1 + recordSize + 1 + capture.size() + 2;
}
template <class PutRecord>
char* WriteResultLine(char* out, std::string_view post, std::string_view comment,
                      PutRecord&& putRecord, std::string_view capture, char kind)
{
    auto put = [&out](std::string_view s) {
        if (!s.empty()) std::memcpy(out, s.data(), s.size());
        out += s.size();
    };
    put(post);
    *out++ = ',';
    put(comment);
    *out++ = ',';
    out = putRecord(out);
    *out++ = ',';
    put(capture);
    *out++ = ',';
    *out++ = kind;
    return out;
}
// A whole line from its cells, where no record is laid out already.
struct ResultCells {
    std::string_view post{}, comment{}, file{}, trip{}, size{}, hash{}, capture{};
    char kind = '0';  // the winny field
};
std::string ResultLine(const ResultCells& cells);

// The one-line summary of a row: "file trip size hash", the size with ","
// where it is stored with "." (as the poster wrote it). Shown for the
// selected row and written by the export.
std::string RowSummaryLine(std::string_view file, std::string_view trip, std::string_view size,
                           std::string_view hash);

}  // namespace tavorin::text
