#include "view/RegexRule.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QStringView>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "base/Cp932Convert.h"

// Matched with the very PCRE2 that QRegularExpression uses.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace tavorin::view {

namespace {

// Half-width katakana U+FF61..U+FF9F as full-width characters.
constexpr char16_t kHalfKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

// The kana a following half-width voiced (semi-voiced) mark makes of c; 0
// when it makes none.
char16_t Voiced(char16_t c, bool semi)
{
    if (semi) return (c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0) ? c + 2 : 0;
    if ((c >= 0x30AB && c <= 0x30C1 && (c - 0x30AB) % 2 == 0) || c == 0x30C4 || c == 0x30C6 ||
        c == 0x30C8)
        return c + 1;
    if (c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0) return c + 1;
    if (c == 0x30A6) return 0x30F4;
    if (c == 0x30EF) return 0x30F7;
    if (c == 0x30F2) return 0x30FA;
    return 0;
}

// Folds text[0, size) in place and returns the new size (never longer).
std::size_t FoldInPlace(char16_t* text, std::size_t size)
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < size; ++i) {
        char16_t c = text[i];
        if (c < 0x3000) {
            // The common case: nothing to fold.
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            c = static_cast<char16_t>(c - 0xFF01 + 0x21);
        } else if (c == 0x3000) {
            c = u' ';
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            if ((c == 0xFF9E || c == 0xFF9F) && out > 0) {
                if (const char16_t v = Voiced(text[out - 1], c == 0xFF9F)) {
                    text[out - 1] = v;
                    continue;
                }
            }
            c = kHalfKana[c - 0xFF61];
        }
        text[out++] = c;
    }
    return out;
}

// Every CP932 spelling (a byte, or a lead byte with the byte after it) of
// each character as the names are folded: what a need may look for.
const std::unordered_map<char16_t, std::vector<std::string>>& Spellings()
{
    static const auto table = [] {
        std::unordered_map<char16_t, std::vector<std::string>> t;
        auto add = [&t](const std::string& bytes) {
            std::u16string u;
            base::AppendUtf16FromCp932(bytes, u);
            const std::size_t n = FoldInPlace(u.data(), u.size());
            if (n == 1) t[u[0]].push_back(bytes);
        };
        for (int b = 0; b < 256; ++b) add(std::string(1, static_cast<char>(b)));
        for (int a = 0x80; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                std::string pair{static_cast<char>(a), static_cast<char>(b)};
                std::u16string u;
                base::AppendUtf16FromCp932(pair, u);
                if (u.size() == 1) add(pair);  // one character, not two bytes read alone
            }
        return t;
    }();
    return table;
}

// Whether a need may hold c: its spellings are all known and caseless
// matching adds none. Letters other than ASCII ones (whose other case is
// added) have case partners of their own, and katakana also come from two
// half-width characters, so neither is taken.
bool NeedsMayHold(char16_t c)
{
    if (c < 0x80) return c > 0x20 && c != u'k' && c != u'K' && c != u's' && c != u'S';
    if (c >= 0x30A0 && c <= 0x30FF) return false;
    if (c == 0x309B || c == 0x309C) return false;
    return QChar(c).category() == QChar::Letter_Other;
}

