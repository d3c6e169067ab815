/*
 * Pins the conversions between CP932 bytes, QString and UTF-8, including input that the target
 * cannot represent. Towards CP932 an unrepresentable character becomes one question mark; towards
 * Unicode invalid bytes become U+FFFD. Path helpers are checked with the same characters, and the
 * last test holds the functions in base against the Qt-based ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Cp932Codec.h"

namespace tavorin::platform {
namespace {

using namespace std::string_literals;

// A pair belongs here only if neither direction loses anything, since each row is converted both
// ways.
struct RoundTrip {
    std::string bytes;
    QString text;
};

TEST(Cp932Codec, ConvertsBothWaysAsWindowsDoes)
{
    // The s suffix takes the literal's full length and so keeps the NUL in "a\0b"s. The full-width
    // space row is split before b because a hex escape would swallow that letter as another digit.
    const RoundTrip cases[] = {
        {"abc 123,/\\~"s, QStringLiteral("abc 123,/\\~")},
        {"\x8d\xec\x95\x69\x96\xbc"s, QStringLiteral("作品名")},
        {"\xb1\xb2\xb3\xdf"s, QStringLiteral("ｱｲｳﾟ")},
        {"\x87\x40"s, QStringLiteral("①")},
        {"\x81\x60"s, QString(QChar(0xFF5E))},  // the full-width tilde, not U+301C
        {"a\x81\x40"
         "b"s,
         QStringLiteral("a　b")},
        {"a\0b"s, QString::fromUtf16(u"a\0b", 3)},
        {""s, QString()},
    };
    for (const RoundTrip& c : cases) {
        EXPECT_EQ(FromCp932(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(ToCp932(c.text), c.bytes) << c.text.toStdString();
    }
}

TEST(Cp932Codec, LongMixedTextSurvivesTheRoundTrip)
{
    std::string bytes;
    // Each round adds six bytes but four characters: two double-byte ones, an a and a half-width
    // ｱ. That makes 30000 bytes and 20000 characters in the end.
    for (int i = 0; i < 5000; ++i)
        bytes +=
            "\x8d\xec"
            "a\xb1\x87\x40"s;
    const QString text = FromCp932(bytes);
    EXPECT_EQ(text.size(), 5000 * 4);
    EXPECT_EQ(ToCp932(text), bytes);
}

TEST(Cp932Codec, CharactersCp932CannotHoldBecomeOneQuestionMarkEach)
{
    // Characters are counted, not UTF-16 units: two emoji are four units but give two question
    // marks. A lone surrogate costs one question mark and leaves its neighbour intact.
    const struct {
        QString text;
        std::string bytes;
    } cases[] = {
        {QStringLiteral("é"), "?"},
        {QStringLiteral("a😀b"), "a?b"},  // a surrogate pair is one character
        {QStringLiteral("作😀😀"), "\x8d\xec??"},
        {QString::fromUtf16(u"\xD800x", 2), "?x"},  // lone high surrogate
        {QString::fromUtf16(u"x\xDC00", 2), "x?"},  // lone low surrogate
        {QString::fromUtf16(u"x\xD800", 2), "x?"},  // cut off at the end
    };
    for (const auto& c : cases) EXPECT_EQ(ToCp932(c.text), c.bytes) << c.text.toStdString();
}

TEST(Cp932Codec, InvalidBytesBecomeReplacementCharacters)
{
    const QChar bad(0xFFFD);
    // A lead byte without a usable trail byte gives one U+FFFD and the next byte is decoded on its
    // own, so 81 20 78 keeps its space and x. The well-formed but unassigned pair 85 40 is
    // consumed whole and also gives just one.
    const struct {
        std::string bytes;
        QString text;
    } cases[] = {
        {"\x81"s, QString(bad)},                             // lone lead byte
        {"a\x81"s, QStringLiteral("a") + bad},               //   at the end
        {"\x81 x"s, QString(bad) + QStringLiteral(" x")},    // no trail byte
        {"\x85\x40x"s, QString(bad) + QStringLiteral("x")},  // unassigned pair: one
        {"\x80\xfd\xff"s, QString(bad) + bad + bad},         // not CP932 at all
        {"\x87\x40\x81"s, QStringLiteral("①") + bad},
    };
    for (const auto& c : cases) EXPECT_EQ(FromCp932(c.bytes), c.text) << c.bytes;
}

TEST(Cp932Codec, NeverReadsPastTheEndOfTheView)
{
    const std::string buffer = "x\x81\x40";
    // The view ends after 81, while the 40 that would complete a full-width space lies right
    // behind it in the same buffer.
    EXPECT_EQ(FromCp932(std::string_view(buffer.data(), 2)), QStringLiteral("x") + QChar(0xFFFD));
}

TEST(Cp932Codec, Utf8LiteralsAndPaths)
{
    EXPECT_EQ(Cp932FromUtf8("追加済"), ToCp932(QStringLiteral("追加済")));
    // Fixed bytes catch an error that both functions compared above might share.
    EXPECT_EQ(Cp932FromUtf8("作品名"), "\x8d\xec\x95\x69\x96\xbc"s);

    const std::string cp932 = "/tmp/\x8d\xec\x95\x69/download.txt"s;
    const std::string native = "/tmp/作品/download.txt";
    EXPECT_EQ(NativePathFromCp932(cp932), native);
    EXPECT_EQ(Cp932FromNativePath(native), cp932);
    EXPECT_EQ(QStringFromNativePath(native), QStringLiteral("/tmp/作品/download.txt"));
    EXPECT_EQ(NativePathFromQString(QStringLiteral("/tmp/作品/download.txt")), native);
}

// The command-line program converts without Qt: for any bytes, UTF-8 or not,
// it must give what the window gets through Qt's own UTF-8 decoding.
TEST(Cp932Codec, TheQtFreeConversionMatchesQtsDecoding)
{
    // The malformed rows cover stray bytes, sequences cut short by the end or by x, an encoded
    // surrogate, an overlong NUL and a value above U+10FFFF. The number of replacement characters
    // matters, because each one turns into a question mark in CP932.
    const std::string cases[] = {
        "plain"s,
        "作品名"s,
        "€ü😀〜ｱ"s,
        "a\xff\xc3"
        "b"s,
        "\xe4\xbd"s,
        "\xe4\xbdx"s,
        "\xf0\x9f\x98x"s,
        "\xed\xa0\x80"s,
        "\xc0\x80"s,
        "\xf4\x90\x80\x80"s,
        "\x8d\xec\x95\x69"s,
    };
    for (const std::string& c : cases) {
        EXPECT_EQ(tavorin::base::Cp932FromUtf8(c),
                  ToCp932(QString::fromUtf8(c.data(), static_cast<qsizetype>(c.size()))))
            << c;
        EXPECT_EQ(tavorin::base::Utf8FromCp932(c), FromCp932(c).toStdString()) << c;
    }
}

}  // namespace
}  // namespace tavorin::platform
