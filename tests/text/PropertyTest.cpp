// The fast routines against the rules written out step by step, on random
// CP932-like text and on random bytes, with a fixed seed.
#include <gtest/gtest.h>

#include <random>

#include "base/TextFile.h"
#include "support/Cp932Words.h"
#include "support/PlainRules.h"
#include "text/HashLine.h"
#include "text/PostHeader.h"
#include "text/TextFields.h"
#include "text/ThreadScan.h"

namespace tavorin {
namespace {

using namespace tavorin::testing;

class RandomText {
public:
    explicit RandomText(unsigned seed) : rng_(seed) {}

    std::size_t Below(std::size_t n) { return rng_() % n; }

    // Pieces that meet at the edges the rules care about: hex runs near 32,
    // separators, dots, lead bytes followed by hex letters, space or comma.
    std::string Piece()
    {
        static const char* const kHexDigits = "0123456789abcdefABCDEF";
        switch (Below(16)) {
            case 0: {
                std::size_t n = 28 + Below(14);
                std::string s;
                for (std::size_t i = 0; i < n; ++i) s += kHexDigits[Below(22)];
                return s;
            }
            case 1:
                return " ";
            case 2:
                return ",";
            case 3:
                return ".";
            case 4:
                return kZenkakuSpace;
            case 5:
                return std::string(1, static_cast<char>(0x81 + Below(31)));  // a lone lead byte
            case 6: {
                static const char kTrails[] = {0x41, 0x46, 0x61, 0x66, 0x40,
                                               0x20, 0x2c, 0x2e, 0x30};
                return std::string(1, static_cast<char>(0x82 + Below(10))) +
                       kTrails[Below(sizeof kTrails)];
            }
            case 7:
                return std::to_string(Below(2000)) + (Below(2) ? ",456" : "");
            case 8:
                return "0";
            case 9:
                return "abcdefghij";
            case 10:
                return kKatakana10;
            case 11:
                return Below(2) ? kNamae : kToukoubi;
            case 12:
                return "ID";
            case 13:
                return std::string(1, static_cast<char>(Below(0x21)));
            case 14:
                return Below(2) ? H : H1;
            default:
                return std::string(1, "xyzgG-@]"[Below(8)]);
        }
    }

    std::string Text(std::size_t maxPieces)
    {
        std::string s;
        for (std::size_t n = Below(maxPieces + 1); n > 0; --n) s += Piece();
        return s;
    }

    std::string Bytes(std::size_t maxLen)
    {
        std::string s(Below(maxLen + 1), '\0');
        for (char& c : s) c = static_cast<char>(rng_());
        return s;
    }

    // A substring of text, or a fresh piece.
    std::string SubOf(const std::string& text)
    {
        if (text.empty() || Below(3) == 0) return Piece();
        std::size_t a = Below(text.size());
        return text.substr(a, 1 + Below(std::min<std::size_t>(4, text.size() - a)));
    }

private:
    std::mt19937 rng_;
};

void CheckRoutines(RandomText& r, const std::string& line)
{
    std::string sub = r.SubOf(line);
    ASSERT_EQ(text::AnsiPos(sub, line), plain::AnsiPos(sub, line)) << line << " / " << sub;
    ASSERT_EQ(text::ReplaceAll(line, sub, "#"), plain::ReplaceAll(line, sub, "#")) << line;
    std::string scratch;
    ASSERT_EQ(std::string(text::ConvertFullWidthSpaces(line, scratch)),
              plain::ReplaceAll(line, kZenkakuSpace, " "))
        << line;
    int n = static_cast<int>(r.Below(6));
    ASSERT_EQ(text::NthField(line, n), plain::NthField(line, n)) << line;
    ASSERT_EQ(text::NthWord(line, n), plain::NthWord(line, n)) << line;
    using Pop = std::string (*)(std::string&);
    const std::pair<Pop, Pop> pops[] = {{text::PopField, plain::PopField},
                                        {text::PopWord, plain::PopWord},
                                        {text::PopToken, plain::PopToken}};
    for (auto [fast, slow] : pops) {
        std::string a = line;
        std::string b = line;
        while (!a.empty() || !b.empty()) {
            ASSERT_EQ(fast(a), slow(b)) << line;
            ASSERT_EQ(a, b) << line;
        }
    }
    ASSERT_EQ(text::AllDigitsOrCommas(line), plain::AllDigitsOrCommas(line));
    ASSERT_EQ(text::HasDoubleByte(line), plain::HasDoubleByte(line));

    std::string kind;
    std::string record = plain::FindHashRecord(line, kind);
    text::HashRecord found = text::FindHashRecord(line);
    ASSERT_EQ(found.record, record) << line;
    ASSERT_EQ(std::string(1, found.kind), kind) << line;
    if (record.empty()) {
        ASSERT_EQ(found.kind, '0');
    }
    std::string hash = r.Below(2) ? r.SubOf(line) : H;
    ASSERT_EQ(text::BuildHashRecord(line, hash), plain::BuildHashRecord(line, hash)) << line;

    std::string rule = r.Text(4);
    ASSERT_EQ(text::MatchesWords(line, rule), plain::MatchesWords(line, rule))
        << line << " / " << rule;
    ASSERT_EQ(text::PostNumberOf(3, line, kHeaderRule), plain::PostNumberOf(3, line, kHeaderRule))
        << line;
    ASSERT_EQ(text::PostNumberOf(3, line, rule), plain::PostNumberOf(3, line, rule)) << line;
}

TEST(Property, RoutinesAgreeWithTheRules)
{
    RandomText r(20050101);
    for (int i = 0; i < 20000; ++i) {
        std::string line = i % 4 == 3 ? r.Bytes(80) : r.Text(14);
        CheckRoutines(r, line);
        if (HasFatalFailure()) return;
    }
}

struct CollectSink : text::ScanSink {
    std::vector<std::string> results;
    std::vector<std::string> trips;
    void OnResult(const std::string& resultLine, std::string_view trip) override
    {
        results.push_back(resultLine);
        trips.emplace_back(trip);
    }
};

TEST(Property, ScanAgreesWithTheRules)
{
    RandomText r(1234);
    for (int i = 0; i < 3000; ++i) {
        std::string bytes;
        for (std::size_t n = r.Below(12); n > 0; --n) {
            bytes += i % 3 == 2 ? r.Bytes(60) : r.Text(10);
            if (r.Below(5) == 0) bytes += "7 " + kNamae + " " + kToukoubi + " ID";
            bytes += r.Below(4) == 0 ? "\n" : (r.Below(8) == 0 ? "\r" : "\r\n");
        }
        if (r.Below(20) == 0) {
            bytes.push_back(0x1A);
            bytes += r.Text(5);
        }
        CollectSink fast;
        bool hit = text::ScanThreadBytes(bytes, "C.TXT", kHeaderRule, fast);
        plain::ScanOutput slow =
            plain::ScanLines(base::SplitTextFileLines(bytes), "C.TXT", kHeaderRule);
        ASSERT_EQ(hit, slow.hit) << bytes;
        ASSERT_EQ(fast.results, slow.results) << bytes;
        ASSERT_EQ(fast.trips, slow.trips) << bytes;
    }
}

}  // namespace
}  // namespace tavorin