std::vector<std::string> SpellingsOf(char16_t c)
{
    const auto& table = Spellings();
    std::vector<std::string> all;
    for (const char16_t form : {c, QChar(c).toLower().unicode(), QChar(c).toUpper().unicode()}) {
        if (c >= 0x80 && form != c) continue;
        const auto it = table.find(form);
        if (it == table.end()) continue;
        for (const std::string& s : it->second)
            if (std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
    }
    return all;
}

// The converter's answers, unit by unit, as tables: iconv costs more than
// the match itself. A high byte and the byte after it are one character
// exactly when the converter gives one character for the pair.
struct DecodeTables {
    char16_t last[256];         // a high byte at the end of the text
    char16_t pair[128 * 256];   // 0: the first byte is a character of its own
    char16_t alone[128 * 256];  // that character, then
};

const DecodeTables& Tables()
{
    static const auto tables = [] {
        auto t = std::make_unique<DecodeTables>();
        std::u16string u;
        for (int b = 0; b < 256; ++b) {
            u.clear();
            base::AppendUtf16FromCp932(std::string(1, static_cast<char>(b)), u);
            t->last[b] = u.empty() ? u'\uFFFD' : u[0];
        }
        for (int a = 0x80; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                u.clear();
                base::AppendUtf16FromCp932(std::string{static_cast<char>(a), static_cast<char>(b)},
                                           u);
                const std::size_t k = static_cast<std::size_t>((a - 0x80) * 256 + b);
                t->pair[k] = u.size() == 1 ? u[0] : 0;
                t->alone[k] = u.empty() ? u'\uFFFD' : u[0];
            }
        return t;
    }();
    return *tables;
}

bool FoundFrom(const RegexRule::Need& need, std::string_view name, std::size_t at, std::size_t k)
{
    if (k == need.next.size()) return true;
    for (const std::string& s : need.next[k])
        if (name.substr(at).starts_with(s) && FoundFrom(need, name, at + s.size(), k + 1))
            return true;
    return false;
}

bool IsSyntax(char16_t c)
{
    return std::u16string_view(u"\\^$.|?*+()[]{}").find(c) != std::u16string_view::npos;
}

// Escapes that stand for a class or an assertion and take no argument.
bool IsPlainEscape(char16_t c)
{
    return std::u16string_view(u"dDwWsShHvVbBAzZGRXK").find(c) != std::u16string_view::npos;
}

// One term's pattern with its non-ASCII literal characters folded (an
// ASCII result written as \x{..}, which no neighbour turns into syntax),
// where each character of the result came from, and the longest run of
// literal characters every match holds.
struct Folded {
    QString pattern;
    std::vector<int> from;  // per character of pattern, its character in the term
    std::vector<char16_t> run;
};

Folded FoldPattern(QStringView term)
{
    Folded f;
    std::vector<char16_t> run;
    bool runs = true;  // no syntax seen that defeats the run's reading
    auto endRun = [&] {
        if (run.size() > f.run.size()) f.run = run;
        run.clear();
    };
    auto put = [&](QStringView text, int at) {
        f.pattern += text;
        f.from.insert(f.from.end(), static_cast<std::size_t>(text.size()), at);
    };
    // Folds the literal characters term[i, j) and emits them.
    auto literal = [&](qsizetype i, qsizetype j, bool counts) {
        std::u16string u(reinterpret_cast<const char16_t*>(term.data() + i),
                         static_cast<std::size_t>(j - i));
        u.resize(FoldInPlace(u.data(), u.size()));
        for (const char16_t c : u) {
            if (c < 0x80)
                put(QStringLiteral("\\x{%1}").arg(static_cast<int>(c), 0, 16), static_cast<int>(i));
            else
                put(QStringView(&c, 1), static_cast<int>(i));
            if (counts) run.push_back(c);
        }
    };
    int depth = 0;
    bool inClass = false;
    bool inBraces = false;  // a count (or a literal "{") until its "}"
    const qsizetype n = term.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = term[i].unicode();
        if (c == u'\\' && i + 1 < n) {
            const char16_t e = term[i + 1].unicode();
            if (e >= 0x80) {
                literal(i + 1, i + 2, depth == 0 && !inClass && !inBraces);
                i += 2;
                continue;
            }
            if (e == u'Q') {
                // Quoted text: its characters become literals one by one.
                runs = false;
                qsizetype end = term.indexOf(u"\\E", i + 2);
                if (end < 0) end = n;
                for (qsizetype k = i + 2; k < end; ++k) {
                    const char16_t q = term[k].unicode();
                    if (q >= 0x80) {
                        literal(k, k + 1, false);
                    } else {
                        put(QStringLiteral("\\x{%1}").arg(static_cast<int>(q), 0, 16),
                            static_cast<int>(k));
                    }
                }
                i = std::min(n, end + 2);
                continue;
            }
            const qsizetype len = (e == u'c' && i + 2 < n) ? 3 : 2;
            put(term.mid(i, len), static_cast<int>(i));
            if (depth == 0 && !inClass && !inBraces) {
                const bool letterOrDigit = (e >= u'0' && e <= u'9') || (e >= u'a' && e <= u'z') ||
                                           (e >= u'A' && e <= u'Z');
                if (!letterOrDigit) {
                    run.push_back(e);  // an escaped sign stands for itself
                } else {
                    if (!IsPlainEscape(e)) runs = false;  // an argument follows
                    endRun();
                }
            }
            i += len;
            continue;
        }
        if (c >= 0x80) {
            qsizetype j = i + 1;
            while (j < n && term[j].unicode() >= 0x80) ++j;
            literal(i, j, depth == 0 && !inClass && !inBraces);
            i = j;
            continue;
        }
        put(term.mid(i, 1), static_cast<int>(i));
        if (inClass) {
            if (c == u']') inClass = false;
            if (c == u'[' && i + 1 < n && term[i + 1] == u':') runs = false;
            ++i;
            continue;
        }
        switch (c) {
            case u'[':
                endRun();
                inClass = true;
                // A "]" first in the class is one of its characters.
                for (const char16_t lead : {u'^', u']'}) {
                    if (i + 1 < n && term[i + 1] == lead) {
                        ++i;
                        put(term.mid(i, 1), static_cast<int>(i));
                    }
                }
                break;
            case u'(':
                if (i + 1 < n && (term[i + 1] == u'?' || term[i + 1] == u'*')) runs = false;
                endRun();
                ++depth;
                break;
            case u')':
                endRun();
                depth = std::max(0, depth - 1);
                break;
            case u'|':
                runs = false;
                break;
            case u'?':
            case u'*':
            case u'{':
                // The character before may be absent (or repeated).
                if (!run.empty()) run.pop_back();
                endRun();
                if (c == u'{') inBraces = true;
                break;
            case u'}':
                endRun();
                inBraces = false;
                break;
            case u'+':
            case u'^':
            case u'$':
            case u'.':
                endRun();
                break;
            default:
                if (depth == 0 && !inBraces && !IsSyntax(c)) run.push_back(c);
                break;
        }
        ++i;
    }
    endRun();
    if (!runs) f.run.clear();
    return f;
}

