#include "import/ThreadImport.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "base/Error.h"
#include "base/NativeFile.h"
#include "import/Charset.h"
#include "import/DatThread.h"
#include "import/HtmlThread.h"

namespace tavorin::import {
namespace {

constexpr std::size_t kMaxPostWarnings = 20;

[[noreturn]] void Refuse(std::string_view displayName, const std::string& reason)
{
    throw base::Error("スレッドファイルを読み込めません: " + std::string(displayName) + " (" +
                      reason + ")");
}

std::string TooLarge()
{
    return "ファイルが大きすぎます。" + std::to_string(kThreadFileMaxBytes >> 20) + " MB までです";
}

// NUL never occurs in a text, and control characters other than the layout
// ones (tab, line ends, form feed, the old end-of-file mark, escape) are rare.
bool LooksBinary(std::string_view bytes)
{
    std::size_t controls = 0;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' &&
            c != 0x1A && c != 0x1B) {
            ++controls;
        }
    }
    return controls * 100 > bytes.size();
}

bool IsAllBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

void WarnInvalid(ImportResult& result, std::string_view displayName, const InvalidBytes& invalid,
                 bool replaced)
{
    if (invalid.count == 0) return;
    std::string message =
        std::string(displayName) + ": " + std::to_string(invalid.firstLine) + " 行目";
    if (invalid.count > 1) message += "ほか計 " + std::to_string(invalid.count) + " か所";
    message += "に " + result.encoding + " として読めないバイトがあります";
    if (replaced) message += "（「?」にしました）";
    result.warnings.push_back(std::move(message));
}

// The capture rule in one pass: a line ends at CR LF, a lone CR or a lone
// LF, a break at the very end adds no line, and every line is written with
// CR LF; the same as splitting into a string list and writing it.
void SetCaptureText(ImportResult& result, std::string_view text)
{
    std::string& out = result.text;
    out.resize(text.size() * 2 + 2);  // at worst every byte a line end
    char* put = out.data();
    std::size_t lines = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char c = *p++;
        if (c != '\r' && c != '\n') {
            *put++ = c;
            continue;
        }
        if (c == '\r' && p < end && *p == '\n') ++p;
        *put++ = '\r';
        *put++ = '\n';
        ++lines;
    }
    if (!text.empty() && text.back() != '\r' && text.back() != '\n') {
        *put++ = '\r';
        *put++ = '\n';
        ++lines;
    }
    out.resize(static_cast<std::size_t>(put - out.data()));
    result.lineCount = lines;
}

struct FileCloser {
    int fd;
    ~FileCloser() { base::native::Close(fd); }
};

}  // namespace

const char* ThreadFileFormatName(ThreadFileFormat format)
{
    switch (format) {
        case ThreadFileFormat::Text:
            return "テキスト";
        case ThreadFileFormat::PageDtDd:
            return "保存したスレッドのページ（dt/dd 形式）";
        case ThreadFileFormat::PagePostBlocks:
            return "保存したスレッドのページ（post 形式）";
        case ThreadFileFormat::Dat:
            return "dat ログ";
    }
    return "テキスト";
}

