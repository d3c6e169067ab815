/*
 * Builds a thread post by post in a string and writes each finished post to the file until the
 * requested size is reached. Thread drives Post, which picks hash lines or chatter for the body;
 * these in turn call small helpers that append one field each to the same string. All choices come
 * from a single random engine seeded from the shape, so the order of the draws is part of the
 * output: adding, removing or moving one changes the text that follows it for the same seed.
 */
#include "ThreadGenerator.h"

#include <random>
#include <string_view>
#include <vector>

namespace tavorin::bench {

namespace {

// CP932 words (checked with iconv).
constexpr std::string_view kTitles[] = {
    "\x96\xbc\x92\x54\x92\xe3",          // 名探偵
    "\x96\x82\x96\x40\x8f\xad\x8f\x97",  // 魔法少女
    "\x8b\x40\x93\xae\x90\xed\x8e\x6d",  // 機動戦士
    "\x8c\x80\x8f\xea\x94\xc5",          // 劇場版
    "\x83\x68\x83\x89\x83\x7d",          // ドラマ
};
constexpr std::string_view kGenres[] = {
    "\x83\x41\x83\x6a\x83\x81",  // アニメ
    "\x89\x66\x89\xe6",          // 映画
    "\x91\x53\x8a\xaa",          // 全巻
};
constexpr std::string_view kChat[] = {
    "\x89\xb3",                                          // 乙
    "\x83\x45\x83\x43\x83\x8b\x83\x58",                  // ウイルス
    "\x9d\x73\x91\xa2",                                  // 捏造
    "\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4",          // ありがとう
    "\x83\x4c\x83\x5e\x81\x5b",                          // キター
    "\x90\x5f",                                          // 神
    "\x82\xa4\x82\x90",                                  // うｐ
    "\x82\xe6\x82\xeb\x82\xb5\x82\xad",                  // よろしく
    "\x82\xa8\x8a\xe8\x82\xa2\x82\xb5\x82\xdc\x82\xb7",  // お願いします
    "\x83\x54\x83\x93\x83\x4e\x83\x58",                  // サンクス
    "\x96\x7b\x95\xa8\x82\xc5\x82\xb7",                  // 本物です
    "\x97\x8e\x82\xbf\x82\xc8\x82\xa2",                  // 落ちない
    "\x97\xac\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2",  // 流して下さい
};
constexpr std::string_view kNamae = "\x96\xbc\x91\x4f";                            // 名前
constexpr std::string_view kToukoubi = "\x93\x8a\x8d\x65\x93\xfa";                 // 投稿日
constexpr std::string_view kNanashi = "\x96\xbc\x96\xb3\x82\xb5\x82\xb3\x82\xf1";  // 名無しさん
constexpr std::string_view kColon = "\x81\x46";                                    // ：
constexpr std::string_view kSpace = "\x81\x40";                                 // full-width space
constexpr std::string_view kWeekdays[] = {"\x93\x79", "\x93\xfa", "\x8c\x8e"};  // 土 日 月
constexpr std::string_view kDai = "\x91\xe6";                                   // 第
constexpr std::string_view kWa = "\x98\x62";                                    // 話
constexpr std::string_view kReply = "\x81\x84\x81\x84";                         // ＞＞
constexpr std::string_view kDiamond = "\x81\x9f";                               // ◆
constexpr std::string_view kExtensions[] = {".avi", ".mpg", ".zip", ".rar", ".ogm", ".mp3"};

// Serves one thread: the engine's state and the list of trips carry over from post to post, so a
// second thread needs a new object to start from the seed again.
class Writer {
public:
    explicit Writer(const ThreadShape& shape) : shape_(shape), rng_(shape.seed) {}

    std::uint64_t Thread(std::FILE* out)
    {
        std::uint64_t written = 0;
        std::string buf;
        // The size is tested before each post and a post is never cut, so the result can run past
        // the target by part of one post. A target of 0 writes nothing.
        for (int post = 1; written < shape_.bytes; ++post) {
            buf.clear();
            Post(buf, post);
            std::fwrite(buf.data(), 1, buf.size(), out);
            written += buf.size();
        }
        return written;
    }

private:
    // Gives 0 to n - 1; n must not be 0. The standard fixes the sequence of mt19937, whereas the
    // results of uniform_int_distribution may differ between libraries.
    std::uint32_t Below(std::uint32_t n) { return rng_() % n; }
    template <class T, std::size_t N>
    std::string_view Pick(const T (&a)[N])
    {
        // N comes from the array's type, so a longer word table is picked from in full, but it
        // also changes the output of existing seeds.
        return a[Below(N)];
    }

