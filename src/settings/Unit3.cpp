/*
 * Moves the program's settings between plain fields and an INI file in the program's directory.
 * Construction fixes the directory and, unless only defaults are wanted, runs Load, which fills
 * each field from its section and key. Callers then change the fields directly, and nothing
 * reaches the file until Save writes them back under the same keys. Load and Save must therefore
 * name the same sections and keys, and the numbered keys go through GridWidth(i) and FTrip(i) in
 * both index and name.
 */
#include "settings/Unit3.h"

#include "base/Error.h"
#include "base/ProfileFile.h"
#include "text/FileRoutines.h"

// 名前 投稿日 ID
const std::string TiniUnit3::kDefaultResName = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";
// 捏造 破損 警告 注意 地雷 途切れ ウイルス 偽 グロ
const std::string TiniUnit3::kDefaultNetuZoWord =
    "\x9d\x73\x91\xa2 \x94\x6a\x91\xb9 \x8c\x78\x8d\x90 \x92\x8d\x88\xd3 \x92\x6e\x97\x8b "
    "\x93\x72\x90\xd8\x82\xea \x83\x45\x83\x43\x83\x8b\x83\x58 \x8b\x55 \x83\x4f\x83\x8d";
// Has no "Extension" header on purpose: Save tests for that section, so a new file gets it only
// once an extension value differs from its default.
const std::string TiniUnit3::kSkeleton =
    "[Main]\r\n\r\n[Click]\r\n\r\n[Color]\r\n\r\n[Trip]\r\n\r\n[Window]";

TiniUnit3::TiniUnit3(std::string appDir)
    : NetuZoWord(kDefaultNetuZoWord), ResName(kDefaultResName), appDir_(std::move(appDir))
{
    // IniPath joins by plain concatenation, so "/opt/app" must become "/opt/app/" to give
    // "/opt/app/Tavorin.INI". An empty appDir stays empty and gives the relative path
    // "Tavorin.INI".
    if (!appDir_.empty() && appDir_.back() != '/') appDir_ += '/';
    Load();
}

// Every field not set here keeps its initialiser from the class. appDir_ is still set, so IniPath,
// Load and Save work on the object later.
TiniUnit3::TiniUnit3(std::string appDir, DefaultsOnly)
    : NetuZoWord(kDefaultNetuZoWord), ResName(kDefaultResName), appDir_(std::move(appDir))
{
    if (!appDir_.empty() && appDir_.back() != '/') appDir_ += '/';
}

std::string TiniUnit3::IniPath() const { return appDir_ + kIniName; }

int& TiniUnit3::GridWidth(int i)
{
    // The position in this table is the number in the key: Save writes GridWidth(3) as
    // "GridWidth3", so reordering entries would swap stored widths.
    int* fields[] = {&GridWidth0, &GridWidth1, &GridWidth2, &GridWidth3, &GridWidth4, &GridWidth5};
    if (i < 0 || i > 5) throw tavorin::Error("列の番号が範囲外です: " + std::to_string(i));
    return *fields[i];
}

std::string& TiniUnit3::FTrip(int i)
{
    std::string* fields[] = {&FTrip0, &FTrip1, &FTrip2, &FTrip3, &FTrip4,
                             &FTrip5, &FTrip6, &FTrip7, &FTrip8, &FTrip9};
    // The bound and the table are separate from kTripSlots. With kTripSlots at 11, Load would
    // throw at i = 10 unless both grow too.
    if (i < 0 || i > 9)
        throw tavorin::Error("登録トリップの番号が範囲外です: " + std::to_string(i));
    return *fields[i];
}