// The need of a run: from its first character with a single spelling, as
// long as the characters after it may be held.
std::optional<RegexRule::Need> NeedOfRun(const std::vector<char16_t>& run)
{
    for (std::size_t a = 0; a < run.size(); ++a) {
        if (!NeedsMayHold(run[a])) continue;
        const std::vector<std::string> first = SpellingsOf(run[a]);
        if (first.size() != 1) continue;
        RegexRule::Need need;
        need.first = first.front();
        for (std::size_t k = a + 1; k < run.size() && NeedsMayHold(run[k]); ++k) {
            std::vector<std::string> next = SpellingsOf(run[k]);
            if (next.empty()) break;
            need.next.push_back(std::move(next));
        }
        return need;
    }
    return std::nullopt;
}

}  // namespace

void DecodeCp932(std::string_view cp932, std::u16string& out)
{
    const DecodeTables& t = Tables();
    // Never more characters than bytes.
    out.resize(cp932.size());
    char16_t* put = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t n = cp932.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char a = p[i];
        if (a < 0x80) {
            *put++ = a;
        } else if (i + 1 == n) {
            *put++ = t.last[a];
        } else {
            const std::size_t k = static_cast<std::size_t>((a - 0x80) * 256 + p[i + 1]);
            if (t.pair[k] != 0) {
                *put++ = t.pair[k];
                ++i;
            } else {
                *put++ = t.alone[k];
            }
        }
    }
    out.resize(static_cast<std::size_t>(put - out.data()));
}

QString FoldWidths(QStringView text)
{
    std::u16string u(reinterpret_cast<const char16_t*>(text.data()),
                     static_cast<std::size_t>(text.size()));
    u.resize(FoldInPlace(u.data(), u.size()));
    return QString::fromStdU16String(u);
}

bool RegexRule::Need::FoundIn(std::string_view name) const
{
    for (std::size_t at = name.find(first); at != std::string_view::npos;
         at = name.find(first, at + 1))
        if (FoundFrom(*this, name, at + first.size(), 0)) return true;
    return false;
}

void ShowPatternState(QLineEdit& edit, const RegexRule* rule, const QPalette& normal)
{
    const bool wrong = rule && !rule->Valid();
    if (wrong == edit.property("patternWrong").toBool() &&
        (!wrong || edit.toolTip() == rule->Error()))
        return;
    edit.setProperty("patternWrong", wrong);
    if (wrong) {
        // A light red behind black text: clear at a glance and well above
        // the contrast readable text needs; the tooltip and the accessible
        // description say why in words.
        QPalette palette = edit.palette();
        palette.setColor(QPalette::Base, QColor(255, 214, 214));
        palette.setColor(QPalette::Text, Qt::black);
        edit.setPalette(palette);
        edit.setToolTip(rule->Error());
        edit.setAccessibleDescription(rule->Error());
    } else {
        edit.setPalette(normal);
        edit.setToolTip(QString());
        edit.setAccessibleDescription(QString());
    }
}

// QRegularExpression compiles with PCRE2_UTF and these options, and matches
// with a JIT stack of 32 to 512 KiB per thread; the code is PCRE2's own, so
// the same library gives the same answers (a test holds both ways equal).
struct RegexRule::Code {
    pcre2_code_16* code = nullptr;
    ~Code() { pcre2_code_free_16(code); }

