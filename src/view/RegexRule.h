#pragma once
// The keyword box read as regular expressions (the setting RegexFilter): cut
// into terms where the word rule cuts its words (half-width spaces, the first
// empty term ends the rule), "-" before a term that must not match. Each term
// is a QRegularExpression over the file name, Unicode, case-insensitive, with
// full-width letters, digits and signs taken as their half-width forms and
// half-width katakana as full-width ones, in the name and in the pattern's
// literal characters alike.
#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/NameRule.h"

class QLineEdit;
class QPalette;

namespace tavorin::view {

class RegexRule;

// Colours edit and puts the reason in its tooltip while rule is not valid;
// normal is the palette it gets back otherwise (no rule: valid).
void ShowPatternState(QLineEdit& edit, const RegexRule* rule, const QPalette& normal);

// CP932 to UTF-16 with exactly the answers of base::AppendUtf16FromCp932
// (into an emptied out), from tables made of them: the names' way.
void DecodeCp932(std::string_view cp932, std::u16string& out);

// The folding applied to names and to the pattern's literal characters.
QString FoldWidths(QStringView text);

class RegexRule : public text::NameRule {
public:
    // text: the keyword as the plain rule would take it.
    explicit RegexRule(const QString& text);

    bool Valid() const noexcept { return error_.isEmpty(); }
    // Why the pattern is not valid, in the window's words with the position
    // (1-based, a character of text); empty when valid.
    const QString& Error() const noexcept { return error_; }
    // The 0-based character of text the error points at, -1 when valid.
    int ErrorOffset() const noexcept { return errorOffset_; }

    // The name (CP932) passes every term. False while the rule is not valid.
    bool Matches(std::string_view fileName) const override;
    // The same answer without the byte test that spares most names the
    // regular expressions; for the tests and the benchmark.
    bool MatchesWithoutPrefilter(std::string_view fileName) const;
    // The same answer through QRegularExpression::match instead of the
    // expressions' PCRE2 code itself; for the tests and the benchmark.
    bool MatchesThroughQt(std::string_view fileName) const;

    // A run of literal characters a term's matches must hold: the bytes of
    // the first character (it has one spelling in CP932) and, for each of the
    // following ones, every spelling that reads as it.
    struct Need {
        std::string first;
        std::vector<std::vector<std::string>> next;
        bool FoundIn(std::string_view name) const;
    };
    // The term's need, for the tests: nullopt when it has none.
    std::optional<Need> NeedOf(std::size_t term) const { return terms_.at(term).need; }
    std::size_t TermCount() const noexcept { return terms_.size(); }

private:
    // A term's expression compiled by PCRE2 with QRegularExpression's
    // options, matched without the per-match allocations and the lock of
    // QRegularExpression::match.
    struct Code;
    struct Term {
        QRegularExpression re;
        bool exclude;
        std::optional<Need> need;
        std::shared_ptr<const Code> code;
    };
    enum class Way { Prefiltered, Unfiltered, ThroughQt };
    bool Test(std::string_view name, Way way) const;

    std::vector<Term> terms_;
    QString error_;
    int errorOffset_ = -1;
};

}  // namespace tavorin::view
