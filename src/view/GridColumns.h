#pragma once
// The columns of both result grids, as the result line's fields 1 to 7 fill
// them.
namespace tavorin::view {

inline constexpr int kPostCol = 0;
inline constexpr int kCommentCol = 1;
inline constexpr int kFileCol = 2;
inline constexpr int kTripCol = 3;
inline constexpr int kSizeCol = 4;
inline constexpr int kHashCol = 5;
inline constexpr int kCaptureCol = 6;

}  // namespace tavorin::view
