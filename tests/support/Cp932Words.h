#pragma once
#include <string>

// CP932 bytes of the Japanese texts the tests use, checked with iconv. Kept as
// separate constants so that a hex escape never runs into the next letter.
namespace tavorin::testing {

inline const std::string kNamae = "\x96\xbc\x91\x4f";               // 名前
inline const std::string kToukoubi = "\x93\x8a\x8d\x65\x93\xfa";    // 投稿日
inline const std::string kSakuhinmei = "\x8d\xec\x95\x69\x96\xbc";  // 作品名
inline const std::string kDai = "\x91\xe6";                         // 第
inline const std::string kWa = "\x98\x62";                          // 話
inline const std::string kNanashi = "\x96\xbc\x96\xb3\x82\xb5";     // 名無し
inline const std::string kColon = "\x81\x46";                       // ：
inline const std::string kZenkakuSpace = "\x81\x40";                // full-width space
inline const std::string kZenkakuA = "\x82\x81";                    // ａ
inline const std::string kDiamond = "\x81\x9f";                     // ◆
inline const std::string kZenkaku12 = "\x82\x50\x82\x51";           // １２
inline const std::string kKatakana10 = "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba";  // ｱｲｳｴｵｶｷｸｹｺ

// The default post header rule: 名前 投稿日 ID.
inline const std::string kHeaderRule = kNamae + " " + kToukoubi + " ID";

// The 32-digit hash of the worked examples, and two more that hold letters.
inline const std::string H = "0123456789abcdef0123456789abcdef";
inline const std::string H1 = "ABCDEF0123456789ABCDEF0123456789";
inline const std::string H2 = "fedcba9876543210fedcba9876543210";

}  // namespace tavorin::testing
