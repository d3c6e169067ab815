#pragma once
// The fonts the forms were drawn with. "ＭＳ Ｐゴシック" and "ＭＳ ゴシック"
// are Windows fonts; where they are missing the installed Japanese fonts of
// the same kind stand in, so the design pixel sizes still fit.
#include <QFont>

namespace tavorin::platform {

// Proportional gothic ("ＭＳ Ｐゴシック"), character height in pixels.
QFont PGothicFont(int pixelSize);
// Fixed-pitch gothic ("ＭＳ ゴシック"), character height in pixels.
QFont GothicFont(int pixelSize);

}  // namespace tavorin::platform
