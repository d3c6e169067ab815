// The post viewer's extraction over arbitrary capture bytes, post numbers,
// hashes and header rules, and the occurrence search that colours the panes.
//
// Input: post number text 0xFF hash 0xFF header rule 0xFF capture bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "base/Cp932.h"
#include "base/Error.h"
#include "text/PostExtract.h"

namespace {

using namespace tavorin;
using namespace tavorin::base;
using namespace tavorin::text;

// Occurrences found the slow way: every offset where the word starts and
// which is not the second byte of a double-byte character, leftmost first.
std::vector<std::size_t> SlowOccurrences(std::string_view text, std::string_view word)
{
    std::vector<std::size_t> found;
    if (word.empty()) return found;
    for (std::size_t i = 0; i + word.size() <= text.size();) {
        if (text.compare(i, word.size(), word) == 0 && !IsSecondByteAt(text, i)) {
            found.push_back(i);
            i += word.size();
        } else {
            ++i;
        }
    }
    return found;
}

void CheckOccurrences(std::string_view text, std::string_view word)
{
    std::vector<std::size_t> table(3, 7);  // stale entries must not survive
    const std::size_t n = FindAllOccurrences(text, word, table);
    FUZZ_CHECK(table.size() >= n);
    // A word ending in a lone lead byte moves the walk past the byte after
    // it, off the character boundaries the slow way sees; only check the rest.
    if (IsSecondByteAt(std::string(word) + ",", word.size())) return;
    const std::vector<std::size_t> slow = SlowOccurrences(text, word);
    FUZZ_CHECK(n == slow.size());
    FUZZ_CHECK(std::equal(slow.begin(), slow.end(), table.begin()));
}

std::size_t PostCount(const PostLists& lists)
{
    return lists.selectedTexts.size() + lists.answerTexts.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFile capture("capture.TXT");
    const auto parts = fuzz::SplitInput(data, size, 4);
    const std::string_view number = parts[0];
    const std::string_view hash = parts[1];
    const std::string_view rule = parts[2];
    const std::string_view bytes = parts[3];

    bool numberOk = true;
    try {
        PostNumberFromText(number);
    } catch (const Error&) {
        numberOk = false;
    }

    PostLists fromBytes;
    try {
        ExtractPostsFromBytes(number, hash, bytes, rule, fromBytes);
        FUZZ_CHECK(numberOk);
    } catch (const Error&) {
        // Only a post number that does not convert may stop the extraction
        // of bytes in memory, and then before anything is collected.
        FUZZ_CHECK(!numberOk);
        FUZZ_CHECK(PostCount(fromBytes) == 0);
    }
    FUZZ_CHECK(fromBytes.selectedTexts.size() == fromBytes.selectedHeaders.size());
    FUZZ_CHECK(fromBytes.answerTexts.size() == fromBytes.answerHeaders.size());
    FUZZ_CHECK(fromBytes.selectedTexts.size() <= 6);

    // The file reader must cut the same lines as the bytes in memory.
    capture.Write(bytes);
    PostLists fromFile;
    try {
        ExtractPosts(number, hash, capture.Path(), rule, fromFile);
        FUZZ_CHECK(numberOk);
    } catch (const Error&) {
        FUZZ_CHECK(!numberOk);
    }
    FUZZ_CHECK(fromFile.selectedTexts == fromBytes.selectedTexts);
    FUZZ_CHECK(fromFile.selectedHeaders == fromBytes.selectedHeaders);
    FUZZ_CHECK(fromFile.answerTexts == fromBytes.answerTexts);
    FUZZ_CHECK(fromFile.answerHeaders == fromBytes.answerHeaders);

    // The panes colour the hash, the headers and the warning words in the
    // texts shown; the rule's first word stands in for a warning word.
    CheckOccurrences(bytes, hash);
    CheckOccurrences(bytes, rule.substr(0, rule.find(' ')));
    for (const std::string& text : fromBytes.selectedTexts) CheckOccurrences(text, hash);
    for (std::size_t i = 0; i < fromBytes.answerTexts.size() && i < 8; ++i)
        CheckOccurrences(fromBytes.answerTexts[i], fromBytes.answerHeaders[i]);
    return 0;
}