    void Number(std::string& s, std::uint32_t below) { s += std::to_string(Below(below)); }
    void Alnum(std::string& s, int n)
    {
        static constexpr char kChars[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789./";
        // sizeof counts the closing null character; less one it is 64, the number of usable
        // characters.
        for (int i = 0; i < n; ++i) s += kChars[Below(sizeof kChars - 1)];
    }
    void Hex(std::string& s, int n)
    {
        // The sixteen digits stand twice, with letters in lower and then upper case, so each digit
        // value stays equally likely while the case mixes: index 10 is 'a', index 26 is 'A'.
        static constexpr char kDigits[] = "0123456789abcdef0123456789ABCDEF";
        for (int i = 0; i < n; ++i) s += kDigits[Below(32)];
    }
    // Appends n double-byte characters, so 2n bytes.
    void Kanji(std::string& s, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (Below(3) == 0) {  // hiragana
                s += '\x82';
                // Second bytes 0x9F to 0xF0, which after 0x82 are hiragana.
                s += static_cast<char>(0x9F + Below(0x52));
            } else {
                // First bytes 0x89 to 0x96, a range that holds only kanji.
                s += static_cast<char>(0x89 + Below(14));
                // CP932 has no second byte 0x7F, so values from there on move up by one: 0x7E
                // stays, 0x7F becomes 0x80 and the largest, 0xFB, becomes 0xFC.
                std::uint32_t t = 0x40 + Below(0xBC);
                s += static_cast<char>(t >= 0x7F ? t + 1 : t);
            }
        }
    }
    void Size(std::string& s)
    {
        std::uint32_t mb = 1 + Below(1500);
        if (Below(2)) {
            // Groups start at 100, so they need no zero padding: 700 may give "700,123,456". The
            // first group is not split, so 1500 gives "1500,123,456".
            s += std::to_string(mb) + "," + std::to_string(100 + Below(900)) + "," +
                 std::to_string(100 + Below(900));
        } else {
            // The same magnitude without commas, such as 700123456. The largest value, 1500999999,
            // fits in 32 bits.
            s += std::to_string(mb * 1000000u + Below(1000000));
        }
    }
    // A thread has a few dozen posters who sign with a trip.
    void Trip(std::string& s)
    {
        // Filled on the first call, which takes the draws for all forty trips at that point in the
        // sequence; later calls take one draw each.
        if (trips_.empty()) {
            for (int i = 0; i < 40; ++i) {
                std::string t;
                if (Below(3) == 0) t += kDiamond;
                Alnum(t, 10);
                trips_.push_back(t);
            }
        }
        s += trips_[Below(static_cast<std::uint32_t>(trips_.size()))];
    }
    void FileName(std::string& s)
    {
        if (Below(2)) {
            s += "[";
            s += Pick(kGenres);
            s += "] ";
        }
        s += Pick(kTitles);
        const bool wide = Below(2) != 0;
        s += wide ? kSpace : " ";
        s += kDai;
        // Both spellings of early episodes are common (第1話, 第01話); the
        // space's choice decides, so the random sequence stays as it was.
        const std::uint32_t episode = 1 + Below(52);
        if (wide && episode < 10) s += "0";
        s += std::to_string(episode);
        s += kWa;
        if (Below(3) == 0) {
            s += " (";
            Alnum(s, 4);
            s += ")";
        }
        s += Pick(kExtensions);
    }
    void End(std::string& s) { s += "\r\n"; }

    void Header(std::string& s, int post)
    {
        s += std::to_string(post);
        s += " ";
        s += kNamae;
        s += kColon;
        s += kNanashi;
        if (Below(3) == 0) s += "[sage]";
        s += " ";
        s += kToukoubi;
        s += kColon;
        // The ranges keep every field at its fixed width without padding: months 1 to 9 follow the
        // written 0, and days 10 to 27 exist in every month. The weekday is drawn separately and
        // need not match the date.
        s += "2005/0" + std::to_string(1 + Below(9)) + "/" + std::to_string(10 + Below(18)) + "(";
        s += Pick(kWeekdays);
        // Hours run from 10 to 22, minutes and seconds from 10 to 59, again two digits each.
        s += ") " + std::to_string(10 + Below(13)) + ":" + std::to_string(10 + Below(50)) + ":" +
             std::to_string(10 + Below(50)) + " ID:";
        Alnum(s, 8);
        End(s);
    }

