#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tavorin::base {

// A profile (INI) file read and written with the semantics of the Windows
// profile functions: case-insensitive section and key names; blanks around a
// section name, a key and a value are not part of them; a value in matching
// double or single quotes loses the quotes; lines without "=" are no keys;
// ";" starts a comment line; of two equal sections or keys the first wins;
// CR LF, LF and CR all end a line; a value read is at most 2047 bytes.
class ProfileFile {
public:
    // Reads the file; a missing file reads as empty. Throws Error when the
    // file exists but cannot be read.
    explicit ProfileFile(std::string path);

    // The value, or the default when the section or key is absent; an empty
    // value gives the empty text.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // The integer rule: "0x"/"0X" prefix as "$", blanks before, optional sign,
    // decimal or hex after "$", "x", "X", "0x", "0X"; the whole text used up;
    // 32-bit signed range; otherwise (or empty) the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;

    // Whether the file holds the section (letter case ignored).
    bool HasSection(const std::string& section) const { return FindSection(section).has_value(); }

    // Changes the value in memory: replaced where it stands, or added at the
    // end of its section (after its last non-empty line), or a new section at
    // the end. CR and LF are removed from section, key and value, so a value
    // can never add keys or sections. A value with a blank at either end, or
    // one that looks quoted, is written in double quotes so it reads back
    // unchanged.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);

    // Writes the file atomically with CR LF line ends, keeping every line it
    // does not own (comments, unknown keys and sections) in order. Throws
    // Error naming the path when it cannot.
    void Save() const;

    const std::string& Path() const { return path_; }

private:
    std::optional<std::size_t> FindSection(const std::string& section) const;
    std::optional<std::size_t> FindKey(std::size_t sectionLine, const std::string& key) const;

    std::string path_;
    std::vector<std::string> lines_;  // raw lines, without line ends
};

// The integer rule on a text, as ReadInteger applies it; nullopt when it fails.
std::optional<int> ParseProfileInteger(const std::string& text);

}  // namespace tavorin::base
