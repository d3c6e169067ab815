#pragma once
// The names of a result line's fields and of the result grids' columns, for
// every file that reads one or the other. A result line is
//   post,comment,file,trip,size,hash,capture,winny
// (fields 1 to 8 as NthField counts them); its first seven fields are the
// seven cells of a grid row, in this order.
#include <string>
#include <string_view>

namespace tavorin {

// Field numbers of a result line (1-based, as NthField and ResultFields::Nth).
inline constexpr int kTripField = 4;
// "1" for a Winny hash (winnyGrid), anything else for a Share one (shareGrid).
inline constexpr int kWinnyField = 8;
inline constexpr std::string_view kWinnyMark = "1";

// Columns of both result grids.
inline constexpr int kPostCol = 0;
inline constexpr int kCommentCol = 1;
inline constexpr int kFileCol = 2;
inline constexpr int kTripCol = 3;
inline constexpr int kSizeCol = 4;
inline constexpr int kHashCol = 5;
inline constexpr int kCaptureCol = 6;  // always hidden: the capture of the row
inline constexpr int kGridColumns = 7;
// Columns 0 to 5 have a width setting and an item in the column menu.
inline constexpr int kSetColumns = 6;
// The 注意 column, after the grid's own columns, there only while a feature
// that fills it is on (view/NoteSource.h); its width is NoteWidth.
inline constexpr int kNoteCol = kGridColumns;
inline constexpr const char* kNoteHeader = "注意";

// The header captions (UTF-8) of the columns with a setting, in order.
inline constexpr const char* kColumnHeaders[kSetColumns] = {"ﾚｽ№",      "ｺﾒﾝﾄ",   "ファイル名",
                                                            "トリップ", "サイズ", "ハッシュ"};

// The one-line summary of a row: "file trip size hash", the size with ","
// where it is stored with "." (as the poster wrote it). Shown for the
// selected row and written by the export.
std::string RowSummaryLine(std::string_view file, std::string_view trip, std::string_view size,
                           std::string_view hash);

}  // namespace tavorin