void TiniUnit3::Load()
{
    const std::string path = IniPath();
    tavorin::CreateFileIfMissing(path, kSkeleton);
    const tavorin::ProfileFile ini(path);

    DFileName = ini.ReadString("Main", "DFileName", "");
    ResName = ini.ReadString("Main", "ResName", kDefaultResName);
    // These fallbacks repeat the initialisers in the class, which the DefaultsOnly constructor
    // relies on; change both together.
    GridWidth0 = ini.ReadInteger("Window", "GridWidth0", 34);
    GridWidth1 = ini.ReadInteger("Window", "GridWidth1", 100);
    GridWidth2 = ini.ReadInteger("Window", "GridWidth2", 0);
    GridWidth3 = ini.ReadInteger("Window", "GridWidth3", 89);
    GridWidth4 = ini.ReadInteger("Window", "GridWidth4", 78);
    GridWidth5 = ini.ReadInteger("Window", "GridWidth5", 220);
    ResHeight = ini.ReadInteger("Window", "ResHeight", 200);
    WindowState = ini.ReadInteger("Window", "WindowState", 0);
    Irowake = ini.ReadInteger("Color", "Irowake", 1);
    NetuZoWord = ini.ReadString("Color", "NetuZoWord", kDefaultNetuZoWord);
    // Stored numbers are taken without a range check: a DClick of 7 stays 7, matches no
    // ClickAction and is written back by Save.
    DClick = ini.ReadInteger("Click", "DClick", 0);
    RClick = ini.ReadInteger("Click", "RClick", 0);
    for (int i = 0; i < kTripSlots; ++i)
        FTrip(i) = ini.ReadString("Trip", "FTrip" + std::to_string(i), "");

    WarnSummary = ini.ReadInteger(kExtensionSection, "WarnSummary", 0);
    WideAnchors = ini.ReadInteger(kExtensionSection, "WideAnchors", 0);
    LiveFilter = ini.ReadInteger(kExtensionSection, "LiveFilter", 0);
    ClipboardWatch = ini.ReadInteger(kExtensionSection, "ClipboardWatch", 0);
    HashMemory = ini.ReadInteger(kExtensionSection, "HashMemory", 0);
    NoteWidth = ini.ReadInteger(kExtensionSection, "NoteWidth", kDefaultNoteWidth);
}

// Compares raw values, so a switch stored as 2 counts as changed although only 1 turns it on. A
// new extension key belongs here too, or changing it alone would not make Save create the section.
bool TiniUnit3::ExtensionAtDefaults() const
{
    return WarnSummary == 0 && WideAnchors == 0 && LiveFilter == 0 && ClipboardWatch == 0 &&
           HashMemory == 0 && NoteWidth == kDefaultNoteWidth;
}

void TiniUnit3::Save()
{
    // Read the file as it is now, so lines we do not own survive, and a file
    // deleted meanwhile comes back with its sections in the order written.
    tavorin::ProfileFile ini(IniPath());

    ini.WriteString("Main", "DFileName", DFileName);
    ini.WriteString("Main", "ResName", ResName);
    for (int i = 0; i < 6; ++i)
        ini.WriteInteger("Window", "GridWidth" + std::to_string(i), GridWidth(i));
    ini.WriteInteger("Window", "ResHeight", ResHeight);
    ini.WriteInteger("Window", "WindowState", WindowState);
    ini.WriteInteger("Color", "Irowake", Irowake);
    ini.WriteString("Color", "NetuZoWord", NetuZoWord);
    ini.WriteInteger("Click", "DClick", DClick);
    ini.WriteInteger("Click", "RClick", RClick);
    for (int i = 0; i < kTripSlots; ++i)
        ini.WriteString("Trip", "FTrip" + std::to_string(i), FTrip(i));
    // A user who never touched the extensions keeps a file with exactly the
    // classic keys; once the section exists it is kept up to date.
    if (!ExtensionAtDefaults() || ini.HasSection(kExtensionSection)) {
        // Zeros must be written as well: after a switch goes from 1 back to 0, skipping this would
        // leave the old 1 in the file for the next Load.
        ini.WriteInteger(kExtensionSection, "WarnSummary", WarnSummary);
        ini.WriteInteger(kExtensionSection, "WideAnchors", WideAnchors);
        ini.WriteInteger(kExtensionSection, "LiveFilter", LiveFilter);
        ini.WriteInteger(kExtensionSection, "ClipboardWatch", ClipboardWatch);
        ini.WriteInteger(kExtensionSection, "HashMemory", HashMemory);
        ini.WriteInteger(kExtensionSection, "NoteWidth", NoteWidth);
    }
    ini.Save();
}
