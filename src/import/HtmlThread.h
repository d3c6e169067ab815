#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "import/ImportedThread.h"

// Thread pages saved from a browser, read with libxml2's HTML parser: the
// older markup (a <dt> with number, name, date and ID, then a <dd> with the
// body) and the newer one (a post block holding number, name, date, ID and
// message parts by their class names).
namespace tavorin::import {

enum class PageMarkup { None, DtDd, PostBlocks };

struct ThreadPage {
    ImportedThread thread;
    PageMarkup markup = PageMarkup::None;  // the markup of the posts found
};

// utf8 is the page converted to UTF-8; a charset the page declares is not
// applied again. Posts that cannot be read are skipped with a warning naming
// displayName and their line. Throws Error when no tree can be built at all.
ThreadPage ParseThreadPage(std::string_view utf8, std::string_view displayName);

// True when the text begins the way a saved page does (a doctype, <html>,
// <head>, <body>, <meta> or a comment, after blanks): a sniff of the first
// tag only, so that a text that merely holds markup stays a text.
bool LooksLikeHtml(std::string_view text);

// The text of a piece of HTML such as a .dat field: character references
// decoded, tags dropped (a link gives its text), <br> a space. Keeps one
// parser for many pieces.
class HtmlTextReader {
public:
    HtmlTextReader();
    ~HtmlTextReader();
    HtmlTextReader(const HtmlTextReader&) = delete;
    HtmlTextReader& operator=(const HtmlTextReader&) = delete;

    // utf8 in, UTF-8 out; blanks at either end are kept as they are.
    std::string Text(std::string_view utf8);

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

}  // namespace tavorin::import
