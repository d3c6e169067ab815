#pragma once
// ハッシュ履歴を検索: finds remembered hashes by words of their file names
// (the keyword filter's word rule, "-" before a word to leave out) or by a
// hash, lists them a page at a time, and adds the selected ones to
// download.txt through the window's one append routine.
#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

#include "memory/HashMemory.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavorin::download {
class DownloadListFile;
}

namespace tavorin::view {
class RegexRule;
}

namespace tavorin::history {

class HistoryDialog : public QDialog {
public:
    // Rows are fetched this many at a time.
    static constexpr std::size_t kPage = 200;

    // regex: the words are regular expressions, as in the keyword box with
    // the setting RegexFilter.
    HistoryDialog(memory::HashMemory& memory, const download::DownloadListFile& downloadList,
                  QWidget* parent, bool regex = false);
    ~HistoryDialog() override;

    QLineEdit* wordsEdit = nullptr;
    QPushButton* searchButton = nullptr;
    QTableWidget* table = nullptr;      // name, size, trip, hash, first, last, appended
    QPushButton* moreButton = nullptr;  // the next page
    QPushButton* addButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* statusLabel = nullptr;

    void search();
    void more();
    // Adds the selected rows' hashes that download.txt does not hold yet.
    void addSelected();

private:
    // The words as a rule while regex is on (null otherwise or when empty);
    // the box shows whether it is valid.
    std::shared_ptr<const view::RegexRule> Pattern();
    void Append(const std::vector<memory::HistoryRow>& rows);

    memory::HashMemory& memory_;
    const download::DownloadListFile& downloadList_;
    std::optional<memory::HistoryQuery> query_;
    std::vector<memory::HistoryRow> rows_;
    bool regex_;
};

}  // namespace tavorin::history
