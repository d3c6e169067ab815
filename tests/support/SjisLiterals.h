#pragma once
#include <string>
#include <string_view>

// Test texts written in UTF-8 and turned into CP932 by a table of the few
// characters the anchor and warning tests use (each checked with iconv), so
// that a table of cases stays readable. ASCII passes through; any other
// character fails the test run loudly.
namespace tavorin::testing {

inline std::string Sj(std::string_view utf8)
{
    static const struct {
        std::string_view utf8;
        std::string_view cp932;
    } kTable[] = {
        {"＞", "\x81\x84"}, {"≫", "\x81\xe2"},  {"０", "\x82\x4f"}, {"１", "\x82\x50"},
        {"２", "\x82\x51"}, {"３", "\x82\x52"}, {"４", "\x82\x53"}, {"５", "\x82\x54"},
        {"６", "\x82\x55"}, {"７", "\x82\x56"}, {"８", "\x82\x57"}, {"９", "\x82\x58"},
        {"－", "\x81\x7c"}, {"−", "\x81\x7c"},  {"―", "\x81\x5c"},  {"～", "\x81\x60"},
        {"、", "\x81\x41"}, {"，", "\x81\x43"}, {"円", "\x89\x7e"}, {"ウ", "\x83\x45"},
        {"イ", "\x83\x43"}, {"ル", "\x83\x8b"}, {"ス", "\x83\x58"}, {"偽", "\x8b\x55"},
        {"乙", "\x89\xb3"}, {"捏", "\x9d\x73"}, {"造", "\x91\xa2"}, {"…", "\x81\x63"},
        {"※", "\x81\xa6"},  {"名", "\x96\xbc"}, {"前", "\x91\x4f"}, {"投", "\x93\x8a"},
        {"稿", "\x8d\x65"}, {"日", "\x93\xfa"}, {"：", "\x81\x46"}, {"無", "\x96\xb3"},
        {"し", "\x82\xb5"}, {"物", "\x95\xa8"}, {"あ", "\x82\xa0"}, {"り", "\x82\xe8"},
        {"破", "\x94\x6a"}, {"損", "\x91\xb9"}, {"が", "\x82\xaa"}, {"と", "\x82\xc6"},
        {"う", "\x82\xa4"}, {"入", "\x93\xfc"}, {"他", "\x91\xbc"}, {"件", "\x8c\x8f"},
    };
    std::string out;
    while (!utf8.empty()) {
        if (static_cast<unsigned char>(utf8[0]) < 0x80) {
            out += utf8[0];
            utf8.remove_prefix(1);
            continue;
        }
        bool found = false;
        for (const auto& entry : kTable) {
            if (utf8.substr(0, entry.utf8.size()) == entry.utf8) {
                out += entry.cp932;
                utf8.remove_prefix(entry.utf8.size());
                found = true;
                break;
            }
        }
        if (!found) throw std::string("no CP932 entry for: ") + std::string(utf8);
    }
    return out;
}

}  // namespace tavorin::testing
