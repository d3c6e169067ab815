/*
 * Runs a history search from the command line: the arguments are split into options and words, the
 * words are joined into one rule, and the rows found for it are written as comma-separated lines.
 * Text stays CP932 from the words to the finished line and turns into UTF-8 only at the write,
 * when asked for. Argument errors end the run before the memory is opened.
 */
#include "cli/HistoryCommand.h"

#include <fstream>
#include <ostream>

#include "base/AppDirRule.h"
#include "base/Cp932Convert.h"
#include "base/Utf8Path.h"
#include "memory/HashMemory.h"

namespace tavorin::cli {

namespace {

// A time of zero or below gives an empty field; the commas around it stay.
std::string When(std::int64_t wall)
{
    return wall > 0 ? memory::FormatWallClock(wall) : std::string();
}

}  // namespace

const char* HistoryCommandUsage()
{
    return "  tavorin [" TAVORIN_HOME_OPTION
           " DIR] history [--utf8] [--] WORDS...\n"
           "      Searches the hash history (Tavorin.db) for file names holding every\n"
           "      WORD and none of the words written -WORD, or for one hash, and\n"
           "      prints one line per hash and name: hash, name, size, trip, first\n"
           "      seen, last seen, appended or not. Shift_JIS with CR LF, or UTF-8\n"
           "      with LF when --utf8 is given; \"--\" ends the options.\n"
           "      Exit status: 0 something matched, 1 nothing, 2 an error.\n"
           "      ハッシュ履歴をファイル名の語またはハッシュで検索します。\n"
           "      終了コード: 0 あり、1 なし、2 エラー。\n";
}

int RunHistoryCommand(const std::string& appDir, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err)
{
    bool utf8 = false;
    bool optionsDone = false;
    std::vector<std::string> words;
    for (const std::string& arg : args) {
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--utf8") {
            utf8 = true;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            // Only two leading dashes make an unknown option: --foo stops here, while -foo, a lone
            // - and whatever follows -- become words.
            err << "tavorin history: 不明なオプションです: " << arg << "\n"
                << HistoryCommandUsage();
            return kHistoryFailed;
        } else {
            // A single dash word is an exclusion word, as in the keyword box.
            words.push_back(base::Cp932FromUtf8(arg));
        }
    }
    if (words.empty()) {
        err << "tavorin history: 検索する語が指定されていません\n" << HistoryCommandUsage();
        return kHistoryFailed;
    }
    std::string rule;
    // Argument boundaries are lost here: foo and -bar become "foo -bar", and one quoted argument
    // "a b" gives the same rule as a and b.
    for (const std::string& w : words) rule += (rule.empty() ? "" : " ") + w;

    memory::HashMemory::Options options;
    options.create = false;
    std::unique_ptr<memory::HashMemory> memory;
    try {
        // Tested ahead of Open so that having no history yet ends with 1, not with the 2 of a
        // failed open.
        if (!std::ifstream(base::PathFromUtf8(appDir + memory::HashMemory::kFileName))) {
            err << "tavorin history: ハッシュ履歴はまだありません: " << appDir
                << memory::HashMemory::kFileName << "\n";
            return kHistoryNone;
        }
        memory = memory::HashMemory::Open(appDir, options);
    } catch (const std::exception& e) {
        err << "tavorin history: " << e.what() << "\n";
        return kHistoryFailed;
    }

    const std::string appended = base::Cp932FromUtf8("追加済 ");
    const std::string notAppended = base::Cp932FromUtf8("未追加");
    bool any = false;
    try {
        memory::HistoryQuery query = memory->Search(rule);
        while (!query.Done()) {
            // Each batch is written before the next is asked for, so a long result is not gathered
            // here first.
            for (const memory::HistoryRow& row : query.Next(1000)) {
                any = true;
                const std::string line =
                    row.hash + "," + row.name + "," + row.size + "," + row.trip + "," +
                    When(row.firstSeen) + "," + When(row.lastSeen) + "," +
                    (row.appended > 0 ? appended + memory::FormatWallClock(row.appended)
                                      : notAppended);
                if (utf8) {
                    out << base::Utf8FromCp932(line) << '\n';
                } else {
                    out << line << "\r\n";
                }
            }
        }
    } catch (const std::exception& e) {
        // Rows already written go out before the message, and the exit code is 2 even if some had
        // matched.
        out.flush();
        err << "tavorin history: " << e.what() << "\n";
        return kHistoryFailed;
    }
    out.flush();
    return any ? kHistoryFound : kHistoryNone;
}

}  // namespace tavorin::cli
