#pragma once
#include <string>
#include <string_view>
#include <vector>

// A thread read from a saved page or a .dat log, as plain UTF-8 text, and the
// text a browser's copy of it gives.
namespace tavorin::import {

struct ImportedPost {
    int number = 0;
    std::string name;
    std::string mail;       // empty when the poster left it empty
    std::string dateAndId;  // "2005/01/01(土) 12:34:56 ID:abc"
    std::vector<std::string> body;
};

struct ImportedThread {
    std::string title;
    std::vector<ImportedPost> posts;
    std::vector<std::string> warnings;  // one message per skipped post, UTF-8
};

// The thread as copied text, UTF-8 with LF: the title and an empty line, then
// per post the header "N 名前：NAME [MAIL] 投稿日：DATE ID:XXX" (" [MAIL]"
// only with a mail), its body lines and an empty line. A date without an ID
// gets "ID:???", so that the default post header rule sees every post.
std::string RenderThread(const ImportedThread& thread);

// Runs of blanks (space, tab, CR, LF, FF) as one space, none at either end,
// as a browser shows text.
std::string CollapseBlanks(std::string_view text);

// Drops the empty lines at the start and the end of a body.
void TrimEmptyLines(std::vector<std::string>& lines);

}  // namespace tavorin::import
