#include "import/ImportedThread.h"

namespace tavorin::import {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

}  // namespace

std::string CollapseBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool pending = false;
    for (char c : text) {
        if (IsBlank(c)) {
            pending = !out.empty();
            continue;
        }
        if (pending) out.push_back(' ');
        pending = false;
        out.push_back(c);
    }
    return out;
}

void TrimEmptyLines(std::vector<std::string>& lines)
{
    std::size_t end = lines.size();
    while (end > 0 && lines[end - 1].empty()) --end;
    lines.resize(end);
    std::size_t begin = 0;
    while (begin < lines.size() && lines[begin].empty()) ++begin;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(begin));
}

std::string RenderThread(const ImportedThread& thread)
{
    std::string out;
    if (!thread.title.empty()) {
        out += thread.title;
        out += "\n\n";
    }
    for (const ImportedPost& post : thread.posts) {
        out += std::to_string(post.number);
        out += " 名前：";
        out += post.name;
        if (!post.mail.empty()) {
            out += " [";
            out += post.mail;
            out += ']';
        }
        out += " 投稿日：";
        out += post.dateAndId;
        if (post.dateAndId.find("ID:") == std::string::npos) {
            out += post.dateAndId.empty() ? "ID:???" : " ID:???";
        }
        out += '\n';
        for (const std::string& line : post.body) {
            out += line;
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

}  // namespace tavorin::import
