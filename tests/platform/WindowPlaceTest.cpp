// A kept window rectangle read back and put onto the screens there are now.
#include <gtest/gtest.h>

#include "platform/WindowPlace.h"

namespace tavorin::platform {
namespace {

TEST(WindowPlaceText, ReadsWhatItWritesAndNothingElse)
{
    const QRect kept(-1200, 35, 900, 640);
    EXPECT_EQ(PlaceOfText(PlaceText(kept)), kept);
    for (const char* bad : {"", "abc", "1,2,300", "1,2,300,400,5", "1,2,300,400,", " 1,2,300,400",
                            "1,2,+300,400", "1,2,99,400", "1,2,300,-400", "3000000,0,300,400",
                            "1,2,300,400\n[Main]", "99999999999,2,300,400"})
        EXPECT_FALSE(PlaceOfText(bad).has_value()) << bad;
}

TEST(WindowPlaceFit, OntoTheScreensThereAreNow)
{
    // A laptop's screen at the left and a monitor at its right, each less
    // its panel.
    const QRect laptop(0, 0, 1366, 738);
    const QRect monitor(1366, 0, 1920, 1050);
    struct Case {
        QRect kept;
        QList<QRect> screens;
        QRect opens;
    };
    const Case cases[] = {
        // Where it was, on either screen: unchanged.
        {QRect(100, 50, 900, 600), {laptop, monitor}, QRect(100, 50, 900, 600)},
        {QRect(1500, 80, 1200, 900), {laptop, monitor}, QRect(1500, 80, 1200, 900)},
        // Across both: onto the one it lies on most.
        {QRect(1000, 50, 900, 600), {laptop, monitor}, QRect(1366, 50, 900, 600)},
        // The monitor unplugged: onto the laptop, clipped to it.
        {QRect(1500, 80, 1200, 900), {laptop}, QRect(166, 0, 1200, 738)},
        // Wider than the screen it is on.
        {QRect(100, 0, 2000, 500), {laptop}, QRect(0, 0, 1366, 500)},
        // Far above and left of everything: the nearest corner.
        {QRect(-5000, -5000, 400, 300), {laptop, monitor}, QRect(0, 0, 400, 300)},
        // Below the monitor, which stands lower now.
        {QRect(2000, 2000, 800, 600),
         {laptop, QRect(1366, 300, 1920, 1050)},
         QRect(2000, 750, 800, 600)},
        // No screen known: as it is.
        {QRect(5, 6, 700, 500), {}, QRect(5, 6, 700, 500)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitOnScreens(c.kept, c.screens), c.opens)
            << c.kept.x() << "," << c.kept.y() << " on " << c.screens.size();
}

}  // namespace
}  // namespace tavorin::platform
