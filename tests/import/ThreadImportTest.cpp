/*
 * Checks the import that turns text files, saved pages and dat files into CP932 capture text with
 * CR LF line ends. Most tests pass bytes held in memory to ImportThreadBytes and compare the text,
 * the counts and the exact Japanese warnings or errors; a few go through real files in a temporary
 * directory. Expected texts are written in UTF-8 and pass through Capture, which itself relies on
 * Utf8ToCp932, so the first test checks that conversion against raw bytes. Refusals arrive as
 * base::Error, while damage that can be passed over leaves a result with warnings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/Error.h"
#include "import/Charset.h"
#include "import/ThreadImport.h"
#include "support/Cp932Words.h"
#include "support/StartTogether.h"
#include "support/TempDir.h"

namespace tavorin {
namespace {

using namespace std::string_literals;

// The capture text of lines given in UTF-8.
std::string Capture(const std::vector<std::string>& utf8Lines)
{
    // Every line gets its CR LF, the last one too, so an empty string at the end of the list
    // stands for the blank line that closes a post.
    std::string text;
    for (const std::string& l : utf8Lines) text += l + "\r\n";
    return import::Utf8ToCp932(text);
}

// Returns the message of the refusal. An import that succeeds gives "(no error)", which makes the
// comparison fail with a readable value; an exception of another type escapes and fails the test.
std::string ErrorOf(std::string_view bytes, std::string_view name)
{
    try {
        import::ImportThreadBytes(bytes, name);
    } catch (const base::Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Utf8ToCp932, MapsAsWindowsAndKeepsWhatCp932LacksAsAReference)
{
    EXPECT_EQ(import::Utf8ToCp932("～①"), "\x81\x60\x87\x40");
    EXPECT_EQ(import::Utf8ToCp932("名前"), testing::kNamae);
    // The literal is split because a hex escape takes in every hex digit that follows: "\xA0b"
    // would be read as one escape.
    EXPECT_EQ(import::Utf8ToCp932("a\xC2\xA0"
                                  "b"),
              "a b");  // a no-break space is copied as a space
    // A reference is longer than the character it replaces. In the row of forty x, 40 + 3 * 4 = 52
    // bytes go in and 40 + 3 * 9 = 67 come out, so the result can outgrow its input. U+FFFD is the
    // exception among characters CP932 lacks: it becomes "?" and not a reference.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // What Shift_JIS cannot hold, as the board's own logs keep it.
        {"a♥b", "a&#9829;b"},
        {"😆", "&#128518;"},                           // four bytes, one character
        {"\xE2\x80\x8F|\xC2\xA9", "&#8207;|&#169;"},  // &rlm; and ©
        {std::string(40, 'x') + "😆😆😆", std::string(40, 'x') + "&#128518;&#128518;&#128518;"},
        // Bytes already reported as unreadable stay the "?" the warning names.
        {"a\xFF"
         "b",
         "a?b"},
        {"a\xEF\xBF\xBD"
         "b",
         "a?b"},
        // The stand-ins converters write for CP932's own characters.
        {"\xE2\x80\xBE\xE2\x80\xBE", "\x81\x50\x81\x50"},          // overline: ￣, not "~"
        {"\xE3\x80\x9C", "\x81\x60"},                              // wave dash
        {"\xE2\x80\x96", "\x81\x61"},                              // double vertical line
        {"\xE2\x88\x92", "\x81\x7C"},                              // minus sign
        {"\xC2\xA2\xC2\xA3\xC2\xAC", "\x81\x91\x81\x92\x81\xCA"},  // cent, pound, not
        {"\xE2\x80\x94", "\x81\x5C"},                              // em dash
        {"~", "~"},
    };
    for (const auto& [utf8, cp932] : cases) EXPECT_EQ(import::Utf8ToCp932(utf8), cp932) << utf8;
}

// One input with the format and encoding expected of it. The name is part of the input because
// several rows carry an extension that contradicts their content.
struct DetectCase {
    const char* what;
    // A std::string and not a char pointer, since the UTF-16 rows hold zero bytes.
    std::string bytes;
    const char* name;
    import::ThreadFileFormat format;
    // Bytes that are pure ASCII and have no byte order mark are expected as "Shift_JIS", as in the
    // first row.
    const char* encoding;
};

TEST(ImportThreadBytes, TellsTheFormatByContent)
{
    const std::string dtdd = "<dl><dt>1 ：<b>n</b>：d ID:x<dd> b </dl>";
    const std::string posts =
        "<div class=\"post\" id=\"1\"><span class=\"number\">1</span>"
        "<div class=\"message\">b</div></div>";
    // FF FE announces little-endian units, so each byte is followed by a zero: "<" becomes 3C 00.
    std::string utf16Page = "\xFF\xFE"s;
    for (char c : "<html><body>" + dtdd) utf16Page += std::string{c, '\0'};
    // Content outweighs the name in both directions: plain lines named a.dat stay Text, and a dat
    // named a.html stays Dat. Neither a single <> nor an <html> that comes after other text is
    // enough to change a text into something else.
    const std::vector<DetectCase> cases = {
        {"ASCII", "1 abc\r\n", "a.txt", import::ThreadFileFormat::Text, "Shift_JIS"},
        {"Shift_JIS", testing::kNamae + "\r\n" + testing::kToukoubi + "\r\n", "a.txt",
         import::ThreadFileFormat::Text, "Shift_JIS"},
        {"half-width katakana", testing::kKatakana10 + "\r\n", "a.txt",
         import::ThreadFileFormat::Text, "Shift_JIS"},
        {"UTF-8", "名前\n投稿日\n", "a.txt", import::ThreadFileFormat::Text, "UTF-8"},
        {"UTF-8 BOM",
         "\xEF\xBB\xBF"
         "abc",
         "a.txt", import::ThreadFileFormat::Text, "UTF-8"},
        {"UTF-16LE BOM",
         "\xFF\xFE"
         "a\0b\0"s,
         "a.txt", import::ThreadFileFormat::Text, "UTF-16"},
        {"UTF-16BE BOM", "\xFE\xFF\0a\0b"s, "a.txt", import::ThreadFileFormat::Text, "UTF-16"},
        {"page, capitals", "<HTML><BODY><DL><DT>1 ：<B>n</B>：d ID:x<DD> b </DL>", "a",
         import::ThreadFileFormat::PageDtDd, "UTF-8"},
        {"page after a comment",
         "<!-- saved from url=(0022)http://example.com/ -->\n<html>" + posts, "a.htm",
         import::ThreadFileFormat::PagePostBlocks, "Shift_JIS"},
        {"page in UTF-16", utf16Page, "a.html", import::ThreadFileFormat::PageDtDd, "UTF-16"},
        {"dat", "n<>m<>d ID:x<> b <>t\n", "a.txt", import::ThreadFileFormat::Dat, "Shift_JIS"},
        {"a text named .dat", "1 abc\r\n", "a.dat", import::ThreadFileFormat::Text, "Shift_JIS"},
        {"a dat named .html", "n<>m<>d ID:x<> b <>t\n", "a.html", import::ThreadFileFormat::Dat,
         "Shift_JIS"},
        {"a text that quotes markup", "<<告知>>\n<html>は使えません\n", "a.txt",
         import::ThreadFileFormat::Text, "UTF-8"},
        {"a text with one <>", "a<>b\nc\n", "a.txt", import::ThreadFileFormat::Text, "Shift_JIS"},
    };
    for (const DetectCase& c : cases) {
        const import::ImportResult r = import::ImportThreadBytes(c.bytes, c.name);
        EXPECT_EQ(r.format, c.format) << c.what;
        EXPECT_EQ(r.encoding, c.encoding) << c.what;
    }
}

TEST(ImportThreadBytes, TextKeepsItsLinesAsACaptureDoes)
{
    // The string-list rule: CR LF, lone CR and lone LF end lines; empty lines stay.
    EXPECT_EQ(import::ImportThreadBytes("a\rb\n\nc\r\n", "a.txt").text, "a\r\nb\r\n\r\nc\r\n");
    // A last line without a line end still counts as a line.
    EXPECT_EQ(import::ImportThreadBytes("a", "a.txt").lineCount, 1u);
    // Line ends are found in the decoded characters: CR and LF stand here as 0D 00 0A 00 and still
    // make one line end. The unfinished last line gets its CR LF as well.
    EXPECT_EQ(import::ImportThreadBytes("\xFF\xFE"
                                        "a\0\r\0\n\0b\0"s,
                                        "a.txt")
                  .text,
              "a\r\nb\r\n");
}

TEST(ImportThreadBytes, RefusesWhatHoldsNoThread)
{
    // The s suffix keeps the length of the literal; without it the string would stop at the first
    // zero byte.
    const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10"s;
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"", "空のファイルです"},
        {" \r\n\t\r\n", "空のファイルです"},
        {"\xEF\xBB\xBF", "空のファイルです"},
        {png, "テキストではありません（バイナリファイル）"},
        {std::string(40, '\xFD'), "テキストではありません（バイナリファイル）"},
        {"\xFF\xFE"
         "a\0\0\0b\0"s,
         "テキストではありません（バイナリファイル）"},
        {"abc\x01\x02\x03\x04\x05", "テキストではありません（バイナリファイル）"},
        {"<html><body><p>投稿はありません</p></body></html>",
         "ページにスレッドの書き込みがありません"},
        {"<html><body><dl>\n<dt>名無し：2005<dd> x </dl>",
         "ページにスレッドの書き込みがありません。x.html: 2 "
         "行目の書き込みを読めないので飛ばしました（番号がありません）"},
    };
    for (const auto& [bytes, reason] : cases) {
        EXPECT_EQ(ErrorOf(bytes, "x.html"),
                  "スレッドファイルを読み込めません: x.html ("s + reason + ")")
            << bytes;
    }
    // One byte above the limit is already refused.
    EXPECT_EQ(ErrorOf(std::string(import::kThreadFileMaxBytes + 1, 'a'), "big.txt"),
              "スレッドファイルを読み込めません: big.txt (ファイルが大きすぎます。64 MB までです)");
}

TEST(ImportThreadFile, RefusesFilesItCannotTake)
{
    testing::TempDir dir;
    // The path and the name to show differ on purpose: the comparisons below hold only if the
    // message gives the passed name and not the path in the temporary directory.
    auto errorOf = [](const std::string& path) {
        try {
            import::ImportThreadFile(path, "名前.txt");
        } catch (const base::Error& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    const std::string prefix = "スレッドファイルを読み込めません: 名前.txt (";
    // For a missing file the reason in the brackets is the system's own English text, unlike the
    // Japanese reasons of the import itself.
    EXPECT_EQ(errorOf(dir / "missing.txt"), prefix + "No such file or directory)");
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(errorOf(dir / "sub"), prefix + "フォルダーです)");
    // 200 MB without writing them: refused by its size before anything is read.
    testing::WriteBytes(dir / "big.txt", "");
    // 200 << 20 is 209715200 bytes, well over the 64 MB limit. The shift is made in uintmax_t.
    std::filesystem::resize_file(dir / "big.txt", std::uintmax_t{200} << 20);
    EXPECT_EQ(errorOf(dir / "big.txt"), prefix + "ファイルが大きすぎます。64 MB までです)");
    testing::WriteBytes(dir / "ok.txt", "1 abc\n");
    // This read has to succeed first: it shows the file is good, so the refusal after chmod can
    // only come from its mode.
    EXPECT_EQ(import::ImportThreadFile(dir / "ok.txt", "ok.txt").text, "1 abc\r\n");
#ifndef _WIN32
    // Windows has no mode that makes a file unreadable to its owner.
    if (!testing::RunningAsRoot()) {
        ::chmod((dir / "ok.txt").c_str(), 0);
        EXPECT_EQ(errorOf(dir / "ok.txt"), prefix + "Permission denied)");
    }
#endif
}

TEST(ImportThreadBytes, WarnsOfBytesNoCharacterAndGoesOn)
{
    // UTF-8 with one damaged byte in line 3: the rest is read, the byte is "?".
    std::string utf8 = "名前と投稿日のある行です\nハッシュスレです\nこわれた\xFF行\n";
    import::ImportResult r = import::ImportThreadBytes(utf8, "u.txt");
    // One bad byte among good UTF-8 does not change the encoding chosen for the file.
    EXPECT_EQ(r.encoding, "UTF-8");
    EXPECT_EQ(r.text, Capture({"名前と投稿日のある行です", "ハッシュスレです", "こわれた?行"}));
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0],
              "u.txt: 3 行目に UTF-8 として読めないバイトがあります（「?」にしました）");

    // Shift_JIS stays byte for byte, broken bytes too; the warning counts them.
    std::string sjis;
    // Good words far outnumber the two broken places that follow, and the bytes are still taken
    // for Shift_JIS text.
    for (int i = 0; i < 10; ++i) sjis += testing::kNamae + testing::kToukoubi;
    sjis += "\r\n\x81\x20" + testing::kNamae + "\xFD\r\n";
    r = import::ImportThreadBytes(sjis, "s.txt");
    // The input already ends its lines with CR LF, so not one byte may differ.
    EXPECT_EQ(r.text, sjis);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0],
              "s.txt: 2 行目ほか計 2 か所に Shift_JIS として読めないバイトがあります");
}

// A page in the older markup with one post; body is what follows <dd>.
std::string DtPage(const std::string& dt, const std::string& body)
{
    // The two <br> after the body close the post as a board page does. They must not show up as
    // lines of their own beyond the one blank line the tests expect after each post.
    return "<html><body><dl>" + dt + "<dd>" + body + "<br><br>\n</dl></body></html>";
}

// The same post twice: kDt as the page writes it and kHeader as the capture must show it. Change
// them together.
const std::string kDt = "<dt>1 ：<b>n</b>：d ID:x";
const std::string kHeader = "1 名前：n 投稿日：d ID:x";

TEST(ImportThreadBytes, PageBodyIsWhatABrowserCopies)
{
    // Breaks around the body vanish while those inside it count: " <br> a <br><br> b <br>  <br> "
    // gives a, a blank line and b. Runs of ordinary blanks shrink to one, but each &nbsp; stays a
    // space.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {" a <br> b ", {"a", "b"}},
        {" <br> a <br><br> b <br>  <br> ", {"a", "", "b"}},
        {" <b>x</b><font color=red>y</font> z", {"xy z"}},
        {" &amp;&lt;&gt;&quot;&#x41;&#12354;&hearts;", {"&<>\"Aあ♥"}},
        {" a\n   b\t c", {"a b c"}},
        {" a&nbsp;&nbsp;b", {"a  b"}},
        {" a<script>document.write('x')</script>b", {"ab"}},
        {" x<div>y</div>z", {"x", "y", "z"}},
        {" <a href=\"../test/read.cgi/a/1/1\" target=\"_blank\">&gt;&gt;1</a> 乙", {">>1 乙"}},
    };
    for (const auto& [body, lines] : cases) {
        std::vector<std::string> expected = {kHeader};
        expected.insert(expected.end(), lines.begin(), lines.end());
        expected.push_back("");
        EXPECT_EQ(import::ImportThreadBytes(DtPage(kDt, body), "p.html").text, Capture(expected))
            << body;
    }
}

TEST(ImportThreadBytes, PageHeadersFollowTheDefaultRule)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<dt>1 ：<a href=\"mailto:%73age\"><b>n</b></a>：d ID:x",
         "1 名前：n [sage] 投稿日：d ID:x"},
        {"<dt>12 ：<b>n</b>：2005/01/01 00:00:00", "12 名前：n 投稿日：2005/01/01 00:00:00 ID:???"},
        {"<dt>3 ：名無し：d ID:y", "3 名前：名無し 投稿日：d ID:y"},
        {"<dt>4 ：<font color=green><b>n </b>◆TRIP <b></b></font>：d ID:z",
         "4 名前：n ◆TRIP 投稿日：d ID:z"},
        {"<dt>5:<b>n</b>:d ID:w", "5 名前：n 投稿日：d ID:w"},
        {"<dt><a href=\"../test/read.cgi/x/1/6\">6</a> ：<b>n</b>：d ID:v",
         "6 名前：n 投稿日：d ID:v"},
        {"<dt><a href=\"../test/read.cgi/x/1/7\">7</a> ：名無し：d ID:u",
         "7 名前：名無し 投稿日：d ID:u"},
    };
    for (const auto& [dt, header] : cases) {
        EXPECT_EQ(import::ImportThreadBytes(DtPage(dt, " b "), "p.html").text,
                  Capture({header, "b", ""}))
            << dt;
    }
    // Three layouts of the newer markup. The number can come from the id of the block or from an
    // element inside it, and "post" may be one of several class names. Missing fields leave their
    // labels in place: the first block has neither name nor date.
    const std::vector<std::pair<std::string, std::string>> blocks = {
        {"<div class=\"post\" id=\"7\"><div class=\"message\"> m </div></div>",
         "7 名前： 投稿日：ID:???"},
        {"<div class=\"post x\"><span class=\"number\">8</span><span class=\"name\"><b><a "
         "href=\"mailto:sage\">n</a></b></span><span class=\"date\">d</span><span "
         "class=\"uid\">ID:abc</span><div class=\"message\"> m </div></div>",
         "8 名前：n [sage] 投稿日：d ID:abc"},
        {"<article id=\"9\" class=\"clear post\"><details class=\"post-header\"><summary>"
         "<span class=\"postid\">9</span><span class=\"postusername\"><b>n</b></span>"
         "</summary><span class=\"date\">d</span><span class=\"uid\">ID:q</span></details>"
         "<section class=\"post-content\"> m </section></article>",
         "9 名前：n 投稿日：d ID:q"},
    };
    // The body and html tags are left open, which must not cost the post.
    for (const auto& [block, header] : blocks) {
        EXPECT_EQ(import::ImportThreadBytes("<!DOCTYPE html><html><body>" + block, "p.html").text,
                  Capture({header, "m", ""}))
            << block;
    }
}

TEST(ImportThreadBytes, BrokenPostsOfAPageAreSkippedByLine)
{
    const std::string page =
        "<html><body><dl>\n"
        "<dt>1 ：<b>n</b>：d ID:x<dd> one <br><br>\n"
        "<dt><b>no number</b>：d ID:y<dd> lost <br><br>\n"
        "<dt>3 ：<b>n</b>：d ID:z<dd> three <br";  // cut off in the middle of a tag
    const import::ImportResult r = import::ImportThreadBytes(page, "cut.html");
    // The skipped post is not counted, and the post after it keeps its own number 3.
    EXPECT_EQ(r.postCount, 2u);
    EXPECT_EQ(r.text, Capture({"1 名前：n 投稿日：d ID:x", "one", "", "3 名前：n 投稿日：d ID:z",
                               "three", ""}));
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0],
              "cut.html: 3 行目の書き込みを読めないので飛ばしました（番号がありません）");
}

TEST(ImportThreadBytes, DatLinesBecomePosts)
{
    // The fields of a line are name, mail, date with ID, body and title. The title of the first
    // line opens the capture, followed by a blank line; the fifth field of the second line is
    // ignored.
    const std::string dat =
        "n </b>◆T <b><><>d ID:x<> a <br>   b <br> <>タイトル &amp; 1\r\n"
        "n<>sage<>d ID:y<> <a href=\"../test/read.cgi/x/1/1\" target=\"_blank\">&gt;&gt;1</a> "
        "ok &#12354; <>not a title\r\n";
    const import::ImportResult r = import::ImportThreadBytes(dat, "t.dat");
    EXPECT_EQ(r.format, import::ThreadFileFormat::Dat);
    EXPECT_EQ(r.postCount, 2u);
    EXPECT_TRUE(r.warnings.empty());
    // One blank of the board goes on each side of <br>; an indent stays.
    EXPECT_EQ(r.text, Capture({"タイトル & 1", "", "1 名前：n ◆T 投稿日：d ID:x", "a", "  b", "",
                               "2 名前：n [sage] 投稿日：d ID:y", ">>1 ok あ", ""}));
}

TEST(ImportThreadBytes, DatLineWithTooFewFieldsIsSkippedAndNumbersStay)
{
    // An empty line counts as one field, so it is skipped with a warning like the broken one. A
    // post takes its number from its line, so the good line after the two bad ones is post 4 and
    // not 2.
    const std::string dat = "a<>b<>c ID:x<> one <>T\nbroken line\n\nc<>d<>e ID:y<> four <>\n";
    const import::ImportResult r = import::ImportThreadBytes(dat, "t.dat");
    EXPECT_EQ(r.text, Capture({"T", "", "1 名前：a [b] 投稿日：c ID:x", "one", "",
                               "4 名前：c [d] 投稿日：e ID:y", "four", ""}));
    EXPECT_EQ(r.warnings,
              (std::vector<std::string>{
                  "t.dat: 2 行目は欄が足りないので飛ばしました（1 個、4 個以上が必要）",
                  "t.dat: 3 行目は欄が足りないので飛ばしました（1 個、4 個以上が必要）"}));
}

TEST(ImportThreadBytes, BigDatKeepsOrderAndLineNumbers)
{
    // Large enough to be read in several stretches at once.
    std::string dat;
    const int lines = 40000;
    for (int i = 1; i <= lines; ++i) {
        // A single bad line deep inside the data: its number in the warning is right only if lines
        // are counted across the whole file and not from the start of a stretch.
        if (i == 30000) {
            dat += "broken\n";
        } else {
            dat += "n<>m<>d ID:x<> body of " + std::to_string(i) + " <br> second line <>\n";
        }
    }
    // Guards the premise of the test. A line takes about 49 bytes, so 40000 of them come to nearly
    // 2 million, above the 1048576 asked for.
    ASSERT_GT(dat.size(), 1u << 20);
    const import::ImportResult r = import::ImportThreadBytes(dat, "big.dat");
    EXPECT_EQ(r.postCount, static_cast<std::size_t>(lines - 1));
    // Each post gives four lines: header, two lines of body and a blank one, so 39999 * 4 =
    // 159996.
    EXPECT_EQ(r.lineCount, static_cast<std::size_t>(lines - 1) * 4);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0],
              "big.dat: 30000 行目は欄が足りないので飛ばしました（1 個、4 個以上が必要）");
    // Every post in its place, numbered by its line.
    std::string expected;
    for (int i = 1; i <= lines; ++i) {
        if (i == 30000) continue;
        expected += Capture({std::to_string(i) + " 名前：n [m] 投稿日：d ID:x",
                             "body of " + std::to_string(i), "second line", ""});
    }
    // EXPECT_TRUE instead of EXPECT_EQ, so that a failure does not print two texts of several
    // megabytes.
    EXPECT_TRUE(r.text == expected);
}

TEST(ImportThreadBytes, FirstImportsOnManyThreadsAtOnce)
{
    // The parser's first use in the process, on many threads together, as a
    // batch of files is read: each must give its own posts, and the sanitizer
    // build would see a set-up made twice as a leak.
    constexpr int kThreads = 8;
    // Sized before the threads start and not resized after, so each thread can write its own
    // element without a lock.
    std::vector<import::ImportResult> results(kThreads);
    testing::StartTogether start(kThreads);
    {
        // The inner block matters: the jthreads join when the vector is destroyed at its end, so
        // the results are complete before the loop below reads them.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // i is captured by value because the loop goes on changing it while the threads run.
            threads.emplace_back([&, i] {
                start.ArriveAndWait();
                results[i] = import::ImportThreadBytes(
                    "n<>m<>d ID:x<> <b>bold " + std::to_string(i) + "</b> <>\n", "t.dat");
            });
        }
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(results[i].text,
                  Capture({"1 名前：n [m] 投稿日：d ID:x", "bold " + std::to_string(i), ""}));
    }
}

TEST(ImportThreadBytes, ManySkippedPostsAreCounted)
{
    std::string dat;
    // Every fourth line has two fields, too few for a post: 25 lines are skipped and 75 remain.
    for (int i = 1; i <= 100; ++i) dat += i % 4 ? "n<>m<>d ID:x<> b <>\n" : "short<>line\n";
    const import::ImportResult r = import::ImportThreadBytes(dat, "t.dat");
    EXPECT_EQ(r.postCount, 75u);
    ASSERT_EQ(r.warnings.size(), 21u);
    EXPECT_EQ(r.warnings[0], "t.dat: 4 行目は欄が足りないので飛ばしました（2 個、4 個以上が必要）");
    EXPECT_EQ(r.warnings[19],
              "t.dat: 80 行目は欄が足りないので飛ばしました（2 個、4 個以上が必要）");
    EXPECT_EQ(r.warnings[20], "t.dat: ほかにも 5 件の書き込みを飛ばしました");
}

TEST(ThreadImport, PlainShiftJisTextIsToldFromEveryOtherForm)
{
    const std::string dir = TAVORIN_TEST_DATA "/import/";
    struct Case {
        const char* file;
        bool plain;
    };
    // Both Shift_JIS files count as plain whatever their line ends. The dat and the older page are
    // Shift_JIS as well, yet not plain, because their markup needs converting.
    const Case files[] = {
        {"thread-copied.txt", true},   {"thread-sjis-lf.txt", true},
        {"thread-utf8.txt", false},    {"thread-utf8-bom.txt", false},
        {"thread-utf16le.txt", false}, {"thread-utf16be.txt", false},
        {"thread-dtdd.html", false},   {"thread-posts.html", false},
        {"thread.dat", false},
    };
    for (const Case& c : files)
        EXPECT_EQ(import::IsPlainShiftJisText(testing::ReadBytes(dir + c.file)), c.plain) << c.file;
    // What the import refuses is still a plain text to the batch scan, which
    // reads it as it always did.
    EXPECT_TRUE(import::IsPlainShiftJisText(""));
    // The literal is split after \x7f because E is a hex digit and would join the escape; the s
    // suffix keeps its zero bytes.
    EXPECT_TRUE(
        import::IsPlainShiftJisText("\x7f"
                                    "ELF\0\0\x01"s));
}

}  // namespace
}  // namespace tavorin
