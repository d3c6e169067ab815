#include "import/HtmlThread.h"

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include <charconv>
#include <climits>
#include <cstring>

#include "base/Error.h"

namespace tavorin {
namespace {

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                              HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT;
// Nesting deeper than this is no thread page; the walk stops there rather
// than run out of stack on hostile markup.
constexpr int kMaxDepth = 512;

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

std::string_view Name(const xmlNode* node)
{
    return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

bool IsElement(const xmlNode* node, std::string_view name = {})
{
    if (node->type != XML_ELEMENT_NODE) return false;
    return name.empty() || Name(node) == name;
}

bool IsText(const xmlNode* node)
{
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

std::string_view Content(const xmlNode* node)
{
    return node->content ? reinterpret_cast<const char*>(node->content) : "";
}

// The value of an attribute without a copy: the parser keeps a plain value
// as the one text child of the attribute. Entities in a value would make it
// several children; the copying path takes care of those.
std::string Attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

bool HasClass(const xmlNode* node, std::string_view token)
{
    if (!IsElement(node)) return false;
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        if (!a->name || std::strcmp(reinterpret_cast<const char*>(a->name), "class") != 0) continue;
        std::string copy;
        std::string_view classes;
        if (a->children && !a->children->next && a->children->type == XML_TEXT_NODE) {
            classes = Content(a->children);
        } else {
            copy = Attribute(node, "class");
            classes = copy;
        }
        std::size_t pos = 0;
        while (pos < classes.size()) {
            const std::size_t end = classes.find_first_of(" \t\r\n\f", pos);
            const std::size_t stop = end == std::string::npos ? classes.size() : end;
            if (classes.substr(pos, stop - pos) == token) return true;
            pos = stop + 1;
        }
        return false;
    }
    return false;
}

bool IsSkipped(const xmlNode* node)
{
    return IsElement(node, "script") || IsElement(node, "style") || IsElement(node, "noscript");
}

// Block elements end the line before them and begin a new one after them.
bool IsBlock(const xmlNode* node)
{
    static constexpr std::string_view kBlocks[] = {
        "div",   "p",  "blockquote", "li", "ul", "ol", "dl", "dt", "dd", "tr",
        "table", "hr", "h1",         "h2", "h3", "h4", "h5", "h6", "pre"};
    if (!IsElement(node)) return false;
    for (std::string_view b : kBlocks) {
        if (Name(node) == b) return true;
    }
    return false;
}

void AppendText(const xmlNode* node, std::string& out, int depth = 0)
{
    if (depth > kMaxDepth) return;
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (IsText(c)) {
            out += Content(c);
        } else if (IsElement(c, "br")) {
            out += ' ';
        } else if (IsElement(c) && !IsSkipped(c)) {
            AppendText(c, out, depth + 1);
        }
    }
}

std::string NodeText(const xmlNode* node)
{
    std::string out;
    if (IsText(node)) {
        out = Content(node);
    } else {
        AppendText(node, out);
    }
    return out;
}

// The mail of a "mailto:" link at or under node, percent-escapes undone.
bool FindMail(const xmlNode* node, std::string& mail, int depth = 0)
{
    if (depth > kMaxDepth || !IsElement(node)) return false;
    if (IsElement(node, "a")) {
        const std::string href = Attribute(node, "href");
        if (href.size() >= 7 && strncasecmp(href.c_str(), "mailto:", 7) == 0) {
            char* raw = xmlURIUnescapeString(href.c_str() + 7, 0, nullptr);
            mail = CollapseBlanks(raw ? raw : href.c_str() + 7);
            xmlFree(raw);
            return true;
        }
    }
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (FindMail(c, mail, depth + 1)) return true;
    }
    return false;
}

// The body as lines: <br> and block elements break lines; blanks collapse
// and vanish at the ends of a line, as a browser shows them.
class BodyLines {
public:
    void Walk(const xmlNode* node, int depth = 0)
    {
        if (depth > kMaxDepth) return;
        for (const xmlNode* c = node->children; c; c = c->next) {
            if (IsText(c)) {
                lines_.back() += Content(c);
            } else if (IsElement(c, "br")) {
                lines_.emplace_back();
            } else if (IsElement(c) && !IsSkipped(c)) {
                const bool block = IsBlock(c);
                if (block) Break();
                Walk(c, depth + 1);
                if (block) Break();
            }
        }
    }

