#pragma once
// Where a window was left, as the settings keep it: its rectangle as the text
// "x,y,width,height", and the rectangle brought back onto the screens there
// are now.
#include <QList>
#include <QRect>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::platform {

// The rectangle of a text written by PlaceText; nothing for anything else
// (a hand-edited or damaged value): four decimal integers, a size of at least
// kSmallestPlace and coordinates a screen can have.
std::optional<QRect> PlaceOfText(std::string_view text);
std::string PlaceText(const QRect& rect);
constexpr int kSmallestPlace = 100;

// The rectangle moved onto the screen it lies on most (the nearest when it
// lies on none: a monitor unplugged or rearranged since) and clipped to that
// screen's available geometry, so that the whole window can be reached. No
// screens: the rectangle as it is.
QRect FitOnScreens(const QRect& rect, const QList<QRect>& available);

}  // namespace tavorin::platform
