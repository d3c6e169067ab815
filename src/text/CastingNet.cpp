#include "text/CastingNet.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/Error.h"
#include "text/TextFields.h"

namespace tavorin::text {

namespace {

// A range box as the decimal 32-bit integer it must be. Only digits are
// accepted: by the time "作成" converts, the corrections have left nothing
// but digits and commas, and a comma means the user typed 1,000.
int RangeNumber(const std::string& text, CastingNetBox box)
{
    std::int64_t value = 0;
    bool ok = !text.empty();
    for (const char c : text) {
        if (c < '0' || c > '9') {
            ok = false;
            break;
        }
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            ok = false;
            break;
        }
    }
    if (ok) return static_cast<int>(value);
    // Quote the text only when it is plain ASCII, so the message stays readable.
    const bool quotable = AllDigitsOrCommas(text) && text.size() <= 40;
    throw base::Error(
        std::string(CastingNetBoxLabel(box)) + (quotable ? "「" + text + "」" : std::string()) +
        "を数値にできません。0～2147483647の数字だけで入力して下さい（カンマは使えません）");
}

std::string ZeroPadded(std::int64_t n, std::size_t width)
{
    std::string digits = std::to_string(n);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

}  // namespace

const char* CastingNetBoxLabel(CastingNetBox box)
{
    switch (box) {
        case CastingNetBox::Title:
            return "ファイル名";
        case CastingNetBox::Prefix:
            return "前付文字";
        case CastingNetBox::First:
            return "話数（始め）";
        case CastingNetBox::Last:
            return "話数（終わり）";
        case CastingNetBox::Suffix:
            return "後付文字";
        case CastingNetBox::MinSize:
            return "サイズ下限";
        case CastingNetBox::MaxSize:
            return "サイズ上限";
        case CastingNetBox::Trip:
            return "トリップ";
    }
    return "";
}

void CorrectCastingNetNumbers(CastingNetBoxes& boxes)
{
    if (!AllDigitsOrCommas(boxes.first)) boxes.first.clear();
    if (!AllDigitsOrCommas(boxes.last)) boxes.last.clear();
    if (!AllDigitsOrCommas(boxes.minSize)) boxes.minSize = "0";
    if (!AllDigitsOrCommas(boxes.maxSize)) boxes.maxSize = "0";
}

std::optional<CastingNetBox> BoxWithComma(const CastingNetBoxes& boxes)
{
    // "," is never the second byte of a double-byte character, so a plain
    // byte search is exact here.
    const std::pair<const std::string*, CastingNetBox> checked[] = {
        {&boxes.title, CastingNetBox::Title},     {&boxes.prefix, CastingNetBox::Prefix},
        {&boxes.suffix, CastingNetBox::Suffix},   {&boxes.minSize, CastingNetBox::MinSize},
        {&boxes.maxSize, CastingNetBox::MaxSize}, {&boxes.trip, CastingNetBox::Trip},
    };
    for (const auto& [text, box] : checked)
        if (text->find(',') != std::string::npos) return box;
    return std::nullopt;
}

base::StringList BuildCastingNetLines(const CastingNetBoxes& boxes)
{
    // Fields 2 to 6; the flag text also supplies the empty hash field.
    const std::string tail = "," + boxes.trip + "," + boxes.minSize + "," + boxes.maxSize +
                             (boxes.deleteWhenDone ? ",,1" : ",,0");
    if (boxes.first.empty() || boxes.last.empty()) return {boxes.title + tail};

    const std::size_t width = boxes.last.size();
    const int a = RangeNumber(boxes.first, CastingNetBox::First);
    const int b = RangeNumber(boxes.last, CastingNetBox::Last);
    if (b < a) return {};

    // 64-bit arithmetic: a range ending at 2147483647 must neither overflow
    // the count nor loop for ever.
    const std::int64_t count = std::int64_t{b} - a + 1;
    if (count > kMaxCastingNetLines)
        throw base::Error("一度に作成できるのは" + std::to_string(kMaxCastingNetLines) +
                          "行までです（話数 " + std::to_string(a) + "～" + std::to_string(b) +
                          " では " + std::to_string(count) + " 行になります）");
    const std::size_t head = boxes.title.size() + 1 + boxes.prefix.size();
    const std::size_t lineBytes =
        head + std::max<std::size_t>(width, 10) + boxes.suffix.size() + tail.size();
    if (lineBytes > kMaxCastingNetBytes / static_cast<std::size_t>(count))
        throw base::Error(
            "作成する内容が大きすぎます（64MBまで）。話数の桁数か各欄の文字を減らして下さい");

    base::StringList lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (std::int64_t n = a; n <= b; ++n)
        lines.push_back(boxes.title + " " + boxes.prefix + ZeroPadded(n, width) + boxes.suffix +
                        tail);
    return lines;
}

}  // namespace tavorin::text
