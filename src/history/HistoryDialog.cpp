#include "history/HistoryDialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <ctime>
#include <exception>
#include <set>

#include "base/StringList.h"
#include "download/DownloadListFile.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "text/DownloadList.h"
#include "view/RegexRule.h"

namespace tavorin::history {

namespace p = tavorin::platform;

namespace {

enum Col { kName, kSize, kTrip, kHash, kFirst, kLast, kAppended, kCols };

QString When(std::int64_t wall)
{
    return wall == 0 ? QString() : QString::fromStdString(memory::FormatWallClock(wall));
}

}  // namespace

HistoryDialog::HistoryDialog(memory::HashMemory& memory,
                             const download::DownloadListFile& downloadList, QWidget* parent,
                             bool regex)
    : QDialog(parent), memory_(memory), downloadList_(downloadList), regex_(regex)
{
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(QStringLiteral("ハッシュ履歴を検索"));
    resize(800, 480);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    wordsEdit = new QLineEdit(this);
    wordsEdit->setObjectName(QStringLiteral("wordsEdit"));
    wordsEdit->setPlaceholderText(
        regex ? QStringLiteral("ファイル名の正規表現（-式 で除外）またはハッシュ")
              : QStringLiteral("ファイル名の語（-語 で除外）またはハッシュ"));
    if (regex_) connect(wordsEdit, &QLineEdit::textChanged, this, [this] { (void)Pattern(); });
    searchButton = new QPushButton(QStringLiteral("検索"), this);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setDefault(true);
    top->addWidget(wordsEdit, 1);
    top->addWidget(searchButton);
    layout->addLayout(top);

    table = new QTableWidget(0, kCols, this);
    table->setObjectName(QStringLiteral("table"));
    table->setHorizontalHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("サイズ"),
                                      QStringLiteral("トリップ"), QStringLiteral("ハッシュ"),
                                      QStringLiteral("初出"), QStringLiteral("最終"),
                                      QStringLiteral("追加")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    layout->addWidget(table, 1);

    auto* bottom = new QHBoxLayout;
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    moreButton = new QPushButton(QStringLiteral("続きを表示"), this);
    moreButton->setObjectName(QStringLiteral("moreButton"));
    moreButton->setEnabled(false);
    addButton = new QPushButton(QStringLiteral("追加"), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    bottom->addWidget(statusLabel, 1);
    bottom->addWidget(moreButton);
    bottom->addWidget(addButton);
    bottom->addWidget(closeButton);
    layout->addLayout(bottom);

    connect(searchButton, &QPushButton::clicked, this, [this] { search(); });
    connect(wordsEdit, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(moreButton, &QPushButton::clicked, this, [this] { more(); });
    connect(addButton, &QPushButton::clicked, this, [this] { addSelected(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

HistoryDialog::~HistoryDialog() = default;

void HistoryDialog::search()
{
    // A pattern that is not valid leaves the rows as they are.
    const std::shared_ptr<const view::RegexRule> pattern = Pattern();
    if (pattern && !pattern->Valid()) {
        statusLabel->setText(pattern->Error());
        return;
    }
    query_.reset();
    rows_.clear();
    table->setRowCount(0);
    const std::string text = p::ToCp932(wordsEdit->text().trimmed());
    if (text.empty()) {
        statusLabel->setText(QStringLiteral("語かハッシュを入れてください"));
        moreButton->setEnabled(false);
        return;
    }
    try {
        query_.emplace(memory_.Search(text, pattern));
    } catch (const std::exception& e) {
        p::Dialogs().Message(this, QString::fromUtf8(e.what()), p::MsgIcon::Error);
        return;
    }
    more();
}

std::shared_ptr<const view::RegexRule> HistoryDialog::Pattern()
{
    std::shared_ptr<const view::RegexRule> rule;
    const QString text = wordsEdit->text().trimmed().replace(QChar(0x3000), QLatin1Char(' '));
    if (regex_ && !text.isEmpty()) rule = std::make_shared<view::RegexRule>(text);
    view::ShowPatternState(*wordsEdit, rule.get(), palette());
    return rule;
}

void HistoryDialog::more()
{
    if (!query_) return;
    std::vector<memory::HistoryRow> page;
    try {
        page = query_->Next(kPage);
    } catch (const std::exception& e) {
        query_.reset();
        moreButton->setEnabled(false);
        p::Dialogs().Message(this, QString::fromUtf8(e.what()), p::MsgIcon::Error);
        return;
    }
    Append(page);
    const bool done = query_->Done();
    moreButton->setEnabled(!done);
    statusLabel->setText(QStringLiteral("%1件%2")
                             .arg(rows_.size())
                             .arg(done ? QString() : QStringLiteral("（続きあり）")));
}

void HistoryDialog::Append(const std::vector<memory::HistoryRow>& rows)
{
    for (const memory::HistoryRow& row : rows) {
        const int r = table->rowCount();
        table->insertRow(r);
        const QString cells[kCols] = {p::FromCp932(row.name), p::FromCp932(row.size),
                                      p::FromCp932(row.trip), p::FromCp932(row.hash),
                                      When(row.firstSeen),    When(row.lastSeen),
                                      When(row.appended)};
        for (int c = 0; c < kCols; ++c) table->setItem(r, c, new QTableWidgetItem(cells[c]));
        rows_.push_back(row);
    }
}

void HistoryDialog::addSelected()
{
    std::set<int> selected;
    for (const QModelIndex& index : table->selectionModel()->selectedIndexes())
        selected.insert(index.row());
    if (selected.empty()) {
        statusLabel->setText(QStringLiteral("追加する行を選んでください"));
        return;
    }
    base::StringList lines;
    std::vector<int> rowOfLine;
    int share = 0;
    for (int r : selected) {
        const memory::HistoryRow& row = rows_[static_cast<std::size_t>(r)];
        // download.txt is Winny's: a Share hash has no place in it.
        if (row.kind != '1') {
            ++share;
            continue;
        }
        lines.push_back(text::DownloadLineForRow(row.name, row.hash));
        rowOfLine.push_back(r);
    }
    int added = 0;
    try {
        base::StringList hashSet;
        downloadList_.ReadHashes(hashSet);
        // Neither a hash in the file nor the same hash under a second name
        // of the selection gives a second line.
        text::LeaveOutKnownHashes(lines, hashSet);
        downloadList_.Append(lines);
    } catch (const std::exception& e) {
        p::Dialogs().Message(this, QString::fromUtf8(e.what()), p::MsgIcon::Error);
        return;
    }
    const QString now = When(memory::WallClock(std::time(nullptr)));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        ++added;
        table->item(rowOfLine[i], kAppended)->setText(now);
    }
    const int skipped = static_cast<int>(selected.size()) - added - share;
    QString text = QStringLiteral("%1件を追加しました").arg(added);
    if (skipped > 0) text += QStringLiteral("、%1件は登録済のため除きました").arg(skipped);
    if (share > 0) text += QStringLiteral("、Shareの%1件は除きました").arg(share);
    statusLabel->setText(text);
    p::Dialogs().Message(this, text, p::MsgIcon::Information);
}

}  // namespace tavorin::history