    std::vector<std::string> Take()
    {
        for (std::string& line : lines_) line = CollapseBlanks(line);
        TrimEmptyLines(lines_);
        return std::move(lines_);
    }

private:
    // A block starts on a line of its own, without adding an empty one.
    void Break()
    {
        if (!CollapseBlanks(lines_.back()).empty()) lines_.emplace_back();
    }

    std::vector<std::string> lines_{1};
};

std::vector<std::string> BodyOf(const xmlNode* node)
{
    BodyLines lines;
    if (node) lines.Walk(node);
    return lines.Take();
}

// The leading digits of text (after blanks) as a post number.
bool LeadingNumber(std::string_view text, int& number, std::size_t& end)
{
    std::size_t i = text.find_first_not_of(" \t\r\n\f");
    if (i == std::string_view::npos) return false;
    const char* first = text.data() + i;
    const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), number);
    if (ec != std::errc() || number < 0) return false;
    end = static_cast<std::size_t>(ptr - text.data());
    return true;
}

bool StartsWithColon(std::string_view& text)
{
    const std::size_t i = text.find_first_not_of(" \t\r\n\f");
    if (i == std::string_view::npos) return false;
    text.remove_prefix(i);
    if (text.starts_with("：")) {
        text.remove_prefix(std::strlen("："));
        return true;
    }
    if (text.starts_with(":")) {
        text.remove_prefix(1);
        return true;
    }
    return false;
}

class PageReader {
public:
    explicit PageReader(std::string_view displayName) : name_(displayName) {}

    void Walk(const xmlNode* node, int depth = 0)
    {
        if (depth > kMaxDepth) return;
        for (const xmlNode* c = node->children; c; c = c->next) {
            if (!IsElement(c)) continue;
            if (page_.thread.title.empty() && IsElement(c, "title")) {
                page_.thread.title = CollapseBlanks(NodeText(c));
            } else if (HasClass(c, "post") && ReadPostBlock(c)) {
                continue;
            } else if (IsElement(c, "dt")) {
                ReadDt(c);
            } else {
                Walk(c, depth + 1);
            }
        }
    }

    ThreadPage Take() { return std::move(page_); }

private:
    void Skip(const xmlNode* node, const char* why)
    {
        page_.thread.warnings.push_back(std::string(name_) + ": " +
                                        std::to_string(xmlGetLineNo(node)) +
                                        " 行目の書き込みを読めないので飛ばしました（" + why + "）");
    }

    void Add(ImportedPost post, PageMarkup markup)
    {
        if (page_.markup == PageMarkup::None) page_.markup = markup;
        page_.thread.posts.push_back(std::move(post));
    }

    // The parts of a post block, each the first element of its class.
    struct Parts {
        const xmlNode* number = nullptr;
        const xmlNode* name = nullptr;
        const xmlNode* date = nullptr;
        const xmlNode* uid = nullptr;
        const xmlNode* message = nullptr;
    };

    static void FindParts(const xmlNode* node, Parts& parts, int depth = 0)
    {
        if (depth > kMaxDepth) return;
        for (const xmlNode* c = node->children; c; c = c->next) {
            if (!IsElement(c)) continue;
            const xmlNode** slot = nullptr;
            if (!parts.number && HasClass(c, "number"))
                slot = &parts.number;
            else if (!parts.name && HasClass(c, "name"))
                slot = &parts.name;
            else if (!parts.date && HasClass(c, "date"))
                slot = &parts.date;
            else if (!parts.uid && HasClass(c, "uid"))
                slot = &parts.uid;
            else if (!parts.message && HasClass(c, "message"))
                slot = &parts.message;
            if (slot) {
                *slot = c;
            } else {
                FindParts(c, parts, depth + 1);
            }
        }
    }

    // False when node is no post block: one without a message part.
    bool ReadPostBlock(const xmlNode* block)
    {
        Parts parts;
        FindParts(block, parts);
        if (!parts.message) return false;
        ImportedPost post;
        std::size_t end = 0;
        if (!(parts.number && LeadingNumber(NodeText(parts.number), post.number, end)) &&
            !LeadingNumber(Attribute(block, "id"), post.number, end)) {
            Skip(block, "番号がありません");
            return true;
        }
        if (parts.name) {
            post.name = CollapseBlanks(NodeText(parts.name));
            FindMail(parts.name, post.mail);
        }
        std::string dateAndId;
        if (parts.date) dateAndId = NodeText(parts.date);
        if (parts.uid) {
            std::string id = CollapseBlanks(NodeText(parts.uid));
            if (!id.empty() && !id.starts_with("ID:")) id.insert(0, "ID:");
            dateAndId += ' ';
            dateAndId += id;
        }
        post.dateAndId = CollapseBlanks(dateAndId);
        post.body = BodyOf(parts.message);
        Add(std::move(post), PageMarkup::PostBlocks);
        return true;
    }