ImportResult ImportThreadBytes(std::string_view bytes, std::string_view displayName)
{
    if (bytes.size() > kThreadFileMaxBytes) Refuse(displayName, TooLarge());
    if (bytes.empty()) Refuse(displayName, "空のファイルです");

    ImportResult result;
    const DetectedEncoding detected = DetectEncoding(bytes);
    result.encoding = EncodingName(detected.encoding);
    bytes.remove_prefix(detected.bomLength);

    // From here on the text is CP932 or UTF-8, both of which keep ASCII as
    // it is, so that the markup can be told from the bytes.
    Converted fromUtf16;
    bool utf8 = detected.encoding == TextEncoding::Utf8;
    if (detected.encoding == TextEncoding::Utf16Le || detected.encoding == TextEncoding::Utf16Be) {
        fromUtf16 = DecodeToUtf8(bytes, detected.encoding);
        bytes = fromUtf16.text;
        utf8 = true;
    }
    if (LooksBinary(bytes)) Refuse(displayName, "テキストではありません（バイナリファイル）");
    if (IsAllBlank(bytes)) Refuse(displayName, "空のファイルです");
    // Text in no encoding at all: every tenth byte breaks Shift_JIS.
    auto refuseNoText = [&](const InvalidBytes& invalid) {
        if (invalid.count * 10 > bytes.size()) {
            Refuse(displayName, "テキストではありません（バイナリファイル）");
        }
    };
    WarnInvalid(result, displayName, fromUtf16.invalid, true);

    const bool page = LooksLikeHtml(bytes);
    const bool dat = !page && LooksLikeDat(bytes);
    if (!page && !dat) {
        result.format = ThreadFileFormat::Text;
        if (!utf8) {
            // Shift_JIS stays byte for byte what the file holds.
            const InvalidBytes invalid = CountInvalidCp932(bytes);
            refuseNoText(invalid);
            WarnInvalid(result, displayName, invalid, false);
            SetCaptureText(result, bytes);
        } else {
            const Converted checked = DecodeToUtf8(bytes, TextEncoding::Utf8);
            WarnInvalid(result, displayName, checked.invalid, true);
            SetCaptureText(result, Utf8ToCp932(checked.text));
        }
        return result;
    }

    const Converted unicode = DecodeToUtf8(bytes, utf8 ? TextEncoding::Utf8 : TextEncoding::Cp932);
    if (!utf8) refuseNoText(unicode.invalid);
    WarnInvalid(result, displayName, unicode.invalid, true);
    ImportedThread thread;
    if (page) {
        ThreadPage parsed = ParseThreadPage(unicode.text, displayName);
        result.format = parsed.markup == PageMarkup::PostBlocks ? ThreadFileFormat::PagePostBlocks
                                                                : ThreadFileFormat::PageDtDd;
        thread = std::move(parsed.thread);
    } else {
        result.format = ThreadFileFormat::Dat;
        thread = ParseDat(unicode.text, displayName);
    }
    // A message box of thousands of lines helps nobody: the first ones and a count.
    const std::size_t kept = std::min(thread.warnings.size(), kMaxPostWarnings);
    result.warnings.insert(result.warnings.end(), thread.warnings.begin(),
                           thread.warnings.begin() + static_cast<std::ptrdiff_t>(kept));
    if (thread.warnings.size() > kept) {
        result.warnings.push_back(std::string(displayName) + ": ほかにも " +
                                  std::to_string(thread.warnings.size() - kept) +
                                  " 件の書き込みを飛ばしました");
    }
    if (thread.posts.empty()) {
        std::string reason =
            page ? "ページにスレッドの書き込みがありません" : "dat ログに読める行がありません";
        if (!thread.warnings.empty()) {
            reason += "。" + thread.warnings.front();
            if (thread.warnings.size() > 1) {
                reason += " ほか " + std::to_string(thread.warnings.size() - 1) + " 件";
            }
        }
        Refuse(displayName, reason);
    }
    result.postCount = thread.posts.size();
    SetCaptureText(result, Utf8ToCp932(RenderThread(thread)));
    return result;
}

bool IsPlainShiftJisText(std::string_view head)
{
    const DetectedEncoding detected = DetectEncoding(head);
    if (detected.encoding != TextEncoding::Cp932 || detected.bomLength != 0) return false;
    return !LooksLikeHtml(head) && !LooksLikeDat(head);
}

ImportResult ImportThreadFile(const std::string& path, std::string_view displayName)
{
    // Non-blocking: opening a FIFO for reading would wait for a writer, and
    // the window with it.
    const int fd = base::native::OpenForReading(path, true);
    // Windows refuses to open a folder at all.
    if (fd < 0 && errno == EISDIR) Refuse(displayName, "フォルダーです");
    if (fd < 0) Refuse(displayName, std::generic_category().message(errno));
    FileCloser closer{fd};
    base::native::FileInfo info;
    if (!base::native::Stat(fd, info)) Refuse(displayName, std::generic_category().message(errno));
    if (info.isDirectory) Refuse(displayName, "フォルダーです");
    // A FIFO may never send and a device such as /dev/zero never ends: a
    // thread is kept in a regular file.
    if (!info.isRegular) Refuse(displayName, "通常のファイルではありません");
    base::native::EndNonBlocking(fd);
    if (info.size < 0 || static_cast<std::uint64_t>(info.size) > kThreadFileMaxBytes)
        Refuse(displayName, TooLarge());
    // Read one byte past the size: a file that grew meanwhile is read whole
    // (up to the limit).
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.size) + 1);
    std::size_t have = 0;
    while (true) {
        if (have == bytes.size()) {
            if (have > kThreadFileMaxBytes) Refuse(displayName, TooLarge());
            bytes.resize(std::min(bytes.size() * 2, kThreadFileMaxBytes + 1));
        }
        const std::int64_t n = base::native::Read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) Refuse(displayName, std::generic_category().message(errno));
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return ImportThreadBytes(bytes, displayName);
}

}  // namespace tavorin::import