    void HashLine(std::string& s)
    {
        // Cases 0 to 3 get one line in eight each; the common layout under default gets the
        // remaining half.
        switch (Below(8)) {
            case 0:  // the file name on the line before
                FileName(s);
                End(s);
                Size(s);
                s += " ";
                Hex(s, 32);
                break;
            case 1:  // a Share hash
                FileName(s);
                s += " ";
                Size(s);
                s += " ";
                Hex(s, 40);
                break;
            case 2:  // bracketed, glued: no token starts at the run
                FileName(s);
                s += " ";
                Size(s);
                s += " [";
                Hex(s, 32);
                s += "]";
                break;
            case 3:  // full-width spaces between the fields
                FileName(s);
                s += kSpace;
                Size(s);
                s += kSpace;
                Trip(s);
                s += kSpace;
                Hex(s, 32);
                break;
            default:
                FileName(s);
                s += " ";
                Size(s);
                s += " ";
                Trip(s);
                s += " ";
                Hex(s, 32);
                // A quarter of the common lines carry text after the hash, so the hash is not
                // always the last field.
                if (Below(4) == 0) {
                    s += " ";
                    Kanji(s, 4);
                }
        }
        End(s);
    }

    void Chatter(std::string& s, int post)
    {
        switch (Below(7)) {
            case 0:
                s += Below(2) ? ">>" : kReply;
                // Gives 1 to post, so a reply never points to a later post, though it may name its
                // own.
                s += std::to_string(1 + Below(static_cast<std::uint32_t>(post)));
                s += " ";
                s += Pick(kChat);
                break;
            case 1:
                s += "http://www.example.jp/";
                Alnum(s, 12);
                s += ".html";
                break;
            case 2:  // short hex runs: ids, colours, partial hashes
                s += "crc32:";
                Hex(s, 8);
                s += " md5? ";
                // 12 to 30 digits, always short of the 32 of a full hash; this keeps the promise
                // of the hashes switch.
                Hex(s, 12 + static_cast<int>(Below(19)));
                s += " deadbeef cafe";
                break;
            case 3:  // a file named without a hash
                FileName(s);
                s += " ";
                Size(s);
                s += " ";
                s += Pick(kChat);
                break;
            default:
                Kanji(s, 5 + static_cast<int>(Below(30)));
                s += Pick(kChat);
        }
        End(s);
    }

    void Post(std::string& s, int post)
    {
        Header(s, post);
        if (shape_.dense) {
            DensePost(s, post);
            return;
        }
        // With hashes off the && takes no draw, so the same seed then leads to a different thread,
        // not the same one with its hash lines removed. Otherwise two posts in five may carry
        // hashes.
        bool hashPost = shape_.hashes && Below(5) < 2;
        // 1 to 12 entries in a hash post, 1 to 5 in others.
        int body = 1 + static_cast<int>(Below(hashPost ? 12 : 5));
        for (int i = 0; i < body; ++i) {
            // About one entry in four of a hash post is still chatter, so hash lines and talk
            // stand mixed.
            if (hashPost && Below(4) != 0) {
                HashLine(s);
            } else {
                Chatter(s, post);
            }
        }
        End(s);
    }

    void DensePost(std::string& s, int post)
    {
        Header(s, post);
        bool hashPost = shape_.hashes;
        int body = 1 + static_cast<int>(Below(5));
        for (int i = 0; i < body; ++i) {
            // Here only one entry in twenty is chatter, when hashes are on.
            if (hashPost && Below(20) != 0) {
                HashLine(s);
            } else {
                Chatter(s, post);
            }
        }
        End(s);
    }

    ThreadShape shape_;
    std::mt19937 rng_;
    // Empty until the first signed line; from then on the same forty trips recur through the
    // thread.
    std::vector<std::string> trips_;
};

}  // namespace

std::uint64_t WriteThread(std::FILE* out, const ThreadShape& shape)
{
    // A fresh Writer for each call restarts the engine, so equal shapes give equal bytes. The file
    // stays open for the caller to close.
    return Writer(shape).Thread(out);
}

}  // namespace tavorin::bench