    // "<dt>N ：<a href="mailto:M"><b>NAME</b></a>：DATE ID:X<dd> BODY": the
    // number is the text before the first element, the name runs from there
    // to the text that begins with the colon, the date and ID follow it.
    void ReadDt(const xmlNode* dt)
    {
        ImportedPost post;
        std::string lead;
        const xmlNode* c = dt->children;
        for (; c && !IsElement(c); c = c->next) {
            if (IsText(c)) lead += Content(c);
        }
        std::size_t end = 0;
        if (!LeadingNumber(lead, post.number, end)) {
            Skip(dt, "番号がありません");
            return;
        }
        std::string name;
        std::string rest;
        if (!c) {
            // No markup around the name: "N ：NAME：DATE ID:X".
            std::string_view tail = std::string_view(lead).substr(end);
            StartsWithColon(tail);
            const std::size_t colon = tail.find("：");
            name = tail.substr(0, colon);
            if (colon != std::string_view::npos) rest = tail.substr(colon + std::strlen("："));
        } else {
            bool inDate = false;
            for (; c; c = c->next) {
                if (!inDate && IsText(c)) {
                    std::string_view text = Content(c);
                    if (StartsWithColon(text)) {
                        inDate = true;
                        rest += text;
                        continue;
                    }
                }
                if (inDate) {
                    rest += NodeText(c);
                } else {
                    name += NodeText(c);
                    if (post.mail.empty()) FindMail(c, post.mail);
                }
            }
        }
        post.name = CollapseBlanks(name);
        post.dateAndId = CollapseBlanks(rest);

        const xmlNode* dd = dt->next;
        while (dd && !IsElement(dd)) dd = dd->next;
        post.body = BodyOf(dd && IsElement(dd, "dd") ? dd : nullptr);
        Add(std::move(post), PageMarkup::DtDd);
    }

    std::string_view name_;
    ThreadPage page_;
};

}  // namespace

bool LooksLikeHtml(std::string_view text)
{
    const std::size_t i = text.find_first_not_of(" \t\r\n\f");
    if (i == std::string_view::npos) return false;
    text.remove_prefix(i);
    static constexpr std::string_view kStarts[] = {"<!doctype html", "<html", "<head",
                                                   "<body",          "<meta", "<!--"};
    for (std::string_view s : kStarts) {
        if (text.size() >= s.size() && strncasecmp(text.data(), s.data(), s.size()) == 0) {
            return true;
        }
    }
    return false;
}

ThreadPage ParseThreadPage(std::string_view utf8, std::string_view displayName)
{
    if (utf8.size() > static_cast<std::size_t>(INT_MAX)) {
        throw Error(std::string(displayName) + ": ページが大きすぎて読めません");
    }
    Doc doc(htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                           kParseOptions));
    if (!doc) throw Error(std::string(displayName) + ": HTML として読めません");
    PageReader reader(displayName);
    reader.Walk(reinterpret_cast<const xmlNode*>(doc.get()));
    return reader.Take();
}

struct HtmlTextReader::Parser {
    htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
    ~Parser()
    {
        if (ctxt) htmlFreeParserCtxt(ctxt);
    }
};

HtmlTextReader::HtmlTextReader() : parser_(std::make_unique<Parser>())
{
    if (!parser_->ctxt) throw Error("HTML の読み取りを用意できません");
}

HtmlTextReader::~HtmlTextReader() = default;

std::string HtmlTextReader::Text(std::string_view utf8)
{
    // Plain text needs no parser, and most fields are plain.
    if (utf8.find_first_of("<&") == std::string_view::npos) return std::string(utf8);
    // The parser drops blanks at the edges of a document; keep them.
    const std::size_t begin = utf8.find_first_not_of(' ');
    const std::size_t end = utf8.find_last_not_of(' ') + 1;
    const std::string_view core = utf8.substr(begin, end - begin);
    std::string out(utf8.substr(0, begin));
    Doc doc(htmlCtxtReadMemory(parser_->ctxt, core.data(), static_cast<int>(core.size()), nullptr,
                               "UTF-8", kParseOptions));
    if (doc) AppendText(reinterpret_cast<const xmlNode*>(doc.get()), out);
    out += utf8.substr(end);
    return out;
}

}  // namespace tavorin
