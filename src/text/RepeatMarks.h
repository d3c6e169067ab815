#pragma once
// The comments the Winny grid shows after a rebuild: "NNNで既出" for a hash
// that an earlier row already holds (NNN is the post number of the topmost
// such row) and "追加済" for a hash that the download list holds, the repeat
// mark first. Hashes are compared byte for byte; a row without a hash gets
// no comment.
#include <string>
#include <string_view>
#include <vector>

#include "base/StringList.h"

namespace tavorin {

struct MarkRow {
    std::string_view postNumber;  // grid column 0
    std::string_view hash;        // grid column 5
};

// The mark texts are passed in as CP932 bytes by the caller.
struct MarkTexts {
    std::string_view repeatSuffix;  // "で既出"
    std::string_view added;         // "追加済"
};

// One comment per row, in row order. Linear in rows plus download hashes.
std::vector<std::string> ComputeRepeatMarks(const std::vector<MarkRow>& rows,
                                            const StringList& downloadHashes,
                                            const MarkTexts& texts);

// The same marks by the literal pairwise comparison of every row with every
// row above it and with every download hash in file order. Quadratic; kept
// as the reference the indexed version is checked against.
std::vector<std::string> ComputeRepeatMarksPairwise(const std::vector<MarkRow>& rows,
                                                    const StringList& downloadHashes,
                                                    const MarkTexts& texts);

}  // namespace tavorin
