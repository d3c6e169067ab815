#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/StringList.h"
#include "text/PostHeader.h"

// The posts of one hit, read again from its capture: the post that carries
// the hash with the five after it, and every post that relates to it.
namespace tavorin {

// What ExtractPosts collects, each in reading order. A post's text is its
// lines joined by CR LF, with runs of empty lines shortened to one.
struct PostLists {
    StringList selectedTexts;    // the selected post and up to five after it
    StringList selectedHeaders;  // their header lines
    StringList answerTexts;      // posts that mention the hash or answer
    StringList answerHeaders;
};

// The decimal text of a post number as an integer ('012' gives 12); throws
// Error naming the text when it is not a number.
int PostNumberFromText(std::string_view text);

// The two passes over the lines of one capture, fed one at a time (each cut
// by the text-file rule), then Finish once at the end of the file.
class PostExtractor {
public:
    // Throws Error when postNumberText is not a number.
    PostExtractor(std::string_view postNumberText, std::string hash, std::string_view headerRule,
                  PostLists& out);

    void Feed(std::string_view line);
    void Finish();

private:
    void Append(std::string_view line);
    void FinishPost(bool take);
    void StartPost(int number, std::string_view header);
    void SearchAnswer(std::string_view line);

    WordRule rule_;
    std::string hash_;
    PostLists& out_;
    int target_;
    std::string numbers_;  // the number list: decimal numbers, half-width spaces
    bool secondPass_ = false;
    int taken_ = 0;
    bool lastAppendedEmpty_ = false;  // the last appended line starts non-empty
    int number_ = 0;
    std::string header_;
    std::string text_;
    std::string mark_;  // the link mark: "", "ok" or the reply anchor found
};

// Reads the capture file at path (native path) once and fills lists. Throws
// Error when the number does not convert (before the file is opened) or the
// file cannot be opened or read.
void ExtractPosts(std::string_view postNumberText, std::string_view hash, const std::string& path,
                  std::string_view headerRule, PostLists& lists);

// The same over capture bytes in memory.
void ExtractPostsFromBytes(std::string_view postNumberText, std::string_view hash,
                           std::string_view bytes, std::string_view headerRule, PostLists& lists);

// Every occurrence of word in text: non-overlapping, never beginning on the
// second byte of a double-byte character, byte-exact. Their 0-based byte
// offsets replace the contents of table, which grows as needed; returns
// their number. An empty word is never found.
std::size_t FindAllOccurrences(std::string_view text, std::string_view word,
                               std::vector<std::size_t>& table);

}  // namespace tavorin
