#include "import/HtmlThread.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <strings.h>

#include <array>
#include <charconv>
#include <climits>
#include <cstring>

#include "base/Error.h"

namespace tavorin::import {
namespace {

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                              HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT;
// Nesting deeper than this is no thread page; the tree walk stops there
// rather than run out of stack on hostile markup.
constexpr int kMaxDepth = 512;

std::string_view View(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names) {
        if (name == n) return true;
    }
    return false;
}

// Their content is no text of the page.
bool IsSkipped(std::string_view name) { return IsOneOf(name, {"script", "style", "noscript"}); }

// Block elements end the line before them and begin a new one after them.
bool IsBlock(std::string_view name)
{
    return IsOneOf(name, {"div", "p", "blockquote", "li", "ul", "ol", "dl", "dt", "dd", "tr",
                          "table", "hr", "h1", "h2", "h3", "h4", "h5", "h6", "pre"});
}

bool HasClassToken(std::string_view classes, std::string_view token)
{
    std::size_t pos = 0;
    while (pos < classes.size()) {
        const std::size_t end = classes.find_first_of(" \t\r\n\f", pos);
        const std::size_t stop = end == std::string_view::npos ? classes.size() : end;
        if (classes.substr(pos, stop - pos) == token) return true;
        pos = stop + 1;
    }
    return false;
}

// The value of the named attribute among a start tag's name/value pairs.
std::string_view AttributeOf(const xmlChar** atts, std::string_view name)
{
    for (; atts && atts[0]; atts += 2) {
        if (View(atts[0]) == name) return View(atts[1]);
    }
    return {};
}

// The mail of a "mailto:" link, percent-escapes undone; false for others.
bool MailOf(std::string_view href, std::string& mail)
{
    if (href.size() < 7 || strncasecmp(href.data(), "mailto:", 7) != 0) return false;
    const std::string rest(href.substr(7));
    char* raw = xmlURIUnescapeString(rest.c_str(), 0, nullptr);
    mail = CollapseBlanks(raw ? raw : rest.c_str());
    xmlFree(raw);
    return true;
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

// Drops blanks and one colon (full- or half-width) at the start of text.
bool DropColon(std::string_view& text)
{
    const std::size_t i = text.find_first_not_of(" \t\r\n\f");
    if (i == std::string_view::npos) return false;
    std::string_view rest = text.substr(i);
    for (std::string_view colon : {std::string_view("："), std::string_view(":")}) {
        if (rest.starts_with(colon)) {
            text = rest.substr(colon.size());
            return true;
        }
    }
    return false;
}

// What a part of class "uid" holds, as the ID of a header: only an ID the
// page shows ("ID:x"); a board without IDs puts other words there
// ("Thread", "0"), which are no ID of the post.
std::string IdOf(std::string_view uid)
{
    std::string id = CollapseBlanks(uid);
    if (!id.starts_with("ID:")) return {};
    return " " + id;
}

// A log mirror writes the mail between the name and the date, as the .dat
// does: "NAME：[MAIL]：DATE ID:X", "[]" for none. Takes it off the start of
// rest; a mail from a mailto: link stays first.
void TakeBracketedMail(std::string_view& rest, std::string& mail)
{
    const std::size_t begin = rest.find_first_not_of(" \t\r\n\f");
    if (begin == std::string_view::npos || rest[begin] != '[') return;
    std::string_view after = rest.substr(begin);
    const std::size_t close = after.find(']');
    if (close == std::string_view::npos) return;
    std::string_view tail = after.substr(close + 1);
    if (!DropColon(tail)) return;
    if (mail.empty()) mail = CollapseBlanks(after.substr(1, close - 1));
    rest = tail;
}

// The lines of a body: <br> and block elements break lines; blanks collapse
// and vanish at the ends of a line, as a browser shows them.
class BodyLines {
public:
    void Text(std::string_view text) { lines_.back() += text; }
    void LineBreak() { lines_.emplace_back(); }
    // A block starts on a line of its own, without adding an empty one.
    void Break()
    {
        if (lines_.back().find_first_not_of(" \t\r\n\f") != std::string::npos) {
            lines_.emplace_back();
        }
    }
    std::vector<std::string> Take()
    {
        for (std::string& line : lines_) line = CollapseBlanks(line);
        TrimEmptyLines(lines_);
        std::vector<std::string> out = std::move(lines_);
        lines_.assign(1, {});
        return out;
    }

private:
    std::vector<std::string> lines_{1};
};

// Reads the posts from the parser's events, in the order of the document:
// each element's start and end and the text between, as a walk over the
// page's tree meets them, without building the tree (a 5 MB page makes a
// million nodes). Depths count open elements.
class PageReader {
public:
    PageReader(htmlParserCtxtPtr ctxt, std::string_view displayName)
        : ctxt_(ctxt), name_(displayName)
    {
    }

    void Start(std::string_view name, const xmlChar** atts)
    {
        ++depth_;
        textStart_ = true;
        if (skipDepth_ >= 0) return;
        if (IsSkipped(name)) {
            skipDepth_ = depth_;
            return;
        }
        if (name == "title" && title_ == kNotYet) title_ = depth_;
        const std::string_view classes = AttributeOf(atts, "class");
        if (HasClassToken(classes, "post")) {
            // A block left open makes the parser nest the next one in it:
            // the next post begins all the same.
            if (postDepth_ >= 0) FinishPost();
            BeginPost(atts);
        } else if (postDepth_ >= 0 && part_ == Part::None) {
            BeginPart(classes);
        } else if (part_ == Part::Name && name == "a" && post_.mail.empty()) {
            MailOf(AttributeOf(atts, "href"), post_.mail);
        }
        if (name == "dt") {
            FinishDt();
            BeginDt();
        } else if (dtDepth_ >= 0 && depth_ == dtDepth_ + 1 && dtState_ == DtState::Lead) {
            // Some boards link the number: "<dt><a href=...>N</a> ：<b>NAME</b>".
            const bool noNumberYet = lead_.find_first_not_of(" \t\r\n\f") == std::string::npos;
            dtState_ = noNumberYet ? DtState::LeadElement : DtState::Name;
        }
        if (dtDepth_ >= 0 && depth_ == dtDepth_ + 1 &&
            (dtState_ == DtState::Name || dtState_ == DtState::Date)) {
            // A <dt> of parts by class: "<span class="name">…</span><span
            // class="date">…</span>", with no colon between them.
            const bool uid = HasClassToken(classes, "uid");
            if (uid || HasClassToken(classes, "date")) {
                if (dtState_ == DtState::Date) dtRest_ += ' ';
                dtState_ = DtState::Date;
                if (uid) dtUidDepth_ = depth_;
            }
        }
        if (dtDepth_ >= 0 && dtState_ == DtState::Name && name == "a" && dtPost_.mail.empty()) {
            MailOf(AttributeOf(atts, "href"), dtPost_.mail);
        }
        if (name == "dd" && dtPending_ && ddDepth_ < 0) ddDepth_ = depth_;
        if (InBody()) {
            if (name == "br") {
                body_.LineBreak();
            } else if (IsBlock(name) && depth_ != partDepth_ && depth_ != ddDepth_) {
                body_.Break();
            }
        }
    }

    void End(std::string_view name)
    {
        textStart_ = true;
        if (skipDepth_ == depth_) {
            skipDepth_ = -1;
        } else if (skipDepth_ < 0) {
            if (InBody() && IsBlock(name) && depth_ != partDepth_ && depth_ != ddDepth_) {
                body_.Break();
            }
            if (title_ == depth_) title_ = kDone;
            if (partDepth_ == depth_) {
                partDepth_ = -1;
                part_ = Part::None;
            }
            if (postDepth_ == depth_) FinishPost();
            if (dtUidDepth_ == depth_) {
                dtUidDepth_ = -1;
                dtRest_ += IdOf(dtUid_);
                dtUid_.clear();
            }
            if (dtDepth_ == depth_) EndDt();
            if (dtDepth_ >= 0 && depth_ == dtDepth_ + 1 && dtState_ == DtState::LeadElement) {
                dtState_ = DtState::Lead;
            }
            if (ddDepth_ == depth_) FinishDt();
        }
        --depth_;
    }

    void Characters(std::string_view text)
    {
        const bool atStart = textStart_;
        textStart_ = false;
        if (skipDepth_ >= 0) return;
        if (title_ > 0 && title_ != kDone) titleText_ += text;
        switch (part_) {
            case Part::Number:
                number_ += text;
                break;
            case Part::Name:
                post_.name += text;
                break;
            case Part::Date:
                date_ += text;
                break;
            case Part::Uid:
                uid_ += text;
                break;
            case Part::Message:
                body_.Text(text);
                break;
            case Part::None:
                break;
        }
        if (dtDepth_ >= 0) DtText(text, atStart);
        if (ddDepth_ >= 0) body_.Text(text);
    }

    ThreadPage Finish()
    {
        FinishDt();
        page_.thread.title = CollapseBlanks(titleText_);
        return std::move(page_);
    }

private:
    enum class Part { None, Number, Name, Date, Uid, Message };
    enum class DtState { Lead, LeadElement, Name, Date };
    static constexpr int kNotYet = -1;
    static constexpr int kDone = -2;

    bool InBody() const { return part_ == Part::Message || ddDepth_ >= 0; }

    std::size_t Line() const
    {
        return ctxt_->input ? static_cast<std::size_t>(ctxt_->input->line) : 0;
    }

    void Skip(std::size_t line, const char* why)
    {
        page_.thread.warnings.push_back(std::string(name_) + ": " + std::to_string(line) +
                                        " 行目の書き込みを読めないので飛ばしました（" + why + "）");
    }

    void Add(ImportedPost post, PageMarkup markup)
    {
        if (page_.markup == PageMarkup::None) page_.markup = markup;
        page_.thread.posts.push_back(std::move(post));
    }

    // The newer markup: a block of class "post" holding parts of the classes
    // "number", "name", "date", "uid" and "message", each the first of its
    // class; one without a message part is no post.
    void BeginPost(const xmlChar** atts)
    {
        postDepth_ = depth_;
        postLine_ = Line();
        post_ = {};
        idAttribute_ = AttributeOf(atts, "id");
        number_.clear();
        date_.clear();
        uid_.clear();
        seen_ = {};
    }

    void BeginPart(std::string_view classes)
    {
        // The later <article> form of the same board names three parts anew.
        static constexpr std::pair<std::string_view, Part> kParts[] = {
            {"number", Part::Number},   {"postid", Part::Number},
            {"name", Part::Name},       {"postusername", Part::Name},
            {"date", Part::Date},       {"uid", Part::Uid},
            {"message", Part::Message}, {"post-content", Part::Message},
        };
        for (const auto& [token, part] : kParts) {
            bool& seen = seen_[static_cast<int>(part)];
            if (!seen && HasClassToken(classes, token)) {
                seen = true;
                part_ = part;
                partDepth_ = depth_;
                return;
            }
        }
    }

    void FinishPost()
    {
        postDepth_ = -1;
        partDepth_ = -1;
        part_ = Part::None;
        std::vector<std::string> body = body_.Take();
        if (!seen_[static_cast<int>(Part::Message)]) return;
        std::size_t end = 0;
        if (!LeadingNumber(number_, post_.number, end) &&
            !LeadingNumber(idAttribute_, post_.number, end)) {
            Skip(postLine_, "番号がありません");
            return;
        }
        post_.name = CollapseBlanks(post_.name);
        post_.dateAndId = CollapseBlanks(date_ + " " + IdOf(uid_));
        post_.body = std::move(body);
        Add(std::move(post_), PageMarkup::PostBlocks);
    }

    // The older markup: "<dt>N ：<a href="mailto:M"><b>NAME</b></a>：DATE
    // ID:X<dd> BODY". The number is the text before the first element, the
    // name runs from there to a text of the <dt> itself that begins with the
    // colon, the date and ID follow it.
    void BeginDt()
    {
        dtDepth_ = depth_;
        dtLine_ = Line();
        dtState_ = DtState::Lead;
        dtPost_ = {};
        lead_.clear();
        dtName_.clear();
        dtRest_.clear();
        dtUid_.clear();
        dtUidDepth_ = -1;
    }

    void DtText(std::string_view text, bool atStart)
    {
        switch (dtState_) {
            case DtState::Lead:
            case DtState::LeadElement:
                lead_ += text;
                break;
            case DtState::Name:
                if (atStart && depth_ == dtDepth_ && DropColon(text)) {
                    dtState_ = DtState::Date;
                    dtRest_ += text;
                } else {
                    dtName_ += text;
                }
                break;
            case DtState::Date:
                (dtUidDepth_ >= 0 ? dtUid_ : dtRest_) += text;
                break;
        }
    }

    void EndDt()
    {
        dtDepth_ = -1;
        std::size_t end = 0;
        if (!LeadingNumber(lead_, dtPost_.number, end)) {
            Skip(dtLine_, "番号がありません");
            return;
        }
        if (dtState_ == DtState::Lead || dtState_ == DtState::LeadElement) {
            // No markup around the name: "N ：NAME：DATE ID:X".
            std::string_view tail = std::string_view(lead_).substr(end);
            DropColon(tail);
            const std::size_t colon = tail.find("：");
            dtName_ = tail.substr(0, colon);
            if (colon != std::string_view::npos) dtRest_ = tail.substr(colon + std::strlen("："));
        }
        dtPost_.name = CollapseBlanks(dtName_);
        std::string_view rest = dtRest_;
        TakeBracketedMail(rest, dtPost_.mail);
        dtPost_.dateAndId = CollapseBlanks(rest);
        dtPending_ = true;
    }

    // A post of the older markup is complete at the end of its <dd>, or
    // when the next <dt> or the end of the page comes first.
    void FinishDt()
    {
        if (dtDepth_ >= 0) EndDt();
        const bool hadBody = ddDepth_ >= 0;
        ddDepth_ = -1;
        if (!dtPending_) return;
        dtPending_ = false;
        dtPost_.body = hadBody ? body_.Take() : std::vector<std::string>{};
        Add(std::move(dtPost_), PageMarkup::DtDd);
    }

    htmlParserCtxtPtr ctxt_;
    std::string_view name_;
    ThreadPage page_;
    int depth_ = 0;
    int skipDepth_ = -1;
    bool textStart_ = true;  // no text since the last tag
    int title_ = kNotYet;    // the depth of <title> while in it
    std::string titleText_;
    BodyLines body_;

    int postDepth_ = -1;
    int partDepth_ = -1;
    Part part_ = Part::None;
    std::array<bool, 6> seen_{};
    std::size_t postLine_ = 0;
    ImportedPost post_;
    std::string idAttribute_;
    std::string number_;
    std::string date_;
    std::string uid_;

    int dtDepth_ = -1;
    int ddDepth_ = -1;
    bool dtPending_ = false;  // a <dt> read, its post not added yet
    DtState dtState_ = DtState::Lead;
    std::size_t dtLine_ = 0;
    ImportedPost dtPost_;
    std::string lead_;
    std::string dtName_;
    std::string dtRest_;
    int dtUidDepth_ = -1;  // the depth of a part of class "uid" while in it
    std::string dtUid_;
};

PageReader& ReaderOf(void* ctx)
{
    return *static_cast<PageReader*>(static_cast<htmlParserCtxtPtr>(ctx)->_private);
}

void OnStart(void* ctx, const xmlChar* name, const xmlChar** atts)
{
    ReaderOf(ctx).Start(View(name), atts);
}

void OnEnd(void* ctx, const xmlChar* name) { ReaderOf(ctx).End(View(name)); }

void OnText(void* ctx, const xmlChar* text, int len)
{
    ReaderOf(ctx).Characters(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(len)));
}

struct CtxtFree {
    void operator()(htmlParserCtxt* ctxt) const { htmlFreeParserCtxt(ctxt); }
};
using Ctxt = std::unique_ptr<htmlParserCtxt, CtxtFree>;

// --- the tree of a small piece of HTML, for HtmlTextReader ---

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

void AppendText(const xmlNode* node, std::string& out, int depth = 0)
{
    if (depth > kMaxDepth) return;
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            out += View(c->content);
        } else if (c->type != XML_ELEMENT_NODE) {
            continue;
        } else if (View(c->name) == "br") {
            out += ' ';
        } else if (!IsSkipped(View(c->name))) {
            AppendText(c, out, depth + 1);
        }
    }
}

