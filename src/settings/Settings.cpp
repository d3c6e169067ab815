#include "settings/Settings.h"

#include <map>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/Error.h"
#include "base/ProfileFile.h"
#include "text/FileRoutines.h"
namespace tavorin::settings {

namespace {

// The sections of Tavorin.INI besides Settings::kExtensionSection.
constexpr const char* kMain = "Main";
constexpr const char* kWindow = "Window";
constexpr const char* kColor = "Color";
constexpr const char* kClick = "Click";
constexpr const char* kTrip = "Trip";

// One setting: where it is stored, its default and the field that holds it.
// The field's type is the kind of value: a text, a number, or a switch (on
// exactly when its value is 1, written 1 or 0).
struct Key {
    const char* section;
    std::string name;
    std::variant<std::string*, int*, bool*> field;
    std::variant<std::string, int, bool> defaultValue;
    // A switch the window sets itself at every close (the maximized state)
    // is written as 1 or 0 always; any other keeps a hand-edited number
    // while it still says the same.
    bool setAtClose = false;
    // Written only once it left its default (or when the file has it), so
    // that turning a feature on adds no key a user never set.
    bool onceSet = false;
};

// Every key in the order the file has always had them.
std::vector<Key> KeysOf(Settings& s)
{
    std::vector<Key> keys{
        {kMain, "DFileName", &s.downloadListPath, std::string()},
        {kMain, "ResName", &s.postHeaderRule, Settings::kDefaultResName},
    };
    for (int i = 0; i < tavorin::text::kSetColumns; ++i) {
        const tavorin::text::ResultColumn& column = tavorin::text::kResultColumns[i];
        keys.push_back({kWindow, column.widthKey, &s.gridWidth(i), column.defaultWidth});
    }
    const std::vector<Key> middle{
        {kWindow, "ResHeight", &s.postPaneHeight, 200},
        {kWindow, "WindowState", &s.windowState, false, true},
        {kColor, "Irowake", &s.colouring, true},
        {kColor, "NetuZoWord", &s.warningWords, Settings::kDefaultNetuZoWord},
        {kClick, "DClick", &s.doubleClickAction, int{Settings::kClickNone}},
        {kClick, "RClick", &s.rightClickAction, int{Settings::kClickNone}},
    };
    keys.insert(keys.end(), middle.begin(), middle.end());
    for (int i = 0; i < Settings::kTripSlots; ++i)
        keys.push_back({kTrip, "FTrip" + std::to_string(i), &s.trip(i), std::string()});
    for (const Settings::ExtensionSwitch& on : Settings::extensionSwitches())
        keys.push_back({Settings::kExtensionSection, on.key, &(s.*on.field), false});
    keys.push_back(
        {Settings::kExtensionSection, "NoteWidth", &s.noteWidth, Settings::kDefaultNoteWidth});
    const std::vector<Key> place{
        {Settings::kExtensionSection, "WindowGeometry", &s.windowGeometry, std::string(), false,
         true},
        {Settings::kExtensionSection, "WindowPostShare", &s.windowPostShare, -1, false, true},
        {Settings::kExtensionSection, "WindowAnswerShare", &s.windowAnswerShare, -1, false, true},
    };
    keys.insert(keys.end(), place.begin(), place.end());
    return keys;
}

bool IsExtension(const Key& key) { return key.section == std::string(Settings::kExtensionSection); }

bool AtDefault(const Key& key)
{
    return std::visit(
        [&](auto* field) {
            using T = std::remove_pointer_t<decltype(field)>;
            return *field == std::get<T>(key.defaultValue);
        },
        key.field);
}

void SetDefault(const Key& key)
{
    std::visit(
        [&](auto* field) {
            using T = std::remove_pointer_t<decltype(field)>;
            *field = std::get<T>(key.defaultValue);
        },
        key.field);
}

// The number a switch's key held when read, for each switch read: a switch
// the program did not change is written back as it stood, so a hand-edited
// 5 stays 5 (off, as any value but 1) rather than turning into 0.
using SwitchValues = std::map<std::string, int, std::less<>>;

void Read(const tavorin::base::ProfileFile& ini, const Key& key, SwitchValues& switches)
{
    std::visit(
        [&](auto* field) {
            using T = std::remove_pointer_t<decltype(field)>;
            const T& fallback = std::get<T>(key.defaultValue);
            if constexpr (std::is_same_v<T, std::string>) {
                *field = ini.ReadString(key.section, key.name, fallback);
            } else if constexpr (std::is_same_v<T, int>) {
                *field = ini.ReadInteger(key.section, key.name, fallback);
            } else {
                const int value = ini.ReadInteger(key.section, key.name, fallback ? 1 : 0);
                *field = value == 1;
                switches[key.name] = value;
            }
        },
        key.field);
}

bool InFile(const tavorin::base::ProfileFile& ini, const Key& key)
{
    // No value of a settings file holds a line break.
    static const std::string kAbsent = "\n";
    return ini.ReadString(key.section, key.name, kAbsent) != kAbsent;
}

void Write(tavorin::base::ProfileFile& ini, const Key& key, const SwitchValues& switches)
{
    if (key.onceSet && AtDefault(key) && !InFile(ini, key)) return;
    std::visit(
        [&](auto* field) {
            using T = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<T, std::string>) {
                ini.WriteString(key.section, key.name, *field);
            } else if constexpr (std::is_same_v<T, int>) {
                ini.WriteInteger(key.section, key.name, *field);
            } else {
                const auto read = switches.find(key.name);
                const bool unchanged =
                    !key.setAtClose && read != switches.end() && (read->second == 1) == *field;
                ini.WriteInteger(key.section, key.name,
                                 unchanged ? read->second : (*field ? 1 : 0));
            }
        },
        key.field);
}

std::string Skeleton()
{
    std::string skeleton;
    for (const char* section : {kMain, kClick, kColor, kTrip, kWindow}) {
        if (!skeleton.empty()) skeleton += "\r\n\r\n";
        skeleton += std::string("[") + section + "]";
    }
    return skeleton;
}

}  // namespace