    static std::shared_ptr<const Code> Compile(const QRegularExpression& re)
    {
        std::uint32_t options = PCRE2_UTF;
        const QRegularExpression::PatternOptions given = re.patternOptions();
        if (given & QRegularExpression::CaseInsensitiveOption) options |= PCRE2_CASELESS;
        if (given & QRegularExpression::UseUnicodePropertiesOption) options |= PCRE2_UCP;
        const QString pattern = re.pattern();
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        auto made = std::make_shared<Code>();
        made->code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()),
                                      static_cast<PCRE2_SIZE>(pattern.size()), options, &error,
                                      &errorOffset, nullptr);
        // Not compiled here: the term is matched through Qt, as valid there.
        if (made->code == nullptr) return nullptr;
        pcre2_jit_compile_16(made->code, PCRE2_JIT_COMPLETE);
        return made;
    }

    bool Matches(const std::u16string& subject) const
    {
        struct Thread {
            pcre2_jit_stack_16* stack = pcre2_jit_stack_create_16(32 * 1024, 512 * 1024, nullptr);
            pcre2_match_context_16* context = pcre2_match_context_create_16(nullptr);
            pcre2_match_data_16* data = pcre2_match_data_create_16(1, nullptr);
            Thread()
            {
                if (context != nullptr && stack != nullptr)
                    pcre2_jit_stack_assign_16(context, nullptr, stack);
            }
            ~Thread()
            {
                pcre2_match_data_free_16(data);
                pcre2_match_context_free_16(context);
                pcre2_jit_stack_free_16(stack);
            }
        };
        thread_local Thread own;
        const int result =
            pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(subject.data()), subject.size(), 0,
                           PCRE2_NO_UTF_CHECK, own.data, own.context);
        // Any error (a limit reached) is no match, as QRegularExpression
        // answers too.
        return result >= 0;
    }
};

RegexRule::RegexRule(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u' ', start);
        if (end < 0) end = text.size();
        if (end == start) break;  // the first empty term ends the rule
        QStringView term = QStringView(text).mid(start, end - start);
        qsizetype at = start;
        start = end + 1;
        const bool exclude = term.front() == u'-';
        if (exclude) {
            term = term.mid(1);
            ++at;
            if (term.isEmpty()) continue;  // a lone "-" leaves nothing out
        }
        const Folded folded = FoldPattern(term);
        QRegularExpression re(folded.pattern, QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::UseUnicodePropertiesOption);
        if (!re.isValid()) {
            // Said of the term as typed when that is wrong too.
            const QRegularExpression typed(term.toString(),
                                           QRegularExpression::UseUnicodePropertiesOption);
            const bool typedWrong = !typed.isValid();
            const QRegularExpression& wrong = typedWrong ? typed : re;
            qsizetype offset = wrong.patternErrorOffset();
            if (!typedWrong) {
                offset = offset >= 0 && static_cast<std::size_t>(offset) < folded.from.size()
                             ? folded.from[static_cast<std::size_t>(offset)]
                             : term.size();
            }
            errorOffset_ = static_cast<int>(at + std::clamp<qsizetype>(offset, 0, term.size()));
            error_ = QStringLiteral("正規表現の誤り（%1文字目）: %2")
                         .arg(errorOffset_ + 1)
                         .arg(wrong.errorString());
            terms_.clear();
            return;
        }
        re.optimize();
        std::shared_ptr<const Code> code = Code::Compile(re);
        terms_.push_back({std::move(re), exclude, NeedOfRun(folded.run), std::move(code)});
    }
}

bool RegexRule::Test(std::string_view name, Way way) const
{
    if (!Valid()) return false;
    thread_local std::u16string folded;
    bool made = false;
    for (const Term& t : terms_) {
        if (way == Way::Prefiltered && t.need && !t.need->FoundIn(name)) {
            if (t.exclude) continue;
            return false;
        }
        if (!made) {
            DecodeCp932(name, folded);
            folded.resize(FoldInPlace(folded.data(), folded.size()));
            made = true;
        }
        const bool hit =
            way == Way::ThroughQt || !t.code
                ? t.re.match(QStringView(folded.data(), static_cast<qsizetype>(folded.size())), 0,
                             QRegularExpression::NormalMatch,
                             QRegularExpression::DontCheckSubjectStringMatchOption)
                      .hasMatch()
                : t.code->Matches(folded);
        if (hit == t.exclude) return false;
    }
    return true;
}

bool RegexRule::Matches(std::string_view fileName) const
{
    return Test(fileName, Way::Prefiltered);
}

bool RegexRule::MatchesWithoutPrefilter(std::string_view fileName) const
{
    return Test(fileName, Way::Unfiltered);
}

bool RegexRule::MatchesThroughQt(std::string_view fileName) const
{
    return Test(fileName, Way::ThroughQt);
}

}  // namespace tavorin::view
