#pragma once
#include <string>
#include <string_view>
#include <vector>

// The text rules written out step by step, slow and obviously right. The
// tests and the fuzzers hold the fast routines of text/ against these on
// random input; the program never calls them.
namespace tavorin::plain {

std::size_t AnsiPos(const std::string& sub, const std::string& text);
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& repl);
std::string NthField(std::string line, int n);
std::string NthWord(const std::string& line, int n);
std::string PopField(std::string& line);
std::string PopWord(std::string& line);
std::string PopToken(std::string& line);
bool AllDigitsOrCommas(const std::string& text);
bool HasDoubleByte(const std::string& text);

std::string HashKind(const std::string& token);
std::string BuildHashRecord(const std::string& line, const std::string& hash);
// The record; the kind goes to kind.
std::string FindHashRecord(const std::string& line, std::string& kind);

bool MatchesWords(const std::string& line, std::string rule);
int PostNumberOf(int previous, const std::string& line, const std::string& headerRule);

struct ScanOutput {
    std::vector<std::string> results;
    std::vector<std::string> trips;  // field 4 of each result line
    bool hit = false;
};
// The scan of one capture over its lines (already split by the text-file rule).
ScanOutput ScanLines(const std::vector<std::string>& lines, const std::string& captureName,
                     const std::string& headerRule);

}  // namespace tavorin::plain
