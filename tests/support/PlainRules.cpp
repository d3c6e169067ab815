/*
 * Turns the lines of a capture into comma-separated result lines, one for each line holding a
 * hash. ScanLines carries the post number from line to line through PostNumberOf and gets the
 * record from FindHashRecord, which cuts off tokens until HashKind accepts one and then has
 * BuildHashRecord read the whole line. The Pop functions shorten the string they are given, so the
 * order of their calls matters. Positions count from 1, and 0 means not found.
 */
#include "support/PlainRules.h"

#include <climits>
#include <cstdio>
#include <initializer_list>

namespace tavorin::plain {

namespace {

bool Lead(char c)
{
    auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Counts the lead bytes right before pos; an odd run makes it a second byte.
bool IsSecondByte(const std::string& text, std::size_t pos)
{
    std::size_t run = 0;
    for (std::size_t i = pos; i > 0 && Lead(text[i - 1]); --i) ++run;
    // In 81 81 40 the byte 40 has two lead bytes before it, which pair up, so it starts a
    // character; in 81 40 it is a second byte.
    return run % 2 == 1;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsDigitOrComma(char c) { return (c >= '0' && c <= '9') || c == ','; }

std::string Pop(std::string& line, std::size_t p)
{
    if (line.empty()) return "";
    // With no separator left the whole rest is the last piece, and clearing the line is what ends
    // the callers' loops.
    if (p == 0) {
        std::string all = line;
        line.clear();
        return all;
    }
    std::string head = line.substr(0, p - 1);
    line = line.substr(p);
    return head;
}

// StrToInt of a text of digits and commas: false when it does not convert.
bool StrToInt(const std::string& text, int& value)
{
    long long v = 0;
    for (char c : text) {
        if (c == ',') return false;
        v = v * 10 + (c - '0');
        // Testing after each digit keeps v far below the range of long long, however long the run
        // of digits is.
        if (v > INT_MAX) return false;
    }
    value = static_cast<int>(v);
    return true;
}

}  // namespace

std::size_t AnsiPos(const std::string& sub, const std::string& text)
{
    if (sub.empty() || text.empty()) return 0;
    for (std::size_t i = 0; i + sub.size() <= text.size(); ++i) {
        if (text.compare(i, sub.size(), sub) == 0 && !IsSecondByte(text, i)) return i + 1;
    }
    return 0;
}

std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& repl)
{
    if (text.empty()) return "";
    std::string result;
    std::string rest = text;
    for (std::size_t p = AnsiPos(find, rest); p != 0; p = AnsiPos(find, rest)) {
        result.append(rest, 0, p - 1);
        result.append(repl);
        // The search goes on behind the match, so replaced text is never searched again. An empty
        // find gives position 0 and leaves the text as it is.
        rest = rest.substr(p - 1 + find.size());
    }
    result.append(rest);
    return result;
}

// A number past the last field gives the last field: with "a,b" and n = 5 the line stays "b" once
// no comma is left.
std::string NthField(std::string line, int n)
{
    for (int i = 0; i < n - 1; ++i) {
        std::size_t p = AnsiPos(",", line);
        if (p != 0) line = line.substr(p);
    }
    std::size_t p = AnsiPos(",", line);
    return p != 0 ? line.substr(0, p - 1) : line;
}

std::string NthWord(const std::string& line, int n)
{
    std::string text = ReplaceAll(line, "\x81\x40", " ");
    for (int i = 0; i < n - 1; ++i) {
        std::size_t p = AnsiPos(" ", text);
        if (p != 0) text = text.substr(p);
    }
    std::size_t p = AnsiPos(" ", text);
    return p != 0 ? text.substr(0, p - 1) : text;
}

std::string PopField(std::string& line) { return Pop(line, AnsiPos(",", line)); }
std::string PopWord(std::string& line) { return Pop(line, AnsiPos(" ", line)); }

std::string PopToken(std::string& line)
{
    std::size_t space = AnsiPos(" ", line);
    std::size_t comma = AnsiPos(",", line);
    std::size_t p = space;
    if (comma != 0 && (space == 0 || comma < space)) p = comma;
    return Pop(line, p);
}

bool AllDigitsOrCommas(const std::string& text)
{
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsDigitOrComma(c)) return false;
    }
    return true;
}

bool HasDoubleByte(const std::string& text)
{
    for (char c : text) {
        if (Lead(c)) return true;
    }
    return false;
}

std::string HashKind(const std::string& token)
{
    std::string kind = "0";
    // Only the first 32 characters must be hex digits; a longer token is kind 2 whatever follows
    // them.
    if (token.size() >= 32) {
        for (std::size_t i = 0; i < 32; ++i) {
            if (!IsHexDigit(token[i])) return kind;
        }
        kind = token.size() > 32 ? "2" : "1";
    }
    return kind;
}

