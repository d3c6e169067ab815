// Faults of thread files found by trying real saved pages, one row each: the
// file goes through the importer as the window, `tavorin scan` and the batch
// read it, and must give every post in the header shape of its .dat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Error.h"
#include "import/Charset.h"
#include "import/ThreadImport.h"
#include "support/TempDir.h"

namespace tavorin {
namespace {

// The trailing slash lets a bare file name be appended to it.
const std::string kDir = TAVORIN_TEST_DATA "/import/";

// Gives the file's raw bytes: the table cuts a byte order mark off by its offset, and the importer
// must find the encoding by itself.
std::string Fixture(const std::string& name) { return testing::ReadBytes(kDir + name); }

// The capture text of lines given in UTF-8.
std::string Capture(const std::vector<std::string>& utf8Lines)
{
    // Each line gets a CRLF, the last one too, so an empty string in the list stands for a blank
    // line. The lines are joined first and converted once.
    std::string text;
    for (const std::string& l : utf8Lines) text += l + "\r\n";
    return import::Utf8ToCp932(text);
}

// A page whose first line is a megabyte of inline script, the posts after
// it on the same line.
std::string LongScriptPage(bool declared)
{
    std::string page = "<!DOCTYPE html><html><head>";
    if (declared) page += "<meta charset=\"UTF-8\">";
    // ASCII filler, 15 bytes a turn, until the page holds at least 1,048,576 + 4,096 = 1,052,672
    // bytes. The title is the first text outside ASCII, so a look at the first megabyte alone
    // finds no sign of UTF-8.
    page += "<script>var f=function(a){return a+1};";
    while (page.size() < (1 << 20) + 4096) page += "f(1);f(2);f(3);";
    page += "</script><title>長いスクリプト</title></head><body><dl>";
    // The number goes into the post number, the seconds and the ID, so "2" gives 00:00:02.00 and
    // ID:abc2, and a mixed-up post shows.
    for (const char* n : {"1", "2"}) {
        page += std::string("<dt>") + n + " ：<b>名無しさん</b>：2024/01/01(月) 00:00:0" + n +
                ".00 ID:abc" + n + "<dd> 日本語の本文です <br><br>";
    }
    // The page's only line break comes here, which keeps script, title and posts on one line.
    return page + "</dl></body></html>\n";
}

// Expected for both variants of the page: title, blank line, then header, body and blank line for
// each post. The two <br> after a body leave just one blank line.
const std::vector<std::string> kLongScriptLines = {
    "長いスクリプト",   "", "1 名前：名無しさん 投稿日：2024/01/01(月) 00:00:01.00 ID:abc1",
    "日本語の本文です", "", "2 名前：名無しさん 投稿日：2024/01/01(月) 00:00:02.00 ID:abc2",
    "日本語の本文です", "",
};

struct Fault {
    const char* what;
    std::string bytes;
    std::string text;  // the capture the file must give
    // The name the importer reports; "UTF-16" stands for either byte order.
    const char* encoding;
    // Zero in the UTF-16 rows: their text is converted, but no posts are counted.
    std::size_t posts;
};

TEST(FaultThreadFile, EachRealPageFaultGivesEveryPostAsItsDatDoes)
{
    const std::string withBom = Fixture("thread-utf16le.txt");
    const std::string withBomBe = Fixture("thread-utf16be.txt");
    // Both rows without a mark are held to this one text, so the big-endian file must also read
    // the same as the little-endian one.
    const std::string utf16Text = import::ImportThreadBytes(withBom, "bom.txt").text;
    // Most texts are written out by hand. The UTF-16 and .dat rows compare with the importer's own
    // output instead, so they prove agreement between two forms; the mirror's text itself is
    // pinned by the row before its .dat.
    const std::vector<Fault> faults = {
        {"a UTF-8 page whose first line is a megabyte of script, declared", LongScriptPage(true),
         Capture(kLongScriptLines), "UTF-8", 2},
        {"the same page without a declaration", LongScriptPage(false), Capture(kLongScriptLines),
         "UTF-8", 2},
        {"a post block missing its </div>", Fixture("forms-unclosed.html"),
         Capture({"閉じ忘れ", "", "1 名前：名無し 投稿日：d1 ID:u1",
                  "0123456789abcdef0123456789abcdef", "", "2 名前：名無し 投稿日：d2 ID:u2",
                  "fedcba9876543210fedcba9876543210", "", "3 名前：名無し 投稿日：d3 ID:u3",
                  "ABCDEF0123456789ABCDEF0123456789", ""}),
         "UTF-8", 3},
        {"UTF-16LE without a byte order mark", withBom.substr(2), utf16Text, "UTF-16", 0},
        {"UTF-16BE without a byte order mark", withBomBe.substr(2), utf16Text, "UTF-16", 0},
        {"<dl class=\"post\"> with name and date parts", Fixture("forms-dl-post.html"),
         Capture(
             {"お茶会スレ", "",
              "141 名前：名無したちの午後 投稿日：2017/09/20(水) 20:30:01.05 ID:Qw3rTyui0",
              "紅茶派です", "0123456789abcdef0123456789abcdef", "",
              "142 名前：名無したちの午後 [sage] 投稿日：2017/09/20(水) 20:38:46.32 ID:6pEsFab60",
              "緑茶も >>141", "",
              "143 名前：名無したちの午後 投稿日：2017/09/20(水) 20:40:00.00 ID:Zx9Zx9Zx0", "麦茶",
              ""}),
         "UTF-8", 3},
        {"an ID part holding no ID", Fixture("forms-uid-words.html"),
         Capture({"ID なし", "", "1 名前：名無し 投稿日：2020/02/02(日) 02:02:01.00 ID:???",
                  "本文1", "", "2 名前：名無し 投稿日：2020/02/02(日) 02:02:02.00 ID:???", "本文2",
                  "", "3 名前：名無し 投稿日：2020/02/02(日) 02:02:03.00 ID:Ab12Cd34", "本文3", "",
                  "4 名前：名無し 投稿日：2020/02/02(日) 02:02:04.00 ID:???", "本文4", ""}),
         "UTF-8", 4},
        // Its .dat is the row below: the same text.
        {"a log mirror's mail between name and date", Fixture("forms-mirror.html"),
         Capture({"過去ログ", "",
                  "1 名前：名無しさん [sage] 投稿日：2012/05/20(日) 01:05:11.13 ID:5Kr2QuCZ0",
                  "ログです", "",
                  "2 名前：名無しさん 投稿日：2012/05/20(日) 01:06:22.00 ID:9hYt6Vbn0",
                  "空メール fedcba9876543210fedcba9876543210", "",
                  "3 名前：名無しさん ◆Tr1p [age] 投稿日：2012/05/20(日) 01:07:33.00 ID:Mm0Mm0Mm0",
                  "以上", ""}),
         "Shift_JIS", 3},
        {"the .dat of that mirror", Fixture("forms-mirror.dat"),
         import::ImportThreadBytes(Fixture("forms-mirror.html"), "m.html").text, "Shift_JIS", 3},
        {"stand-ins and characters Shift_JIS cannot hold", Fixture("forms-characters.html"),
         Capture({"文字", "", "1 名前：名無し 投稿日：d ID:x", "￣￣￣＼(^o^)／￣￣",
                  "～∥－￠￡￢―", "笑&#128518; &#8207;右 &#169; 2024", ""}),
         "UTF-8", 1},
    };
    // Every row is written to the same thread.html, the .dat and UTF-16 rows too, so the name
    // gives no hint of the format.
    testing::TempDir dir;
    for (const Fault& f : faults) {
        const std::string path = dir / "thread.html";
        testing::WriteBytes(path, f.bytes);
        import::ImportResult r;
        // An import error fails its own row only; the rest still run.
        try {
            r = import::ImportThreadFile(path, "thread.html");
        } catch (const base::Error& e) {
            ADD_FAILURE() << f.what << ": " << e.what();
            continue;
        }
        EXPECT_EQ(r.text, f.text) << f.what;
        EXPECT_EQ(r.encoding, f.encoding) << f.what;
        EXPECT_EQ(r.postCount, f.posts) << f.what;
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(r.warnings.empty()) << f.what << ": " << r.warnings.front();
    }
}

}  // namespace
}  // namespace tavorin
