#pragma once
// A thread line of the batch tests: a hash, and a post header after its number (CP932).
#include <string>

namespace tavorin::testing {

inline const std::string kBatchHash = "0123456789abcdef0123456789ABCDEF";
// 名前：名無し 投稿日：2005/01/01 ID:abc after a post number, in CP932.
inline const std::string kBatchHeaderTail =
    " \x96\xbc\x91\x4f\x81\x46\x96\xbc\x96\xb3\x82\xb5 \x93\x8a\x8d\x65\x93\xfa\x81\x46"
    "2005/01/01 ID:abc";

}  // namespace tavorin::testing