// 名前 投稿日 ID
const std::string Settings::kDefaultResName = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";
// 捏造 破損 警告 注意 地雷 途切れ ウイルス 偽 グロ
const std::string Settings::kDefaultNetuZoWord =
    "\x9d\x73\x91\xa2 \x94\x6a\x91\xb9 \x8c\x78\x8d\x90 \x92\x8d\x88\xd3 \x92\x6e\x97\x8b "
    "\x93\x72\x90\xd8\x82\xea \x83\x45\x83\x43\x83\x8b\x83\x58 \x8b\x55 \x83\x4f\x83\x8d";
const std::string Settings::kSkeleton = Skeleton();

std::span<const Settings::ExtensionSwitch> Settings::extensionSwitches()
{
    static constexpr ExtensionSwitch kSwitches[] = {
        {"WarnSummary", "回答の警告語を一覧に表示する", &Settings::warnSummary},
        {"WideAnchors", "返信の判定を拡張する", &Settings::wideAnchors},
        {"LiveFilter", "入力しながら絞込む", &Settings::liveFilter},
        {"ClipboardWatch", "クリップボードを監視", &Settings::clipboardWatch},
        {"HashMemory", "ハッシュ履歴を記録する", &Settings::hashMemory},
        {"KeepSortAfterFilter", "絞込み後も並び順を保つ", &Settings::keepSortAfterFilter},
        {"RegexFilter", "正規表現で絞込む", &Settings::regexFilter},
        {"KeepWindowPlace", "ウィンドウの位置と大きさを保つ", &Settings::keepWindowPlace},
    };
    return kSwitches;
}

Settings::Settings(std::string appDir) : appDir_(std::move(appDir))
{
    if (!appDir_.empty() && appDir_.back() != '/') appDir_ += '/';
    resetToDefaults();
    load();
}

Settings::Settings(std::string appDir, DefaultsOnly) : appDir_(std::move(appDir))
{
    if (!appDir_.empty() && appDir_.back() != '/') appDir_ += '/';
    resetToDefaults();
}

void Settings::resetToDefaults()
{
    for (const Key& key : KeysOf(*this)) SetDefault(key);
}

Settings::Settings(std::string appDir, ReadOnly) : appDir_(std::move(appDir)), readOnly_(true)
{
    if (!appDir_.empty() && appDir_.back() != '/') appDir_ += '/';
    resetToDefaults();
    load();
}

std::string Settings::iniPath() const { return appDir_ + kIniName; }

int& Settings::gridWidth(int i)
{
    if (i < 0 || i >= tavorin::text::kSetColumns)
        throw tavorin::base::Error("列の番号が範囲外です: " + std::to_string(i));
    return gridWidths[static_cast<std::size_t>(i)];
}

std::string& Settings::trip(int i)
{
    std::string* fields[] = {&trip0, &trip1, &trip2, &trip3, &trip4,
                             &trip5, &trip6, &trip7, &trip8, &trip9};
    if (i < 0 || i >= kTripSlots)
        throw tavorin::base::Error("登録トリップの番号が範囲外です: " + std::to_string(i));
    return *fields[i];
}

void Settings::load()
{
    const std::string path = iniPath();
    if (!readOnly_) tavorin::text::CreateFileIfMissing(path, kSkeleton);
    readFrom(tavorin::base::ProfileFile(path));
}

void Settings::readFrom(const tavorin::base::ProfileFile& ini)
{
    for (const Key& key : KeysOf(*this)) Read(ini, key, switchValues_);
}

bool Settings::extensionAtDefaults() const
{
    // The table points at fields to read and write; here they are only read.
    for (const Key& key : KeysOf(const_cast<Settings&>(*this)))
        if (IsExtension(key) && !AtDefault(key)) return false;
    return true;
}

void Settings::save()
{
    if (readOnly_) throw tavorin::base::Error("設定は読み取り専用で開かれています: " + iniPath());
    // Read the file as it is now, so lines we do not own survive, and a file
    // deleted meanwhile comes back with its sections in the order written.
    tavorin::base::ProfileFile ini(iniPath());
    // A user who never touched the extensions keeps a file with exactly the
    // classic keys; once the section exists it is kept up to date.
    const bool extension = !extensionAtDefaults() || ini.HasSection(kExtensionSection);
    for (const Key& key : KeysOf(*this))
        if (extension || !IsExtension(key)) Write(ini, key, switchValues_);
    ini.Save();
}

}  // namespace tavorin::settings
