/*
 * Converts one thread file to its capture text and tells by the exit code whether that text holds
 * a post. The arguments and the output are checked first, then the file is imported, its text cut
 * into lines, the posts counted, and the lines joined again in the wanted encoding and written in
 * one block. Import warnings and an unreadable setting are only reported on err; a failed import
 * or write ends with kBatchFailed.
 */
#include "cli/ThreadText.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <ostream>

#include "base/AppDirRule.h"
#include "base/Cp932Convert.h"
#include "base/StringList.h"
#include "cli/BatchOutput.h"
#include "cli/BatchScan.h"
#include "import/ThreadImport.h"
#include "settings/Settings.h"
#include "text/PostHeader.h"

namespace tavorin::cli {

const char* ThreadTextUsage()
{
    return "  tavorin [" TAVORIN_HOME_OPTION
           " DIR] text [--utf8] FILE\n"
           "      Writes to standard output the text that スレッドファイルを開く… takes\n"
           "      as its capture for FILE (a saved thread in any of the forms above):\n"
           "      Shift_JIS with CR LF, or UTF-8 with LF when --utf8 is given.\n"
           "      Exit status: 0 the text holds a post, 1 it holds none, 2 the file\n"
           "      could not be read.\n"
           "      ファイルを取り込んだときのテキストを標準出力に書きます。\n"
           "      終了コード: 0 レスあり、1 なし、2 読めないファイル。\n";
}

int RunThreadText(const std::string& appDir, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err)
{
    bool utf8 = false;
    bool optionsDone = false;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--utf8") {
            utf8 = true;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            // Unlike the history command, one dash is enough to be refused: -x fails here, a lone
            // - is taken as a file name, and a name such as -x needs -- before it.
            err << "tavorin text: 不明なオプションです: " << arg << "\n" << ThreadTextUsage();
            return kBatchFailed;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 1) {
        err << (files.empty() ? "tavorin text: ファイルが指定されていません\n"
                              : "tavorin text: ファイルは一つだけ指定してください\n")
            << ThreadTextUsage();
        return kBatchFailed;
    }
    // Looked up before the import, so a closed output is reported without reading the file.
    const int fd = OutputFd(out);
    if (fd == kClosedOutput) {
        err << "tavorin text: " << BlockWriter::FailureOf(EBADF) << "\n";
        return kBatchFailed;
    }
    const std::string& file = files.front();
    import::ImportResult imported;
    try {
        // Must come before the import, which could otherwise wait forever on a FIFO or read a
        // device without end.
        RefuseIfNotRegularFile(file);
        imported = import::ImportThreadFile(file, file);
    } catch (const std::exception& e) {
        err << "tavorin text: " << e.what() << "\n";
        return kBatchFailed;
    }
    for (const std::string& warning : imported.warnings) err << "tavorin text: " << warning << "\n";

    // As the window writes its capture: up to a NUL, by the string-list rule.
    const base::StringList lines =
        base::SplitStringList(std::string_view(imported.text).substr(0, imported.text.find('\0')));
    // The importer's count stands for every format but plain text, whose posts are counted below
    // by the header rule.
    std::size_t posts = imported.postCount;
    if (imported.format == import::ThreadFileFormat::Text) {
        // This default stays in force when reading the settings throws, so the text is still
        // written and counted.
        std::string rule = settings::Settings::kDefaultResName;
        try {
            rule = settings::Settings(appDir, settings::Settings::ReadOnly{}).postHeaderRule;
        } catch (const std::exception& e) {
            err << "tavorin text: " << e.what() << "\n"
                << "tavorin text: 設定を読み込めないため、既定のレス判定で数えます。\n";
        }
        const text::WordRule header(rule);
        posts = static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(),
            [&](const std::string& line) { return header.PostNumberOf(-1, line) >= 0; }));
    }
    std::string text;
    if (utf8) {
        // Each line gets its LF, the last one included.
        for (const std::string& line : lines) {
            base::AppendUtf8FromCp932(line, text);
            text.push_back('\n');
        }
    } else {
        text = base::JoinCrLf(lines);
    }
    auto spares = std::make_shared<SpareBuffers>(0);
    std::string failure;
    {
        BlockWriter writer(out, spares, fd);
        writer.Write(std::move(text));
        writer.Drain();
        // Asked for only after Drain, so that the block handed over above has been dealt with and
        // its error can show.
        failure = writer.Failure();
    }
    if (!failure.empty()) {
        err << "tavorin text: " << failure << "\n";
        return kBatchFailed;
    }
    // Reached only after a good write: a plain text with three header lines gives 0, a page with a
    // postCount of 0 gives 1.
    return posts > 0 ? kBatchHit : kBatchNoHit;
}

}  // namespace tavorin::cli
