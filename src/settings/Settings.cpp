#include "settings/Settings.h"

#include "base/Error.h"
#include "base/ProfileFile.h"
#include "text/FileRoutines.h"

// 名前 投稿日 ID
const std::string Settings::kDefaultResName = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";
// 捏造 破損 警告 注意 地雷 途切れ ウイルス 偽 グロ
const std::string Settings::kDefaultNetuZoWord =
    "\x9d\x73\x91\xa2 \x94\x6a\x91\xb9 \x8c\x78\x8d\x90 \x92\x8d\x88\xd3 \x92\x6e\x97\x8b "
    "\x93\x72\x90\xd8\x82\xea \x83\x45\x83\x43\x83\x8b\x83\x58 \x8b\x55 \x83\x4f\x83\x8d";
const std::string Settings::kSkeleton =
    "[Main]\r\n\r\n[Click]\r\n\r\n[Color]\r\n\r\n[Trip]\r\n\r\n[Window]";

Settings::Settings(std::string appDir)
    : warningWords(kDefaultNetuZoWord), postHeaderRule(kDefaultResName), appDir_(std::move(appDir))
{
    if (!appDir_.empty() && appDir_.back() != '/') appDir_ += '/';
    load();
}

Settings::Settings(std::string appDir, DefaultsOnly)
    : warningWords(kDefaultNetuZoWord), postHeaderRule(kDefaultResName), appDir_(std::move(appDir))
{
    if (!appDir_.empty() && appDir_.back() != '/') appDir_ += '/';
}

Settings::Settings(std::string appDir, ReadOnly)
    : warningWords(kDefaultNetuZoWord),
      postHeaderRule(kDefaultResName),
      appDir_(std::move(appDir)),
      readOnly_(true)
{
    if (!appDir_.empty() && appDir_.back() != '/') appDir_ += '/';
    load();
}

std::string Settings::iniPath() const { return appDir_ + kIniName; }

int& Settings::gridWidth(int i)
{
    int* fields[] = {&gridWidth0, &gridWidth1, &gridWidth2, &gridWidth3, &gridWidth4, &gridWidth5};
    if (i < 0 || i > 5) throw tavorin::Error("列の番号が範囲外です: " + std::to_string(i));
    return *fields[i];
}

std::string& Settings::trip(int i)
{
    std::string* fields[] = {&trip0, &trip1, &trip2, &trip3, &trip4,
                             &trip5, &trip6, &trip7, &trip8, &trip9};
    if (i < 0 || i > 9)
        throw tavorin::Error("登録トリップの番号が範囲外です: " + std::to_string(i));
    return *fields[i];
}

void Settings::load()
{
    const std::string path = iniPath();
    if (!readOnly_) tavorin::CreateFileIfMissing(path, kSkeleton);
    const tavorin::ProfileFile ini(path);

    downloadListPath = ini.ReadString("Main", "DFileName", "");
    postHeaderRule = ini.ReadString("Main", "ResName", kDefaultResName);
    gridWidth0 = ini.ReadInteger("Window", "GridWidth0", 34);
    gridWidth1 = ini.ReadInteger("Window", "GridWidth1", 100);
    gridWidth2 = ini.ReadInteger("Window", "GridWidth2", 0);
    gridWidth3 = ini.ReadInteger("Window", "GridWidth3", 89);
    gridWidth4 = ini.ReadInteger("Window", "GridWidth4", 78);
    gridWidth5 = ini.ReadInteger("Window", "GridWidth5", 220);
    postPaneHeight = ini.ReadInteger("Window", "ResHeight", 200);
    windowState = ini.ReadInteger("Window", "WindowState", 0);
    colouring = ini.ReadInteger("Color", "Irowake", 1);
    warningWords = ini.ReadString("Color", "NetuZoWord", kDefaultNetuZoWord);
    doubleClickAction = ini.ReadInteger("Click", "DClick", 0);
    rightClickAction = ini.ReadInteger("Click", "RClick", 0);
    for (int i = 0; i < kTripSlots; ++i)
        trip(i) = ini.ReadString("Trip", "FTrip" + std::to_string(i), "");

    warnSummary = ini.ReadInteger(kExtensionSection, "WarnSummary", 0);
    wideAnchors = ini.ReadInteger(kExtensionSection, "WideAnchors", 0);
    liveFilter = ini.ReadInteger(kExtensionSection, "LiveFilter", 0);
    clipboardWatch = ini.ReadInteger(kExtensionSection, "ClipboardWatch", 0);
    hashMemory = ini.ReadInteger(kExtensionSection, "HashMemory", 0);
    noteWidth = ini.ReadInteger(kExtensionSection, "NoteWidth", kDefaultNoteWidth);
}

bool Settings::extensionAtDefaults() const
{
    return warnSummary == 0 && wideAnchors == 0 && liveFilter == 0 && clipboardWatch == 0 &&
           hashMemory == 0 && noteWidth == kDefaultNoteWidth;
}

void Settings::save()
{
    if (readOnly_) throw tavorin::Error("設定は読み取り専用で開かれています: " + iniPath());
    // Read the file as it is now, so lines we do not own survive, and a file
    // deleted meanwhile comes back with its sections in the order written.
    tavorin::ProfileFile ini(iniPath());

    ini.WriteString("Main", "DFileName", downloadListPath);
    ini.WriteString("Main", "ResName", postHeaderRule);
    for (int i = 0; i < 6; ++i)
        ini.WriteInteger("Window", "GridWidth" + std::to_string(i), gridWidth(i));
    ini.WriteInteger("Window", "ResHeight", postPaneHeight);
    ini.WriteInteger("Window", "WindowState", windowState);
    ini.WriteInteger("Color", "Irowake", colouring);
    ini.WriteString("Color", "NetuZoWord", warningWords);
    ini.WriteInteger("Click", "DClick", doubleClickAction);
    ini.WriteInteger("Click", "RClick", rightClickAction);
    for (int i = 0; i < kTripSlots; ++i)
        ini.WriteString("Trip", "FTrip" + std::to_string(i), trip(i));
    // A user who never touched the extensions keeps a file with exactly the
    // classic keys; once the section exists it is kept up to date.
    if (!extensionAtDefaults() || ini.HasSection(kExtensionSection)) {
        ini.WriteInteger(kExtensionSection, "WarnSummary", warnSummary);
        ini.WriteInteger(kExtensionSection, "WideAnchors", wideAnchors);
        ini.WriteInteger(kExtensionSection, "LiveFilter", liveFilter);
        ini.WriteInteger(kExtensionSection, "ClipboardWatch", clipboardWatch);
        ini.WriteInteger(kExtensionSection, "HashMemory", hashMemory);
        ini.WriteInteger(kExtensionSection, "NoteWidth", noteWidth);
    }
    ini.Save();
}
