/*
 * Recognises and reads a log that holds one post per line, its fields parted by a two-character
 * separator. Lines are cut into views of the caller's text, and strings are made only once a field
 * has gone through the HTML reader. A small log is parsed in one pass. A large one is cut after
 * line feeds, parsed by several threads that each fill a result of their own, and joined again in
 * the order of the log. Post numbers come from line positions, so each stretch must know the
 * number of its first line.
 */
#include "import/DatThread.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <iterator>
#include <thread>

#include "import/HtmlThread.h"

namespace tavorin::import {
namespace {

constexpr std::string_view kSeparator = "<>";
constexpr std::string_view kBreak = "<br>";

std::vector<std::string_view> SplitFields(std::string_view line)
{
    // N separators give N + 1 fields: "a<><>b" gives "a", "" and "b", and an empty line one empty
    // field.
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t at = line.find(kSeparator);
        fields.push_back(line.substr(0, at));
        if (at == std::string_view::npos) break;
        line.remove_prefix(at + kSeparator.size());
    }
    return fields;
}

// Calls f with each line, without its LF and a CR before it, and its number.
template <typename F>
void ForEachLine(std::string_view text, F f)
{
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!f(line, ++number)) return;
        // A line feed at the very end begins no further line, and a last line without one is still
        // passed on.
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
}

// The board writes one blank after "<>" and on both sides of "<br>".
std::string_view DropBoardBlanks(std::string_view piece)
{
    if (piece.starts_with(' ')) piece.remove_prefix(1);
    if (piece.ends_with(' ')) piece.remove_suffix(1);
    return piece;
}

}  // namespace

bool LooksLikeDat(std::string_view utf8)
{
    int seen = 0;
    int posts = 0;
    ForEachLine(utf8, [&](std::string_view line, std::size_t) {
        if (line.empty()) return true;
        ++seen;
        if (SplitFields(line).size() >= 4) ++posts;
        return seen < 5;
    });
    // A strict majority: 3 of 5 lines pass, 2 of 4 do not, and a text without lines fails.
    return posts > 0 && posts * 2 > seen;
}

namespace {

// The lines of one stretch of the log; firstLine is the number of its first.
ImportedThread ParseLines(std::string_view utf8, std::size_t firstLine,
                          std::string_view displayName)
{
    ImportedThread thread;
    // One reader serves the whole call, so its parser is set up once and no two threads share it.
    HtmlTextReader html;
    auto text = [&](std::string_view field) { return CollapseBlanks(html.Text(field)); };
    ForEachLine(utf8, [&](std::string_view line, std::size_t index) {
        const std::size_t number = firstLine + index - 1;
        const std::vector<std::string_view> fields = SplitFields(line);
        if (fields.size() < 4) {
            // The post keeps its number: the next line is still the next post.
            thread.warnings.push_back(std::string(displayName) + ": " + std::to_string(number) +
                                      " 行目は欄が足りないので飛ばしました（" +
                                      std::to_string(fields.size()) + " 個、4 個以上が必要）");
            return true;
        }
        if (number > static_cast<std::size_t>(INT_MAX)) return false;
        ImportedPost post;
        post.number = static_cast<int>(number);
        post.name = text(fields[0]);
        post.mail = text(fields[1]);
        post.dateAndId = text(fields[2]);
        std::string_view body = fields[3];
        while (true) {
            const std::size_t at = body.find(kBreak);
            // The body is split before the reader sees it, since the reader would turn a "<br>"
            // into a blank. Further blanks stay, so indentation survives.
            post.body.push_back(html.Text(DropBoardBlanks(body.substr(0, at))));
            if (at == std::string_view::npos) break;
            body.remove_prefix(at + kBreak.size());
        }
        TrimEmptyLines(post.body);
        if (number == 1 && fields.size() >= 5) thread.title = text(fields[4]);
        thread.posts.push_back(std::move(post));
        return true;
    });
    return thread;
}

// A big log is read in stretches of whole lines on several threads: the
// lines are independent, and the parser's start-up per piece of markup is
// what costs.
constexpr std::size_t kStretchBytes = 512 << 10;
constexpr unsigned kMaxThreads = 4;

}  // namespace

ImportedThread ParseDat(std::string_view utf8, std::string_view displayName)
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    // For example, 1 MiB gives 1048576 / 524288 + 1 = 3 threads if the hardware has as many; below
    // 512 KiB it is one.
    const std::size_t threads =
        std::min<std::size_t>({kMaxThreads, hardware, utf8.size() / kStretchBytes + 1});
    if (threads <= 1) return ParseLines(utf8, 1, displayName);

    struct Stretch {
        std::string_view text;
        std::size_t firstLine;
        ImportedThread result;
        std::exception_ptr error;
    };
    std::vector<Stretch> stretches;
    std::size_t begin = 0;
    std::size_t line = 1;
    for (std::size_t i = 0; i < threads && begin < utf8.size(); ++i) {
        std::size_t end = utf8.size();
        if (i + 1 < threads) {
            // Aims at an equal share of what is left, then moves on to the next line feed. With
            // 1,500,000 bytes and 3 threads the first cut is sought from 500,000.
            const std::size_t lf = utf8.find('\n', begin + (utf8.size() - begin) / (threads - i));
            end = lf == std::string_view::npos ? utf8.size() : lf + 1;
        }
        const std::string_view text = utf8.substr(begin, end - begin);
        stretches.push_back({text, line, {}, nullptr});
        line += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        begin = end;
    }
    {
        // The workers hold references into stretches, which must not grow from here on. The end of
        // this block joins them, also when the parse below throws, so the results are complete
        // before they are read.
        std::vector<std::jthread> workers;
        for (std::size_t i = 1; i < stretches.size(); ++i) {
            workers.emplace_back([&s = stretches[i], displayName] {
                try {
                    s.result = ParseLines(s.text, s.firstLine, displayName);
                } catch (...) {
                    // An exception leaving a thread's function would end the program, so it is
                    // kept for the calling thread.
                    s.error = std::current_exception();
                }
            });
        }
        stretches[0].result = ParseLines(stretches[0].text, 1, displayName);
    }
    ImportedThread thread = std::move(stretches[0].result);
    for (std::size_t i = 1; i < stretches.size(); ++i) {
        if (stretches[i].error) std::rethrow_exception(stretches[i].error);
        ImportedThread& part = stretches[i].result;
        std::move(part.posts.begin(), part.posts.end(), std::back_inserter(thread.posts));
        std::move(part.warnings.begin(), part.warnings.end(), std::back_inserter(thread.warnings));
    }
    return thread;
}

}  // namespace tavorin::import
