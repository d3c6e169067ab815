#pragma once
// The casting-net page: builds the condition lines of a series from its
// boxes and appends them to Winny's download list.

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tavorin::download {

class DownloadListFile;

// The text the memo shows before the first 作成 (UTF-8); it is no condition.
inline constexpr const char* kCastingNetHint = "タイトル、話数を入力し、作成ボタンをクリック";

struct CastingNetWidgets {
    QComboBox* title;           // netTitleBox
    QComboBox* prefix;          // netPrefixBox
    QLineEdit* first;           // netFirstEdit
    QLineEdit* last;            // netLastEdit
    QComboBox* suffix;          // netSuffixBox
    QLineEdit* minSize;         // netMinSizeEdit
    QLineEdit* maxSize;         // netMaxSizeEdit
    QComboBox* trip;            // netTripBox
    QCheckBox* deleteWhenDone;  // netDeleteWhenDone
    QPushButton* make;          // netMakeButton
    QPushButton* add;           // netAddButton
    QPlainTextEdit* memo;       // netMemo
    QLabel* message;            // netMessage
};

class CastingNetPage {
public:
    // owner parents the messages.
    CastingNetPage(const CastingNetWidgets& widgets, QWidget* owner, const DownloadListFile& list);

    // 作成: corrects the numbers, checks the boxes and fills the memo.
    void Make();
    // 追加: appends the memo's lines to the download list.
    void AddToDownloadList();
    // Return in the box with the given Tag moves the focus to the next box.
    void KeyDown(int tag, int& key);

private:
    CastingNetWidgets w_;
    QWidget* owner_;
    const DownloadListFile& list_;
};

}  // namespace tavorin::download
