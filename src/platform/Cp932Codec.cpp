#include "platform/Cp932Codec.h"

#include <errno.h>
#include <iconv.h>

#include <QSysInfo>
#include <algorithm>

#include "base/Cp932.h"
#include "base/Error.h"

namespace tavorin::platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// iconv descriptors are not thread-safe, and opening one costs far more than
// converting a grid cell, so each thread keeps its own pair for its lifetime.
class Converters {
public:
    Converters()
    {
        const char* utf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
        toUnicode_ = iconv_open(utf16, "CP932");
        fromUnicode_ = iconv_open("CP932", utf16);
    }
    ~Converters()
    {
        if (toUnicode_ != Invalid()) iconv_close(toUnicode_);
        if (fromUnicode_ != Invalid()) iconv_close(fromUnicode_);
    }
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;

    iconv_t ToUnicode() const { return Checked(toUnicode_); }
    iconv_t FromUnicode() const { return Checked(fromUnicode_); }

private:
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }
    static iconv_t Checked(iconv_t cd)
    {
        if (cd == Invalid()) {
            throw Error("文字コードの変換を用意できません: CP932");
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return cd;
    }

    iconv_t toUnicode_;
    iconv_t fromUnicode_;
};

Converters& ThreadConverters()
{
    thread_local Converters converters;
    return converters;
}

bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

}  // namespace

QString FromCp932(std::string_view bytes)
{
    if (IsAscii(bytes)) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    // Every CP932 character, valid or not, is one or two bytes and becomes
    // one UTF-16 unit, so the input length bounds the output.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* put = begin;

    iconv_t cd = ThreadConverters().ToUnicode();
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(put);
        size_t outLeft = static_cast<size_t>(begin + out.size() - put) * sizeof(char16_t);
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        put = reinterpret_cast<char16_t*>(outPtr);
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            // Not expected (see above); grow rather than lose text.
            const qsizetype used = put - begin;
            out.resize(out.size() * 2 + 16);
            begin = reinterpret_cast<char16_t*>(out.data());
            put = begin + used;
            continue;
        }
        // An invalid or unmapped sequence, or a lead byte cut off at the end:
        // one U+FFFD per character, where a character is a lead byte with a
        // trail byte after it, as the lead-byte rule of the rest of the
        // program counts it, so byte positions still map onto characters.
        const auto lead = static_cast<unsigned char>(*in);
        const size_t skip =
            (IsLeadByte(lead) && inLeft >= 2 && IsTrailByte(static_cast<unsigned char>(in[1]))) ? 2
                                                                                                : 1;
        if (put == begin + out.size()) {
            const qsizetype used = put - begin;
            out.resize(out.size() + 16);
            begin = reinterpret_cast<char16_t*>(out.data());
            put = begin + used;
        }
        *put++ = kReplacement;
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.truncate(put - begin);
    return out;
}

std::string ToCp932(const QString& text)
{
    if (IsAscii(text)) {
        const QByteArray latin = text.toLatin1();
        return std::string(latin.constData(), static_cast<size_t>(latin.size()));
    }
    // One UTF-16 unit becomes at most two bytes.
    std::string out(static_cast<size_t>(text.size()) * 2, '\0');
    size_t used = 0;

    iconv_t cd = ThreadConverters().FromUnicode();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const size_t count = static_cast<size_t>(text.size());
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units));
    size_t inLeft = count * sizeof(char16_t);
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        used = static_cast<size_t>(outPtr - out.data());
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // A character CP932 cannot hold (or a broken surrogate) is one "?",
        // as Windows writes it; a surrogate pair is one character.
        const size_t pos = count - inLeft / sizeof(char16_t);
        size_t skip = 1;
        if (QChar::isHighSurrogate(units[pos]) && pos + 1 < count &&
            QChar::isLowSurrogate(units[pos + 1])) {
            skip = 2;
        }
        if (used == out.size()) out.resize(out.size() + 16);
        out[used++] = '?';
        in += skip * sizeof(char16_t);
        inLeft -= skip * sizeof(char16_t);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

std::string Cp932FromUtf8(std::string_view utf8)
{
    return ToCp932(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string NativePathFromCp932(std::string_view cp932Path)
{
    return NativePathFromQString(FromCp932(cp932Path));
}

std::string Cp932FromNativePath(std::string_view nativePath)
{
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
