#include "import/DatThread.h"

#include <climits>

#include "import/HtmlThread.h"

namespace tavorin {
namespace {

constexpr std::string_view kSeparator = "<>";
constexpr std::string_view kBreak = "<br>";

std::vector<std::string_view> SplitFields(std::string_view line)
{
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
    return posts > 0 && posts * 2 > seen;
}

ImportedThread ParseDat(std::string_view utf8, std::string_view displayName)
{
    ImportedThread thread;
    HtmlTextReader html;
    auto text = [&](std::string_view field) { return CollapseBlanks(html.Text(field)); };
    ForEachLine(utf8, [&](std::string_view line, std::size_t number) {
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

}  // namespace tavorin