void PrepareHtmlParser()
{
    // The parser's global set-up is not safe to race: when two threads make
    // their first parser at once, one of its mutexes is made twice and lost.
    // A function-local static runs the set-up once, the others wait for it.
    static const bool prepared = (xmlInitParser(), true);
    (void)prepared;
}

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
    PrepareHtmlParser();
    if (utf8.size() > static_cast<std::size_t>(INT_MAX)) {
        throw base::Error("スレッドファイルを読み込めません: " + std::string(displayName) +
                          " (ページが大きすぎます)");
    }
    Ctxt ctxt(htmlCreateMemoryParserCtxt(utf8.data(), static_cast<int>(utf8.size())));
    if (!ctxt || !ctxt->sax) {
        throw base::Error("スレッドファイルを読み込めません: " + std::string(displayName) +
                          " (HTML の読み取りを用意できません)");
    }
    // The parser's own handlers would build the tree; these read it instead.
    std::memset(ctxt->sax, 0, sizeof(htmlSAXHandler));
    ctxt->sax->startElement = OnStart;
    ctxt->sax->endElement = OnEnd;
    ctxt->sax->characters = OnText;
    ctxt->sax->ignorableWhitespace = OnText;
    ctxt->sax->cdataBlock = OnText;
    xmlSwitchEncoding(ctxt.get(), XML_CHAR_ENCODING_UTF8);
    htmlCtxtUseOptions(ctxt.get(), kParseOptions);
    PageReader reader(ctxt.get(), displayName);
    ctxt->_private = &reader;
    htmlParseDocument(ctxt.get());  // recovers from any markup; never fails as a whole
    return reader.Finish();
}

struct HtmlTextReader::Parser {
    htmlParserCtxtPtr ctxt = (PrepareHtmlParser(), htmlNewParserCtxt());
    ~Parser()
    {
        if (ctxt) htmlFreeParserCtxt(ctxt);
    }
};

HtmlTextReader::HtmlTextReader() : parser_(std::make_unique<Parser>())
{
    if (!parser_->ctxt) throw base::Error("HTML の読み取りを用意できません");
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

}  // namespace tavorin::import