std::string FindHashRecord(const std::string& line, std::string& kind)
{
    kind.assign(1, '0');
    std::string converted = ReplaceAll(line, "\x81\x40", " ");
    std::string copy = converted;
    while (!copy.empty()) {
        std::string token = PopToken(copy);
        std::string k = HashKind(token);
        if (k != "0") {
            kind = k;
            return BuildHashRecord(converted, token);
        }
    }
    return "";
}

std::string BuildHashRecord(const std::string& line, const std::string& hash)
{
    std::string fileName;
    std::string rest = line;
    // Moves everything up to the last dot into fileName; the token after it is the extension. "my
    // file.avi 1,234 AbCdEfGhIj HASH" gives "my file.avi" and leaves the size, trip and hash in
    // rest, for the record "my file.avi,AbCdEfGhIj,1.234,HASH".
    for (std::size_t p = AnsiPos(".", rest); p != 0; p = AnsiPos(".", rest)) {
        fileName += rest.substr(0, p);
        rest = rest.substr(p);
    }
    if (!fileName.empty()) {
        fileName += PopToken(rest);
        fileName = ReplaceAll(fileName, ",", ".");
    }
    std::string trip;
    std::string size;
    while (!rest.empty()) {
        std::string word = PopWord(rest);
        if (word == hash) break;
        if (word == "0") continue;
        bool blank = true;
        for (char c : word) blank = blank && static_cast<unsigned char>(c) <= 0x20;
        if (blank) continue;
        // Digits are tested first, so a ten-digit number is a size and not a trip. A later match
        // replaces an earlier one.
        if (AllDigitsOrCommas(word)) {
            size = word;
        } else if (word.size() == 10 && !HasDoubleByte(word)) {
            trip = word;
        }
    }
    // A comma inside a value would shift the fields after it, so the size gets dots and a trip
    // with a comma is dropped.
    size = ReplaceAll(size, ",", ".");
    if (AnsiPos(",", trip) != 0) trip = "";
    std::string record = fileName;
    for (const std::string* part : std::initializer_list<const std::string*>{&trip, &size, &hash}) {
        record.push_back(',');
        record.append(*part);
    }
    return record;
}

bool MatchesWords(const std::string& line, std::string rule)
{
    if (line.empty() && !rule.empty()) return false;
    bool result = true;
    while (result) {
        std::string word = PopWord(rule);
        // An empty word ends the rule, so an empty rule matches every line and words after a
        // double space are not read.
        if (word.empty()) break;
        if (word[0] == '-') {
            if (AnsiPos(word.substr(1), line) != 0) result = false;
        } else if (AnsiPos(word, line) == 0) {
            result = false;
        }
    }
    return result;
}

int PostNumberOf(int previous, const std::string& line, const std::string& headerRule)
{
    int result = previous;
    if (MatchesWords(line, headerRule)) {
        std::string run;
        for (std::size_t i = 0; i < line.size() && IsDigitOrComma(line[i]); ++i) run += line[i];
        int value = 0;
        // The previous number stays when the digits hold a comma or exceed INT_MAX.
        if (!run.empty() && StrToInt(run, value)) result = value;
    }
    return result;
}

ScanOutput ScanLines(const std::vector<std::string>& lines, const std::string& captureName,
                     const std::string& headerRule)
{
    ScanOutput out;
    int post = 0;
    std::string previous;
    std::string current;
    for (const std::string& line : lines) {
        previous = current;
        current = line;
        // Comes before the hash search, so a hash on a header line gets that header's own number.
        post = PostNumberOf(post, current, headerRule);
        std::string kind;
        std::string record = FindHashRecord(current, kind);
        if (record.empty()) continue;
        out.hit = true;
        // A leading comma means the line had no dot and so no file name; the record is rebuilt
        // with the line before it in front. Field 4 of the record is the hash.
        if (record[0] == ',') {
            std::string hash = NthField(record, 4);
            std::string joined = previous;
            joined.push_back(' ');
            joined.append(current);
            record = BuildHashRecord(joined, hash);
        }
        char number[16];
        // Pads to three digits, 7 to "007"; hashes before the first header get "000".
        std::snprintf(number, sizeof number, "%.3d", post);
        std::string result = number;
        result.append(",,").append(record).append(",").append(captureName);
        result.append(",").append(kind);
        out.results.push_back(result);
        out.trips.push_back(NthField(result, 4));
    }
    return out;
}

}  // namespace tavorin::plain
