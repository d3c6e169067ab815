// The order in which grid texts sort for the user: their collation, blind to
// letter case, equal texts keeping their order.
#pragma once
#include <string_view>
#include <vector>

namespace tavorin::view {

// Indices 0..n-1 of the CP932 texts in ascending order, by the collation of
// the locale the environment gives (QLocale()), with letter case ignored.
// Without a locale (C, POSIX) the texts are case-folded and compared by code
// point. Equal texts keep the order they had.
std::vector<int> CollationOrder(const std::vector<std::string_view>& cp932Texts);

}  // namespace tavorin::view
