// The labels' cache in memory: hashes put in on several threads are found
// as if put in one after the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/LabelCache.h"

namespace tavorin::testing {
namespace {

TEST(LabelCache, PutAllIsPutOneAfterTheOther)
{
    memory::LabelCache cache;
    std::vector<std::string> keys;
    for (int i = 0; i < 5000; ++i) keys.push_back(std::to_string(i * 7919) + "abcdef");
    keys.push_back(keys[10]);  // a repeat: the later one wins
    std::vector<std::string_view> views(keys.begin(), keys.end());
    std::vector<memory::HashInfo> infos(keys.size());
    for (std::size_t i = 0; i < infos.size(); ++i) infos[i].names = static_cast<std::int64_t>(i);
    cache.Put(keys[3], memory::HashInfo{});  // one already there is replaced
    cache.PutAll(views, infos);

    EXPECT_EQ(cache.Size(), 5000u);
    for (std::size_t i = 0; i < 5000; ++i) {
        const memory::HashInfo* info = cache.Find(keys[i]);
        ASSERT_NE(info, nullptr) << keys[i];
        EXPECT_EQ(info->names, i == 10 ? 5000 : static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(cache.Find("not there"), nullptr);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Find(keys[0]), nullptr);
}

}  // namespace
}  // namespace tavorin::testing
