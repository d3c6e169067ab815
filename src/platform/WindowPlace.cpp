/*
 * Turns a window's rectangle into settings text and back, and brings a remembered rectangle onto
 * one of the present screens. PlaceOfText limits the numbers it lets through, so that the
 * arithmetic in FitOnScreens stays in range for a rectangle read from text. FitOnScreens scores
 * the screens by overlap and, while none overlaps, by distance.
 */
#include "platform/WindowPlace.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace tavorin::platform {

namespace {

// Far beyond any desktop, and small enough that no sum overflows.
constexpr int kFarthest = 1'000'000;

// Widened to 64 bits before multiplying: two sides of kFarthest give 10^12, too much for an int.
std::int64_t Area(const QRect& r) { return r.isEmpty() ? 0 : std::int64_t{r.width()} * r.height(); }

// The squared distance from the rectangle's centre to the nearest point of
// the screen.
std::int64_t DistanceSquared(const QRect& rect, const QRect& screen)
{
    const QPoint c = rect.center();
    // right() is the last column inside: for a screen 0 to 1919 and a centre at 2000, dx is 81;
    // within the screen it is 0.
    const std::int64_t dx = c.x() < screen.left()    ? screen.left() - c.x()
                            : c.x() > screen.right() ? c.x() - screen.right()
                                                     : 0;
    const std::int64_t dy = c.y() < screen.top()      ? screen.top() - c.y()
                            : c.y() > screen.bottom() ? c.y() - screen.bottom()
                                                      : 0;
    return dx * dx + dy * dy;
}

}  // namespace

std::optional<QRect> PlaceOfText(std::string_view text)
{
    int values[4] = {};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
        // from_chars skips no blanks and takes no plus sign, so "10, 20,300,200" fails at its
        // second number; a number too large for int comes back as an error.
        const auto [next, error] = std::from_chars(at, end, values[i]);
        if (error != std::errc() || next == at) return std::nullopt;
        at = next;
    }
    // Text after the fourth number makes the whole value invalid.
    if (at != end) return std::nullopt;
    const auto [x, y, w, h] = values;
    if (w < kSmallestPlace || h < kSmallestPlace || w > kFarthest || h > kFarthest) return {};
    if (x < -kFarthest || x > kFarthest || y < -kFarthest || y > kFarthest) return std::nullopt;
    return QRect(x, y, w, h);
}

std::string PlaceText(const QRect& rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + "," +
           std::to_string(rect.width()) + "," + std::to_string(rect.height());
}

QRect FitOnScreens(const QRect& rect, const QList<QRect>& available)
{
    const QRect* best = nullptr;
    std::int64_t bestArea = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (const QRect& screen : available) {
        if (screen.isEmpty()) continue;
        const std::int64_t area = Area(rect.intersected(screen));
        const std::int64_t distance = DistanceSquared(rect, screen);
        // An overlapping screen beats those that only lie near, and a tie keeps the earlier one.
        // With screens 1920x1040 at x 0 and x 1920, a 400x300 window at (1800,100) overlaps them
        // by 36000 and 84000, so the second wins and x becomes 1920.
        if (area > bestArea || (bestArea == 0 && area == 0 && distance < bestDistance)) {
            best = &screen;
            bestArea = area;
            bestDistance = distance;
        }
    }
    if (best == nullptr) return rect;
    const QRect& s = *best;
    const int w = std::min(rect.width(), s.width());
    const int h = std::min(rect.height(), s.height());
    // w and h are cut to the screen first, so the upper bound is not below the lower one, as
    // std::clamp requires.
    const int x = std::clamp(rect.x(), s.x(), s.x() + s.width() - w);
    const int y = std::clamp(rect.y(), s.y(), s.y() + s.height() - h);
    return QRect(x, y, w, h);
}

}  // namespace tavorin::platform
