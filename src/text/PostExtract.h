#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/StringList.h"
#include "text/Anchors.h"
#include "text/PostHeader.h"

// The posts of one hit, read again from its capture: the post that carries
// the hash with the five after it, and every post that relates to it.
namespace tavorin::text {

// What ExtractPosts collects, each in reading order. A post's text is its
// lines joined by CR LF, with runs of empty lines shortened to one.
struct PostLists {
    base::StringList selectedTexts;    // the selected post and up to five after it
    base::StringList selectedHeaders;  // their header lines
    base::StringList answerTexts;      // posts that mention the hash or answer
    base::StringList answerHeaders;
};

// What the plain rule's search of one line of a later post finds.
enum class LineMark {
    None,    // nothing: the next line is searched
    Anchor,  // an anchor to a listed number: the post answers and joins the list
    Hash,    // the hash, in the line as the anchors searched before left it
};

// The plain rule's search of one line: every number of the list (decimal
// numbers separated by half-width spaces, in the order they joined it) in
// turn, an anchor rejected when more digits or a comma follow it, the line
// reduced for the numbers after it. anchor receives the anchor found.
LineMark SearchPlainAnswer(std::string_view line, std::string_view numbers, std::string_view hash,
                           std::string& anchor);

// The decimal text of a post number as an integer ('012' gives 12); throws
// Error naming the text when it is not a number.
int PostNumberFromText(std::string_view text);

// The two passes over the lines of one capture, fed one at a time (each cut
// by the text-file rule), then Finish once at the end of the file.
class PostExtractor {
public:
    // Throws Error when postNumberText is not a number. With the wide anchor
    // rule a post answers when any number its anchors refer to (ReadAnchors)
    // is the selected post or an answer found before it.
    PostExtractor(std::string_view postNumberText, std::string hash, std::string_view headerRule,
                  PostLists& out, AnchorRule anchorRule = AnchorRule::Plain);

    void Feed(std::string_view line);
    void Finish();

private:
    void Append(std::string_view line);
    void FinishPost(bool take);
    void StartPost(int number, std::string_view header);
    void SearchAnswer(std::string_view line);
    void SearchWideAnswer(std::string_view line);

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
    AnchorRule anchorRule_;
    std::vector<int> answered_;  // the wide rule's number list, sorted
    LineAnchors anchors_;        // kept between lines so that the loop does not allocate
};

// Reads the capture file at path (native path) once and fills lists. Throws
// Error when the number does not convert (before the file is opened) or the
// file cannot be opened or read.
void ExtractPosts(std::string_view postNumberText, std::string_view hash, const std::string& path,
                  std::string_view headerRule, PostLists& lists,
                  AnchorRule anchorRule = AnchorRule::Plain);

// The same over capture bytes in memory.
void ExtractPostsFromBytes(std::string_view postNumberText, std::string_view hash,
                           std::string_view bytes, std::string_view headerRule, PostLists& lists,
                           AnchorRule anchorRule = AnchorRule::Plain);

// Every occurrence of word in text: non-overlapping, never beginning on the
// second byte of a double-byte character, byte-exact. Their 0-based byte
// offsets replace the contents of table, which grows as needed; returns
// their number. An empty word is never found.
std::size_t FindAllOccurrences(std::string_view text, std::string_view word,
                               std::vector<std::size_t>& table);

// One occurrence of one of several words: its byte offset and length.
struct Occurrence {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Every occurrence of each of the words, exactly as FindAllOccurrences finds
// them for that word alone, in one pass over the text however many words
// there are (thousands of answer headers in one pane). Sorted by offset.
std::vector<Occurrence> FindOccurrencesOfEach(std::string_view text,
                                              const std::vector<std::string>& words);

}  // namespace tavorin::text
