/*
 * Builds both fonts through one helper from an ordered family list; Qt tries the names in turn,
 * and the style hint guides its choice when none is installed.
 */
#include "platform/Fonts.h"

#include <QStringList>

namespace tavorin::platform {

namespace {

QFont FontOf(const QStringList& families, QFont::StyleHint hint, int pixelSize)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    // A pixel size, unlike a point size, does not change with the screen's DPI.
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

QFont PGothicFont(int pixelSize)
{
    return FontOf({QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                   QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                   QStringLiteral("Noto Sans CJK JP")},
                  QFont::SansSerif, pixelSize);
}

QFont GothicFont(int pixelSize)
{
    return FontOf({QString::fromUtf8("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                   QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                   QStringLiteral("Noto Sans CJK JP")},
                  QFont::Monospace, pixelSize);
}

}  // namespace tavorin::platform
