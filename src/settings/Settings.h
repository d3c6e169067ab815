#pragma once
// The settings store: every setting of the program as a plain field, named
// after its key in Tavorin.INI. Texts are CP932 bytes. One table of keys in
// Settings.cpp (section, key, default, kind) drives the defaults, the load and
// the save: a new setting is a field here and a row there.
#include <array>
#include <map>
#include <span>
#include <string>

#include "text/ResultColumns.h"

namespace tavorin::base {
class ProfileFile;
}  // namespace tavorin::base
namespace tavorin::settings {

class Settings {
public:
    static constexpr const char* kIniName = "Tavorin.INI";
    // The registered trips trip0..FTrip9: the slots of the trip menu.
    static constexpr int kTripSlots = 10;

    // appDir is the program's directory, ending with "/". Loads at once.
    explicit Settings(std::string appDir);
    // Every setting at its default, without reading or creating the file:
    // what the window goes on with when the settings cannot be loaded.
    struct DefaultsOnly {};
    Settings(std::string appDir, DefaultsOnly);
    // Every setting read as load() reads it, but the file is never created
    // (missing, every setting is at its default) nor written (save throws):
    // how the batch commands read the window's settings. Throws
    // tavorin::base::Error when the file exists but cannot be read.
    struct ReadOnly {};
    Settings(std::string appDir, ReadOnly);

    // Creates the file with its section skeleton when missing, then reads
    // every setting; an absent or malformed value gives the default.
    void load();
    // Writes every setting and replaces the file in one atomic step, so a
    // failure leaves the previous file whole. Throws tavorin::base::Error.
    void save();

    std::string iniPath() const;
    // Whether every value of the section "Extension" is at its default.
    bool extensionAtDefaults() const;

    // Index access to the column widths and trip0..9; throws tavorin::base::Error
    // for an index outside the range.
    int& gridWidth(int i);
    std::string& trip(int i);

    std::string warningWords;
    std::string downloadListPath;
    std::string postHeaderRule;
    // The widths of the columns of kResultColumns, by column (their keys
    // and defaults are the table's).
    std::array<int, tavorin::text::kSetColumns> gridWidths{};
    int postPaneHeight = 0;
    bool windowState = false;  // maximized
    bool colouring = false;
    std::string trip0;
    std::string trip1;
    std::string trip2;
    std::string trip3;
    std::string trip4;
    std::string trip5;
    std::string trip6;
    std::string trip7;
    std::string trip8;
    std::string trip9;
    int doubleClickAction = 0;  // a ClickAction
    int rightClickAction = 0;   // a ClickAction

    // What a double click (doubleClickAction) or a right click (rightClickAction) on a result row
    // does; any other stored value does nothing.
    enum ClickAction : int {
        kClickNone = 0,
        kClickAdd = 1,          // adds the selected rows to the download list
        kClickShowPosts = 2,    // shows the row's posts
        kClickTogglePanel = 3,  // shows or hides the post panes
    };
    // With a click action that shows posts, only that action shows them.
    bool clickActionShowsPosts() const
    {
        return doubleClickAction == kClickShowPosts || rightClickAction == kClickShowPosts;
    }

    // Section "Extension": the switches of the features beyond the classic
    // window, all off by default, and the width of the 注意 column. A switch
    // (as colouring and windowState) is on exactly when its value is 1 and
    // is written 1 or 0.
    bool warnSummary = false;
    bool wideAnchors = false;
    bool liveFilter = false;
    bool clipboardWatch = false;
    bool hashMemory = false;
    bool keepSortAfterFilter = false;
    bool regexFilter = false;
    int noteWidth = kDefaultNoteWidth;
    // Where the window was left, recorded at close while keepWindowPlace is
    // on: its normal rectangle ("x,y,width,height", empty when never kept),
    // the post panes' share of the results page's height and the answers
    // pane's share of the panes' width (parts of 10000, -1 when never kept).
    bool keepWindowPlace = false;
    std::string windowGeometry;
    int windowPostShare = -1;
    int windowAnswerShare = -1;

    // The switches of section Extension, in the file's order, each a box on
    // the page 拡張 of the settings dialog, in the page's order.
    struct ExtensionSwitch {
        const char* key;      // in section Extension
        const char* caption;  // of its box (UTF-8)
        bool Settings::*field;
    };
    static std::span<const ExtensionSwitch> extensionSwitches();

    static constexpr int kDefaultNoteWidth = 120;
    static constexpr const char* kExtensionSection = "Extension";

    // "名前 投稿日 ID" and the nine warning words, in CP932, half-width spaces.
    static const std::string kDefaultResName;
    static const std::string kDefaultNetuZoWord;
    // The five section headers a new settings file holds.
    static const std::string kSkeleton;

private:
    void resetToDefaults();
    // Every setting from the file as read; an absent value gives the default.
    void readFrom(const tavorin::base::ProfileFile& ini);

    std::string appDir_;
    bool readOnly_ = false;
    // What each switch's key held when read (see Settings.cpp).
    std::map<std::string, int, std::less<>> switchValues_;
};

}  // namespace tavorin::settings
