// A saved set's List.TXT and Winny's download list over arbitrary bytes:
// the result lines as the grids and the marks take them apart, and the
// download list read, then appended to, never changing a byte it held.
//
// Input: List.TXT bytes 0xFF download.txt bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "base/Error.h"
#include "base/StringList.h"
#include "base/TextFile.h"
#include "text/DownloadList.h"
#include "text/PostExtract.h"
#include "text/RepeatMarks.h"
#include "text/TextFields.h"

namespace {

using namespace tavorin;
using namespace tavorin::base;
using namespace tavorin::text;

std::vector<std::string> Fields(std::string_view line, std::size_t max)
{
    std::vector<std::string> cells;
    while (cells.size() < max && !line.empty()) cells.emplace_back(PopField(line));
    return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFile listTxt("List.TXT");
    static const fuzz::ScratchFile download("download.txt");
    const auto parts = fuzz::SplitInput(data, size, 2);
    const std::string_view listBytes = parts[0];
    const std::string_view downloadBytes = parts[1];

    // The set as the window loads it.
    listTxt.Write(listBytes);
    const StringList results = LoadStringList(listTxt.Path());
    FUZZ_CHECK(results == SplitStringList(listBytes));
    FUZZ_CHECK(SplitStringList(JoinCrLf(results)) == results);

    // Every line dealt into grid cells as the grids do; the post number cell
    // as the post viewer converts it.
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < results.size() && i < 256; ++i) {
        const std::string& line = results[i];
        rows.push_back(Fields(line, 7));
        std::vector<std::string>& cells = rows.back();
        cells.resize(7);
        FUZZ_CHECK(NthField(line, 1) == cells[0]);
        try {
            PostNumberFromText(cells[0]);  // "-01" converts, as StrToInt does
        } catch (const Error&) {
        }
    }

    // The marks: the indexed version against the literal comparison.
    StringList hashes;
    download.Write(downloadBytes);
    ReadDownloadListHashes(download.Path(), hashes);
    {
        StringList expected;
        for (const std::string& line : SplitTextFileLines(downloadBytes))
            expected.push_back(NthField(line, 5));
        FUZZ_CHECK(hashes == expected);
    }
    std::vector<MarkRow> markRows;
    for (const auto& cells : rows) markRows.push_back({cells[0], cells[5]});
    const MarkTexts texts{"\x82\xc5\x8a\xf9\x8f\x6f", "\x92\xc7\x89\xc1\x8d\xcf"};
    const std::vector<std::string> marks = ComputeRepeatMarks(markRows, hashes, texts);
    FUZZ_CHECK(marks == ComputeRepeatMarksPairwise(markRows, hashes, texts));
    FUZZ_CHECK(marks.size() == rows.size());

    // Adding every row: known hashes left out, the rest appended after the
    // bytes the file held, which stay exactly as they were.
    StringList newLines;
    for (const auto& cells : rows) newLines.push_back(DownloadLineForRow(cells[2], cells[5]));
    StringList known = hashes;
    LeaveOutKnownHashes(newLines, known);
    AppendDownloadLines(download.Path(), newLines);
    const std::string after = ReadWholeFile(download.Path());
    FUZZ_CHECK(after.compare(0, downloadBytes.size(), downloadBytes) == 0);
    std::string added = JoinDownloadLines(newLines);
    if (!added.empty() && !downloadBytes.empty() && downloadBytes.back() != '\n')
        added.insert(0, "\r\n");
    FUZZ_CHECK(after.substr(downloadBytes.size()) == added);

    // Read again, the list holds every hash it held and every one added,
    // unless an end-of-file byte hides what follows it.
    if (after.find('\x1a') == std::string::npos) {
        StringList reread;
        ReadDownloadListHashes(download.Path(), reread);
        FUZZ_CHECK(reread.size() >= hashes.size());
        FUZZ_CHECK(std::equal(hashes.begin(), hashes.end(), reread.begin()));
        for (const std::string& line : newLines)
            if (!line.empty())
                FUZZ_CHECK(std::find(reread.begin(), reread.end(), NthField(line, 5)) !=
                           reread.end());
    }
    return 0;
}
