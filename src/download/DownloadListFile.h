#pragma once
// Winny's download list as the window uses it: the hashes it holds, lines
// appended to it, and rows of the Winny grid handed to it. The file is
// Winny's: it is read whole or appended to, never rewritten.
#include <functional>
#include <string>

#include "base/StringList.h"

namespace tavorin::settings {
class Settings;
}

namespace tavorin::platform {
class StringGrid;
}

namespace tavorin::download {

// The comment that marks a row whose hash the download list holds (UTF-8).
inline constexpr const char* kAddedMark = "追加済";

class DownloadListFile {
public:
    // The path is downloadListPath of the settings, read at each use: the settings
    // dialog may change it at any time.
    explicit DownloadListFile(const settings::Settings& settings);

    std::string Path() const;
    // The hash field of every line, in file order.
    void ReadHashes(base::StringList& hashes) const;
    void Append(const base::StringList& lines) const;
    // What an add did: the lines appended, and the rows with a hash that
    // were left out because the list (or an upper row) holds it already.
    struct AddCounts {
        int added = 0;
        int known = 0;
    };
    // Appends the rows firstRow..lastRow of the Winny grid whose hashes the
    // list does not hold yet, then marks each of those rows "追加済".
    AddCounts AddRows(platform::StringGrid& grid, int firstRow, int lastRow) const;

    // Called with the lines after each append that succeeded (the hash
    // memory records them).
    std::function<void(const base::StringList& lines)> onAppended;

private:
    const settings::Settings& settings_;
};

}  // namespace tavorin::download
