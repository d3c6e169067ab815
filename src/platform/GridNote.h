#pragma once
#include <string>

namespace tavorin::platform {

// One row's cell of the grid's note column and its tool tip, CP932.
struct GridNote {
    std::string text;
    std::string tip;
};

}  // namespace tavorin::platform
