// One hash thread in every form a user may keep it: each gives the text of
// the copied thread, the same scan result lines and the same posts per row.
#include <gtest/gtest.h>

#include "import/ThreadImport.h"
#include "support/Cp932Words.h"
#include "support/TempDir.h"
#include "text/PostExtract.h"
#include "text/TextFields.h"
#include "text/ThreadScan.h"

namespace tavorin {
namespace {

using testing::kHeaderRule;

// Ends in a slash because file names are appended to it directly.
const std::string kDir = TAVORIN_TEST_DATA "/import/";
// Every form is scanned under this one name, so a difference between two lists of result lines can
// come only from the text itself.
const std::string kCapture = "20050101123456.TXT";

// Keeps a copy of each result line in the order the scan reports it; the second argument of the
// callback is not used.
struct Collect : text::ScanSink {
    std::vector<std::string> results;
    void OnResult(const std::string& line, std::string_view) override { results.push_back(line); }
};

std::vector<std::string> Scan(const std::string& capture)
{
    Collect sink;
    text::ScanThreadBytes(capture, kCapture, kHeaderRule, sink);
    return sink.results;
}

// Gives one entry per result row, in row order, so entry i belongs to row i of Scan. The row
// supplies the post number (field 1) and the hash (field 6), and the posts are then looked up in
// the whole capture.
std::vector<text::PostLists> PostsOfEveryRow(const std::string& capture)
{
    std::vector<text::PostLists> all;
    for (const std::string& row : Scan(capture)) {
        text::PostLists lists;
        text::ExtractPostsFromBytes(text::NthField(row, 1), text::NthField(row, 6), capture,
                                    kHeaderRule, lists);
        all.push_back(std::move(lists));
    }
    return all;
}

struct Form {
    const char* file;
    import::ThreadFileFormat format;
    const char* encoding;
    // Converted forms keep what Shift_JIS cannot hold as a reference, where
    // a copied (and so Shift_JIS) thread has the "?" of the clipboard.
    bool converted;
};

// Turns the copied thread into what a converted form should give. Only the first match is
// replaced, and a text without it comes back unchanged, which the caller has to check.
std::string ConvertedCopy(std::string copied)
{
    // The character before the "?" is part of the search, so that an ordinary question mark
    // elsewhere in the thread is not taken for the lost heart.
    const std::string heart = "\x87\x40?";  // "①?"
    const std::size_t at = copied.find(heart);
    if (at != std::string::npos) copied.replace(at, heart.size(), "\x87\x40&#9829;");
    return copied;
}

class ThreadForms : public ::testing::TestWithParam<Form> {};

// Pins the rows of the copied thread to fixed values. The parameterized test below only compares
// other forms with this thread, so two scans that both found nothing would agree there.
TEST(ThreadFormsReference, CopiedThreadHasTheExpectedRows)
{
    const std::string copied = testing::ReadBytes(kDir + "thread-copied.txt");
    const std::vector<std::string> rows = Scan(copied);
    // Post number, hash and kind of every hit; the join of post 2 gives it
    // the file name of the line before.
    const std::vector<std::array<std::string, 3>> expected = {
        {"001", testing::H, "1"},  {"002", testing::H2, "1"}, {"004", testing::H + "00112233", "2"},
        {"004", testing::H1, "1"}, {"004", testing::H2, "1"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(text::NthField(rows[i], 1), expected[i][0]) << rows[i];
        EXPECT_EQ(text::NthField(rows[i], 6), expected[i][1]) << rows[i];
        EXPECT_EQ(text::NthField(rows[i], 8), expected[i][2]) << rows[i];
    }
    EXPECT_EQ(text::NthField(rows[1], 3),
              testing::kSakuhinmei + " " + testing::kDai + "02" + testing::kWa + ".avi");
    // Post 3 answers post 1, and post 4 holds its hash inside a longer one.
    const std::vector<text::PostLists> posts = PostsOfEveryRow(copied);
    // The size is asserted first because both elements are indexed next. The space in "3 " and "4
    // " makes the number end there, so a post 30 would not pass for 3.
    ASSERT_EQ(posts[0].answerHeaders.size(), 2u);
    EXPECT_EQ(posts[0].answerHeaders[0].substr(0, 2), "3 ");
    EXPECT_EQ(posts[0].answerHeaders[1].substr(0, 2), "4 ");
}

TEST_P(ThreadForms, GivesTheCopiedThread)
{
    const Form form = GetParam();
    const std::string read = testing::ReadBytes(kDir + "thread-copied.txt");
    const std::string copied = form.converted ? ConvertedCopy(read) : read;
    // Stops when ConvertedCopy found nothing to replace, since the comparison would then no longer
    // cover the character that Shift_JIS lacks.
    ASSERT_TRUE(!form.converted || copied != read);
    const import::ImportResult result = import::ImportThreadFile(kDir + form.file, form.file);
    EXPECT_EQ(result.format, form.format);
    EXPECT_EQ(result.encoding, form.encoding);
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    EXPECT_EQ(result.text, copied);
    EXPECT_EQ(result.lineCount, 23u);
    EXPECT_EQ(Scan(result.text), Scan(copied));

    const std::vector<text::PostLists> expected = PostsOfEveryRow(copied);
    const std::vector<text::PostLists> got = PostsOfEveryRow(result.text);
    // The loop indexes both lists by the same i, so unequal lengths must end the test here.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].selectedHeaders, expected[i].selectedHeaders) << "row " << i;
        EXPECT_EQ(got[i].selectedTexts, expected[i].selectedTexts) << "row " << i;
        EXPECT_EQ(got[i].answerHeaders, expected[i].answerHeaders) << "row " << i;
        EXPECT_EQ(got[i].answerTexts, expected[i].answerTexts) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, ThreadForms,
    ::testing::Values(
        Form{"thread-copied.txt", import::ThreadFileFormat::Text, "Shift_JIS", false},
        Form{"thread-sjis-lf.txt", import::ThreadFileFormat::Text, "Shift_JIS", false},
        Form{"thread-utf8.txt", import::ThreadFileFormat::Text, "UTF-8", true},
        Form{"thread-utf8-bom.txt", import::ThreadFileFormat::Text, "UTF-8", true},
        Form{"thread-utf16le.txt", import::ThreadFileFormat::Text, "UTF-16", true},
        Form{"thread-utf16be.txt", import::ThreadFileFormat::Text, "UTF-16", true},
        Form{"thread-dtdd.html", import::ThreadFileFormat::PageDtDd, "Shift_JIS", true},
        Form{"thread-posts.html", import::ThreadFileFormat::PagePostBlocks, "UTF-8", true},
        Form{"thread.dat", import::ThreadFileFormat::Dat, "Shift_JIS", true}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names: "thread-utf8.txt"
        // becomes "thread_utf8_txt". Names of new files must still differ after that.
        std::string name = info.param.file;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
}  // namespace tavorin
