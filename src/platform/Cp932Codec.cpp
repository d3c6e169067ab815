/*
 * Converts text between CP932, UTF-16 and UTF-8, with a short cut for pure ASCII, which needs no
 * conversion table. The path functions go through QString, so they follow the same replacement
 * rules as other text.
 */
#include "platform/Cp932Codec.h"

#include <algorithm>

namespace tavorin::platform {
namespace {

bool IsAscii(std::string_view bytes)
{
    // The cast matters where char is signed: 0x83 would be negative there and pass as ASCII.
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

QString FromCp932(std::string_view bytes)
{
    if (IsAscii(bytes)) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    // A grid cell at a time: the thread's buffer keeps its room.
    thread_local std::u16string units;
    // The conversion appends, so text left from the last call would otherwise come first.
    units.clear();
    base::AppendUtf16FromCp932(bytes, units);
    // QString copies the units, so the next call may reuse the buffer.
    return QString(reinterpret_cast<const QChar*>(units.data()),
                   static_cast<qsizetype>(units.size()));
}

std::string ToCp932(const QString& text)
{
    if (IsAscii(text)) {
        const QByteArray latin = text.toLatin1();
        return std::string(latin.constData(), static_cast<size_t>(latin.size()));
    }
    return base::Cp932FromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()),
                            static_cast<std::size_t>(text.size())));
}

std::string NativePathFromCp932(std::string_view cp932Path)
{
    return NativePathFromQString(FromCp932(cp932Path));
}

std::string Cp932FromNativePath(std::string_view nativePath)
{
    // A character CP932 lacks turns into "?", so the result may not lead back to the same file.
    return ToCp932(QStringFromNativePath(nativePath));
}

// File names on Linux are UTF-8 bytes, whatever the locale says.
QString QStringFromNativePath(std::string_view nativePath)
{
    return QString::fromUtf8(nativePath.data(), static_cast<qsizetype>(nativePath.size()));
}

std::string NativePathFromQString(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

}  // namespace tavorin::platform
