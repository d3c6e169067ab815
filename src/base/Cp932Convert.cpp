#include "base/Cp932Convert.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/Cp932.h"
#include "base/Error.h"

namespace tavorin::base {
namespace {

iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

// iconv descriptors are not thread-safe, and opening one costs far more than
// converting a grid cell, so each thread keeps its own for its lifetime.
class Descriptor {
public:
    Descriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Descriptor()
    {
        if (cd_ != Invalid()) iconv_close(cd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    // In its initial state.
    iconv_t Get()
    {
        if (cd_ == Invalid()) throw Error(std::string("文字コードの変換を用意できません: CP932"));
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

enum class Way { Utf16FromCp932, Utf8FromCp932, Cp932FromUtf16, Cp932FromUtf8 };

iconv_t ThreadDescriptor(Way way)
{
    switch (way) {
        case Way::Utf16FromCp932: {
            thread_local Descriptor cd(kUtf16, "CP932");
            return cd.Get();
        }
        case Way::Utf8FromCp932: {
            thread_local Descriptor cd("UTF-8", "CP932");
            return cd.Get();
        }
        case Way::Cp932FromUtf16: {
            thread_local Descriptor cd("CP932", kUtf16);
            return cd.Get();
        }
        case Way::Cp932FromUtf8:
        default: {
            thread_local Descriptor cd("CP932", "UTF-8");
            return cd.Get();
        }
    }
}

// Converts the bytes of in and appends them to out (a string of bytes or of
// UTF-16 units), most units being room enough as a rule. At a sequence that
// cannot be converted, bad(at, left) gives how many bytes to pass over and
// the units put in their place.
template <typename Text, typename Bad>
void Convert(Way way, std::string_view in, Text& out, std::size_t most, Bad bad)
{
    using Unit = typename Text::value_type;
    iconv_t cd = ThreadDescriptor(way);
    std::size_t used = out.size();
    out.resize(used + most + 8);
    char* from = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char* const start = reinterpret_cast<char*>(out.data() + used);
        char* put = start;
        std::size_t room = (out.size() - used) * sizeof(Unit);
        const std::size_t rc = iconv(cd, &from, &left, &put, &room);
        used += static_cast<std::size_t>(put - start) / sizeof(Unit);
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        const auto [skip, instead] = bad(from, left);
        if (out.size() - used < instead.size()) out.resize(out.size() * 2 + 16);
        std::copy(instead.begin(), instead.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
        used += instead.size();
        from += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
}

bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// What a CP932 character that cannot be converted spans, as the lead-byte
// rule of the rest of the program counts it.
std::size_t Cp932CharacterAt(const char* at, std::size_t left)
{
    const auto lead = static_cast<unsigned char>(at[0]);
    return IsLeadByte(lead) && left >= 2 && IsTrailByte(static_cast<unsigned char>(at[1])) ? 2 : 1;
}

std::string_view BytesOf(std::u16string_view text)
{
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

}  // namespace

void AppendUtf16FromCp932(std::string_view cp932, std::u16string& out)
{
    if (IsAscii(cp932)) {
        out.append(cp932.begin(), cp932.end());
        return;
    }
    Convert(Way::Utf16FromCp932, cp932, out, cp932.size(), [](const char* at, std::size_t left) {
        return std::pair<std::size_t, std::u16string_view>(Cp932CharacterAt(at, left), u"\uFFFD");
    });
}

void AppendUtf8FromCp932(std::string_view cp932, std::string& out)
{
    if (IsAscii(cp932)) {
        out.append(cp932);
        return;
    }
    // Three UTF-8 bytes at most for each CP932 byte (a half-width kana, or a
    // replacement).
    Convert(Way::Utf8FromCp932, cp932, out, 3 * cp932.size(), [](const char* at, std::size_t left) {
        return std::pair<std::size_t, std::string_view>(Cp932CharacterAt(at, left), "\xEF\xBF\xBD");
    });
}

std::string Utf8FromCp932(std::string_view cp932)
{
    std::string out;
    AppendUtf8FromCp932(cp932, out);
    return out;
}

std::string Cp932FromUtf16(std::u16string_view utf16)
{
    std::string out;
    if (std::all_of(utf16.begin(), utf16.end(), [](char16_t c) { return c < 0x80; })) {
        out.assign(utf16.begin(), utf16.end());
        return out;
    }
    // One UTF-16 unit becomes at most two bytes.
    Convert(Way::Cp932FromUtf16, BytesOf(utf16), out, 2 * utf16.size(),
            [](const char* at, std::size_t left) {
                char16_t units[2] = {};
                std::memcpy(units, at, std::min(left, sizeof(units)));
                // A surrogate pair is one character.
                const bool pair = left >= 2 * sizeof(char16_t) && units[0] >= 0xD800 &&
                                  units[0] <= 0xDBFF && units[1] >= 0xDC00 && units[1] <= 0xDFFF;
                return std::pair<std::size_t, std::string_view>((pair ? 2 : 1) * sizeof(char16_t),
                                                                "?");
            });
    return out;
}

std::string Cp932FromUtf8(std::string_view utf8)
{
    if (IsAscii(utf8)) return std::string(utf8);
    std::string out;
    Convert(Way::Cp932FromUtf8, utf8, out, utf8.size(), [](const char* at, std::size_t left) {
        const std::size_t length = Utf8SequenceAt(reinterpret_cast<const unsigned char*>(at), left);
        return std::pair<std::size_t, std::string_view>(std::max<std::size_t>(1, length), "?");
    });
    return out;
}

}  // namespace tavorin::base
