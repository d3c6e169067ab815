// bench_import [--reps N] [--write DIR]
//
// Converts generated thread files the way a drop or the batch scan does,
// from bytes in memory, and scans the result: a saved page of 5 MB in the
// older (<dt>/<dd>) and the newer (post block) markup, both Shift_JIS, and a
// .dat log of 15,000 posts. Prints the conversion time beside the goal of
// 0.3 s on top of the scan, and the scan time for scale. Figures only.
// --write also keeps the generated files in DIR.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "import/Charset.h"
#include "import/ThreadImport.h"
#include "text/ThreadScan.h"

namespace {

const std::string kHeaderRule = "\x96\xbc\x91\x4f \x93\x8a\x8d\x65\x93\xfa ID";  // 名前 投稿日 ID
constexpr double kGoalSeconds = 0.3;

struct Rng {
    std::uint64_t s;
    std::uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s >> 16);
    }
};

std::string Hex(Rng& rng, int n)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < n; ++i) out += digits[rng.Next() % 16];
    return out;
}

// Body lines of one post as markup (UTF-8): hash lines, replies, chatter.
std::string BodyMarkup(Rng& rng, int number)
{
    std::string body = " ";
    const int lines = 1 + static_cast<int>(rng.Next() % 6);
    for (int i = 0; i < lines; ++i) {
        if (i > 0) body += " <br> ";
        switch (rng.Next() % 4) {
            case 0:
            case 1:
                body += "作品名 第" + std::to_string(rng.Next() % 100) + "話 [高画質].avi " +
                        std::to_string(100 + rng.Next() % 900) + ",123,456 Tr1pCode" +
                        std::to_string(rng.Next() % 10) + "x " + Hex(rng, 32);
                break;
            case 2:
                body += "<a href=\"../test/read.cgi/download/1104505200/" +
                        std::to_string(1 + rng.Next() % number) +
                        "\" rel=\"noopener\" target=\"_blank\">&gt;&gt;" +
                        std::to_string(1 + rng.Next() % number) + "</a> 乙です &amp; ありがとう";
                break;
            default:
                body += "ウイルスじゃないか確かめてから落とせよ　本当に本物？";
                break;
        }
    }
    return body + " ";
}

std::string Date(int n)
{
    return "2005/01/01(土) " + std::to_string(10 + n % 14) + ":" + std::to_string(10 + n % 50) +
           ":00.00";
}

// Posts are added until the page, in Shift_JIS, has the given size.
std::string Page(bool postBlocks, std::size_t bytes)
{
    Rng rng{12345};
    bytes = bytes * 113 / 100;  // the UTF-8 of the Japanese is longer than its CP932
    std::string page =
        "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"Shift_JIS\">"
        "<title>【ハッシュ】ベンチスレ Part1</title></head><body>\n";
    page += postBlocks ? "<div class=\"thread\">\n" : "<dl class=\"thread\">\n";
    for (int n = 1; page.size() < bytes; ++n) {
        const std::string id = Hex(rng, 8);
        const std::string name =
            n % 3 ? "<b>名無しさん</b>" : "<a href=\"mailto:sage\"><b>名無しさん</b></a>";
        if (postBlocks) {
            page += "<div class=\"post\" id=\"" + std::to_string(n) + "\" data-date=\"NG\">" +
                    "<div class=\"meta\"><span class=\"number\">" + std::to_string(n) +
                    "</span><span class=\"name\">" + name + "</span><span class=\"date\">" +
                    Date(n) + "</span><span class=\"uid\">ID:" + id +
                    "</span></div><div class=\"message\"><span class=\"escaped\">" +
                    BodyMarkup(rng, n) + "</span></div></div><br>\n";
        } else {
            page += "<dt>" + std::to_string(n) + " ：" + name + "：" + Date(n) + " ID:" + id +
                    "<dd>" + BodyMarkup(rng, n) + "<br><br>\n";
        }
    }
    page += postBlocks ? "</div></body></html>\n" : "</dl></body></html>\n";
    return tavorin::import::Utf8ToCp932(page);
}

std::string Dat(int posts)
{
    Rng rng{777};
    std::string dat;
    for (int n = 1; n <= posts; ++n) {
        dat += "名無しさん<>" + std::string(n % 3 ? "" : "sage") + "<>" + Date(n) +
               " ID:" + Hex(rng, 8) + "<>" + BodyMarkup(rng, n) + "<>" +
               (n == 1 ? "【ハッシュ】ベンチスレ Part1" : "") + "\n";
    }
    return tavorin::import::Utf8ToCp932(dat);
}

struct Count : tavorin::text::ScanSink {
    std::size_t results = 0;
    void OnResult(const std::string&, std::string_view) override { ++results; }
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Run(const char* what, const std::string& bytes, int reps)
{
    double best = 1e9;
    double bestScan = 1e9;
    tavorin::import::ImportResult result;
    std::size_t hits = 0;
    for (int r = 0; r < reps; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        result = tavorin::import::ImportThreadBytes(bytes, what);
        const auto t1 = std::chrono::steady_clock::now();
        Count sink;
        tavorin::text::ScanThreadBytes(result.text, "20050101123456.TXT", kHeaderRule, sink);
        const auto t2 = std::chrono::steady_clock::now();
        best = std::min(best, Seconds(t1 - t0));
        bestScan = std::min(bestScan, Seconds(t2 - t1));
        hits = sink.results;
    }
    std::printf(
        "%-28s %6.2f MB, %6zu posts, %6zu hits: conversion %.3f s (goal <= %.1f s on top "
        "of the scan: %s); scan %.3f s\n",
        what, static_cast<double>(bytes.size()) / (1 << 20), result.postCount, hits, best,
        kGoalSeconds, best <= kGoalSeconds ? "met" : "MISSED", bestScan);
}

}  // namespace

int main(int argc, char** argv)
{
    int reps = 5;
    std::string dir;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--write") == 0)
            dir = argv[++i];
    }
    const std::pair<const char*, std::string> inputs[] = {
        {"page-dtdd.html", Page(false, 5u << 20)},
        {"page-posts.html", Page(true, 5u << 20)},
        {"log.dat", Dat(15000)},
    };
    for (const auto& [name, bytes] : inputs) {
        if (!dir.empty()) std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        Run(name, bytes, reps);
    }
    return 0;
}
