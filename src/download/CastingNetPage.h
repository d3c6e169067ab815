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
    QComboBox* title;           // CmbToami1
    QComboBox* prefix;          // EdtToami15
    QLineEdit* first;           // EdtToami2
    QLineEdit* last;            // EdtToami3
    QComboBox* suffix;          // EdtToami4
    QLineEdit* minSize;         // EdtToami5
    QLineEdit* maxSize;         // EdtToami6
    QComboBox* trip;            // CmbToamiTrip
    QCheckBox* deleteWhenDone;  // ChkDownTXTDelToami
    QPushButton* make;          // BtnToamiMake
    QPushButton* add;           // BtnToamiDownAdd
    QPlainTextEdit* memo;       // MemoToami
    QLabel* message;            // lblToamiMsg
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
