// The five lamps of the progress meter.
#include <gtest/gtest.h>

#include <QToolButton>

#include "support/WindowDriver.h"

using tavorin::testing::FormFixture;

using tavorin::testing::WindowDriver;
using Meter = tavorin::testing::WindowTest;

namespace {

// Drives stepMeter on a real window and reads the result from the lamps' hidden flags. The caller
// keeps count and lamp between calls, and a reset call has to prepare both before a run.
// LightingItems compares the lit total before and after each item to find where lamps come on.
int LitLamps(const WindowDriver& form)
{
    int lit = 0;
    for (int i = 1; i <= 5; ++i) {
        auto* lamp = form.window().findChild<QToolButton*>(QStringLiteral("meterLamp%1").arg(i));
        if (lamp && !lamp->isHidden()) ++lit;
    }
    return lit;
}

// The items at which a lamp lights in a run over that many items, paced as
// the loops pace it (step = items / 5).
std::vector<int> LightingItems(WindowDriver& form, int items)
{
    int count = 0;
    int lamp = 0;
    form.window().stepMeter(count, lamp, true, 0);
    std::vector<int> at;
    for (int item = 1; item <= items; ++item) {
        const int before = LitLamps(form);
        form.window().stepMeter(count, lamp, false, items / 5);
        if (LitLamps(form) > before) at.push_back(item);
    }
    return at;
}

}  // namespace

TEST_F(Meter, LampsLightAtTheirTicks)
{
    struct Case {
        int items;
        std::vector<int> at;
    };
    // Reset leaves count at 1, so lamps come one call short of the step: 100 items give step 20
    // and a lamp every 19 items. Steps 1 and 0, from 9 and 4 items, light none.
    const Case cases[] = {
        {12, {1, 2, 3, 4, 5}},
        {9, {}},
        {4, {}},
        {100, {19, 38, 57, 76, 95}},
        {1000, {199, 398, 597, 796, 995}},
    };
    Start();
    for (const Case& c : cases) EXPECT_EQ(LightingItems(form, c.items), c.at) << c.items;
}

TEST_F(Meter, LampsLightLeftToRightAndResetDarkensThem)
{
    Start();
    int count = 0;
    int lamp = 0;
    form.window().stepMeter(count, lamp, true, 0);
    EXPECT_EQ(LitLamps(form), 0);
    form.window().stepMeter(count, lamp, false, 2);
    EXPECT_FALSE(form.meterLamp(0)->isHidden());
    EXPECT_TRUE(form.meterLamp(1)->isHidden());
    // At step 2 a lamp lights per call, so these calls run far past the fifth.
    for (int i = 0; i < 20; ++i) form.window().stepMeter(count, lamp, false, 2);
    EXPECT_EQ(LitLamps(form), 5);
    EXPECT_EQ(lamp, 6) << "no sixth lamp is asked for";

    form.window().stepMeter(count, lamp, true, 0);
    EXPECT_EQ(LitLamps(form), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lamp, 1);
}
