// The profile-file reader and the integer rule over arbitrary files, and the
// settings store over an arbitrary Tavorin.INI: whatever it reads, saving and
// reading again gives the same settings, and lines it does not own survive.
//
// Input: section 0xFF key 0xFF value 0xFF file bytes.
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "base/ProfileFile.h"
#include "settings/Settings.h"

namespace {

using namespace tavorin;
using namespace tavorin::base;

bool SameSettings(settings::Settings& a, settings::Settings& b)
{
    for (int i = 0; i < 6; ++i)
        if (a.gridWidth(i) != b.gridWidth(i)) return false;
    for (int i = 0; i < 10; ++i)
        if (a.trip(i) != b.trip(i)) return false;
    return a.warningWords == b.warningWords && a.downloadListPath == b.downloadListPath &&
           a.postHeaderRule == b.postHeaderRule && a.postPaneHeight == b.postPaneHeight &&
           a.windowState == b.windowState && a.colouring == b.colouring &&
           a.doubleClickAction == b.doubleClickAction && a.rightClickAction == b.rightClickAction;
}

// The rule as written in words: blanks, a sign, "$"/"x"/"X"/"0x" for hex;
// a parsed value must print back to the same number.
void CheckInteger(const std::string& text)
{
    const std::optional<int> v = ParseProfileInteger(text);
    if (!v) return;
    FUZZ_CHECK(ParseProfileInteger(std::to_string(*v)) == v);
    FUZZ_CHECK(text.find_first_not_of(" +-$xX0123456789abcdefABCDEF") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchDir home("home");
    const std::string& dir = home.Path();
    const std::string iniPath = dir + settings::Settings::kIniName;
    const auto parts = fuzz::SplitInput(data, size, 4);
    const std::string section(parts[0]);
    const std::string key(parts[1]);
    const std::string value(parts[2]);
    const std::string_view bytes = parts[3];

    CheckInteger(value);
    CheckInteger(std::string(bytes.substr(0, 64)));

    fuzz::WriteFile(iniPath, bytes);

    ProfileFile ini(iniPath);
    const std::string before = ini.ReadString(section, key, "\x01");
    const int beforeInt = ini.ReadInteger(section, key, 7);
    if (before == "\x01") FUZZ_CHECK(beforeInt == 7);
    FUZZ_CHECK(before.size() <= 2047);
    const std::string other = ini.ReadString("Main", "DFileName", "\x01");

    // A value written reads back as written, less its line breaks, once the
    // names are plain ones; other keys keep their values.
    const bool plainNames =
        !section.empty() && !key.empty() &&
        section.find_first_not_of("ABCDEFGHIJabcdefghij0123456789") == std::string::npos &&
        key.find_first_not_of("KLMNOPQRSTklmnopqrst0123456789") == std::string::npos;
    std::string expected;
    for (char c : value)
        if (c != '\r' && c != '\n') expected += c;
    if (plainNames && expected.size() <= 2047) {
        ini.WriteString(section, key, value);
        FUZZ_CHECK(ini.ReadString(section, key, "\x01") == expected);
        ini.Save();
        ProfileFile again(iniPath);
        FUZZ_CHECK(again.ReadString(section, key, "\x01") == expected);
        FUZZ_CHECK(again.ReadString("Main", "DFileName", "\x01") == other);
    }

    // The settings store: what it read survives a save and a second load.
    fuzz::WriteFile(iniPath, bytes);
    settings::Settings first(dir);
    first.save();
    settings::Settings second(dir);
    FUZZ_CHECK(SameSettings(first, second));
    second.save();
    settings::Settings third(dir);
    FUZZ_CHECK(SameSettings(first, third));
    return 0;
}
