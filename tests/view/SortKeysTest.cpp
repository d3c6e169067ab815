// The grid sort's order, cut into chunks and merged across threads, is the
// order Qt's own collator gives, with equal texts kept in their order.
#include <gtest/gtest.h>

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp932Codec.h"
#include "view/SortKeys.h"

namespace tavorin::testing {
namespace {

// What the sort has to agree with: a stable sort on QCollator's keys,
// folding case first where the locale has no case-blind collation.
std::vector<int> QtOrder(const std::vector<std::string_view>& texts)
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const bool withoutLocale = collator.locale().language() == QLocale::C;
    std::vector<QCollatorSortKey> keys;
    for (std::string_view text : texts) {
        const QString s = platform::FromCp932(text);
        keys.push_back(collator.sortKey(withoutLocale ? s.toCaseFolded() : s));
    }
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0;
    });
    return order;
}

class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

TEST(SortKeys, ManyRowsSortAsQtsCollatorDoesInEveryLocale)
{
    // Enough rows for several chunks; few distinct texts, so equal keys
    // (and texts equal but for case) meet across chunk borders.
    const std::vector<std::string> parts = {"",
                                            "abc",
                                            "ABC",
                                            "Abc",
                                            "abcdefghij",
                                            "ABCDEFGHIJ",
                                            "abcdefghik",
                                            "a",
                                            "B",
                                            "10",
                                            "9",
                                            "\x93\xfa\x96\x7b",          // 日本
                                            "\x83\x41\x83\x6a\x83\x81",  // アニメ
                                            "\xb1\xc6\xd2",              // half-width アニメ
                                            "\x82\x60\x82\x61",          // full-width ＡＢ
                                            "[DVD]",
                                            "(XviD)",
                                            " ",
                                            "\xff"};
    std::mt19937 rng(7);
    std::vector<std::string> storage;
    for (int i = 0; i < 120000; ++i) {
        storage.push_back(parts[rng() % parts.size()]);
        if (rng() % 2) storage.back() += parts[rng() % parts.size()];
    }
    const std::vector<std::string_view> texts(storage.begin(), storage.end());

#ifdef _WIN32
    // Qt is built without ICU there: its collator is Windows' own, not the
    // ICU one both systems sort by, and only the C locale's order is shared.
    for (const char* name : {"C"}) {
#else
    for (const char* name : {"C", "en_US", "ja_JP", "de_DE"}) {
#endif
        const ScopedDefaultLocale locale{QLocale(QString::fromLatin1(name))};
        EXPECT_EQ(view::CollationOrder(texts), QtOrder(texts)) << name;
    }
}

TEST(SortKeys, NoRowsAndOneRow)
{
    EXPECT_TRUE(view::CollationOrder({}).empty());
    EXPECT_EQ(view::CollationOrder({"x"}), std::vector<int>{0});
}

}  // namespace
}  // namespace tavorin::testing
