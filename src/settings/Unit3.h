#pragma once
// The settings store: every setting of the program as a plain field, named
// after its key in Tavorin.INI. Texts are CP932 bytes.
#include <string>

class TiniUnit3 {
public:
    static constexpr const char* kIniName = "Tavorin.INI";
    // The registered trips FTrip0..FTrip9: the slots of the trip menu.
    static constexpr int kTripSlots = 10;

    // appDir is the program's directory, ending with "/". Loads at once.
    explicit TiniUnit3(std::string appDir);
    // Every setting at its default, without reading or creating the file:
    // what the window goes on with when the settings cannot be loaded.
    struct DefaultsOnly {};
    TiniUnit3(std::string appDir, DefaultsOnly);

    // Creates the file with its section skeleton when missing, then reads
    // every setting; an absent or malformed value gives the default.
    void Load();
    // Writes every setting and replaces the file in one atomic step, so a
    // failure leaves the previous file whole. Throws tavorin::Error.
    void Save();

    std::string IniPath() const;
    // Whether every value of the section "Extension" is at its default.
    bool ExtensionAtDefaults() const;

    // Index access to GridWidth0..5 and FTrip0..9; throws tavorin::Error
    // for an index outside the range.
    int& GridWidth(int i);
    std::string& FTrip(int i);

    std::string NetuZoWord;
    std::string DFileName;
    std::string ResName;
    int GridWidth0 = 34;
    int GridWidth1 = 100;
    int GridWidth2 = 0;
    int GridWidth3 = 89;
    int GridWidth4 = 78;
    int GridWidth5 = 220;
    int ResHeight = 200;
    int WindowState = 0;
    int Irowake = 1;
    std::string FTrip0;
    std::string FTrip1;
    std::string FTrip2;
    std::string FTrip3;
    std::string FTrip4;
    std::string FTrip5;
    std::string FTrip6;
    std::string FTrip7;
    std::string FTrip8;
    std::string FTrip9;
    int DClick = 0;  // a ClickAction
    int RClick = 0;  // a ClickAction

    // What a double click (DClick) or a right click (RClick) on a result row
    // does; any other stored value does nothing.
    enum ClickAction : int {
        kClickNone = 0,
        kClickAdd = 1,          // adds the selected rows to the download list
        kClickShowPosts = 2,    // shows the row's posts
        kClickTogglePanel = 3,  // shows or hides the post panes
    };
    // With a click action that shows posts, only that action shows them.
    bool ClickActionShowsPosts() const
    {
        return DClick == kClickShowPosts || RClick == kClickShowPosts;
    }

    // Section "Extension": the switches of the features beyond the classic
    // window, each on exactly when its value is 1 (as Irowake), all off by
    // default, and the width of the 注意 column.
    int WarnSummary = 0;     // 回答の警告語を一覧に表示する
    int WideAnchors = 0;     // 返信の判定を拡張する
    int LiveFilter = 0;      // 入力しながら絞込む
    int ClipboardWatch = 0;  // クリップボードを監視
    int HashMemory = 0;      // ハッシュ履歴を記録する
    int NoteWidth = kDefaultNoteWidth;

    static constexpr int kDefaultNoteWidth = 120;
    static constexpr const char* kExtensionSection = "Extension";

    // "名前 投稿日 ID" and the nine warning words, in CP932, half-width spaces.
    static const std::string kDefaultResName;
    static const std::string kDefaultNetuZoWord;
    // The five section headers a new settings file holds.
    static const std::string kSkeleton;

private:
    std::string appDir_;
};
