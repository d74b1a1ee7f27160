/*
 * Colours one line of code character by character, and carries an unfinished block comment,
 * multi-line string or verbatim string into the next line through the packed LineState.
 * TokenizeCode builds a CodeTokenizer for each call. Run first finishes any construct left open by
 * the previous line, then calls ApplyRules at each position. ApplyRules tries comment and string
 * openers, regex literals, quotes, variables, annotations, numbers and words in a fixed order, and
 * each rule moves p_ past what it marks. A rule returning false means the rest of the line is
 * taken, so Run stops.
 */
#include "engine/CodeMode.h"

#include "defs/CharClass.h"
#include "engine/LiteralScanners.h"

#include <algorithm>
#include <string_view>

namespace orlix {

namespace {

using namespace code_state;

// A character literal closes within this many characters of its opening quote.
constexpr int kMaxCharLiteral = 12;
// Longest name of a variable enclosed in a pair of characters, such as %name%.
constexpr int kMaxEnclosedName = 63;

// An empty marker never matches, and a marker longer than the rest of the line is rejected before
// the view is built, so the comparison never reads past end.
bool ExactAt(const wchar_t* line, int end, int pos, const std::wstring& marker)
{
    const int n = static_cast<int>(marker.size());
    return n > 0 && n <= end - pos && std::wstring_view(line + pos, marker.size()) == marker;
}

// CodeOpenerAt, inline in the tokenizer, which asks at every character.
[[gnu::always_inline]] inline CodeOpener OpenerAt(const Lang& lang, const wchar_t* line, int end, int pos)
{
    CodeOpener found;
    const auto consider = [&](const WordList& list, auto matches, CodeOpener::Kind kind) {
        for (size_t i = 0; i < list.size(); ++i) {
            // Only a strictly longer match replaces found, so among equal lengths the entry seen
            // first keeps its place.
            if (list[i].size() > found.length && matches(list[i])) {
                found.kind = kind;
                found.index = i;
                found.length = list[i].size();
            }
        }
    };
    const auto fixed = [&](const std::wstring& m) { return lang.MatchFixedAt(line, end, pos, m); };
    const auto exact = [&](const std::wstring& m) { return ExactAt(line, end, pos, m); };
    // The order of these four calls is the tie-break between lists: block comments beat line
    // comments of the same length, and those beat both string kinds.
    consider(lang.BlockCommentStarts, fixed, CodeOpener::Block);
    consider(lang.LineComment, fixed, CodeOpener::Line);
    consider(lang.VerbatimString, exact, CodeOpener::Verbatim);
    consider(lang.MultilineStringStarts, exact, CodeOpener::Multiline);
    return found;
}

bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

class CodeTokenizer {
public:
    CodeTokenizer(const Lang& lang, const wchar_t* line, int end, LineState& state, std::uint8_t* styles)
        : lang_(lang), line_(line), end_(end), state_(state), styles_(styles)
    {
    }

    // first_ is the first non-space column from start and is used for markers that count only at
    // the start of a line. p_ begins at start, yet rules that look backwards still read line_
    // before it.
    void Run(int start)
    {
        if (start >= end_) return;
        first_ = SkipSpaces(line_, end_, start);
        p_ = start;
        while (p_ < end_) {
            switch (KindOf(state_)) {
            case BlockComment:
                // An index that does not fit the current list falls through to the reset below.
                // This happens, for example, when the list is shorter than a stored index that was
                // clamped to 63.
                if (IndexOf(state_) < lang_.BlockCommentStarts.size()) {
                    ContinueBlockComment();
                    continue;
                }
                break;
            case MultilineString:
                if (IndexOf(state_) < lang_.MultilineStringEnds.size()) {
                    // False means the string runs past end_: the state stays MultilineString for
                    // the next line.
                    if (!ContinueMultilineString()) return;
                    continue;
                }
                break;
            case VerbatimString:
                if (IndexOf(state_) < lang_.VerbatimString.size()) {
                    if (!ContinueVerbatimString()) return;
                    continue;
                }
                break;
            default:
                break;
            }
            // Only a state whose index did not fit its list arrives here still holding a kind. It
            // is cleared, so the position is read as ordinary code.
            if (KindOf(state_) >= BlockComment && KindOf(state_) <= VerbatimString) state_ = 0;
            if (!ApplyRules()) return;
        }
    }

private:
    void Mark(int a, int b, Style s) { MarkStyle(styles_, a, b, s); }

    bool Fits(int pos, size_t n) const { return n <= static_cast<size_t>(end_ - pos); }

    void ContinueBlockComment()
    {
        const std::uint32_t i = IndexOf(state_);
        // A stored depth of 0 is read as 1, so the first closer still ends the comment.
        std::uint32_t depth = std::max<std::uint32_t>(DepthOf(state_), 1);
        const std::wstring& open = lang_.BlockCommentStarts[i];
        // When there is no matching end entry, the opener also serves as its own closer.
        const std::wstring& close = i < lang_.BlockCommentEnds.size() ? lang_.BlockCommentEnds[i] : open;
        int q = p_;
        while (q < end_) {
            if (lang_.NestedComments && ExactAt(line_, end_, q, open)) {
                ++depth;
                q += static_cast<int>(open.size());
            } else if (ExactAt(line_, end_, q, close)) {
                q += static_cast<int>(close.size());
                if (--depth == 0) break;
            } else {
                ++q;
            }
        }
        Mark(p_, q, Style::Comment);
        state_ = depth == 0 ? 0 : Make(BlockComment, i, depth);
        p_ = q;
    }

    // False when the string goes on in the next line (the rest of this one is String).
    bool ContinueMultilineString()
    {
        const std::wstring& close = lang_.MultilineStringEnds[IndexOf(state_)];
        // With regex literals on, a backtick closer is read by ScanTemplateLiteral, which shares
        // regexMemo_ with the regex scans. Any other closer is scanned as a quoted run that uses
        // the language's escape and quote doubling.
        const int r = lang_.RegexLiterals && close == L"`"
                          ? ScanTemplateLiteral(lang_, line_, end_, p_, styles_, regexMemo_)
                          : ScanQuoted(line_, end_, p_, close, lang_.Escape, lang_.QuoteDoubling, styles_);
        // A negative result means there is no closer on this line. The rest is String, and the
        // state stays open.
        if (r < 0) return false;
        state_ = 0;
        p_ = r;
        return true;
    }

    bool ContinueVerbatimString()
    {
        const std::wstring& open = lang_.VerbatimString[IndexOf(state_)];
        // Only the opener's last character closes the string. For an opener of @" the closer is ",
        // and the scan runs with escapes off and quote doubling on.
        const std::wstring_view close = open.empty() ? std::wstring_view() : std::wstring_view(open).substr(open.size() - 1);
        const int r = ScanQuoted(line_, end_, p_, close, 0, true, styles_);
        if (r < 0) return false;
        state_ = 0;
        p_ = r;
        return true;
    }

    // Applies the first rule that fits at p_; false when the rest of the line is consumed.
    bool ApplyRules()
    {
        const wchar_t c = line_[p_];
        if (IsSpace(c)) {
            ++p_;
            return true;
        }
        // Start-of-line comment markers and preprocessor directives count only at the first
        // non-space character of the scanned range.
        if (p_ == first_) {
            for (const auto& marker : lang_.LineCommentAtStart) {
                if (lang_.MatchFixedAt(line_, end_, p_, marker)) {
                    Mark(p_, end_, Style::Comment);
                    return false;
                }
            }
            if (Directive()) return true;
        }
        switch (Opener()) {
        case Step::Next: return true;
        case Step::LineDone: return false;
        case Step::NoMatch: break;
        }
        // A slash is tried as a regex literal only after the openers, so comment markers beginning
        // with a slash win. If the scan returns a non-positive result, the slash falls through to
        // the later rules.
        if (c == L'/' && lang_.RegexLiterals && lang_.RegexAllowedAt(line_, p_)) {
            const int r = ScanRegexLiteral(line_, end_, p_, &regexMemo_);
            if (r > 0) {
                Mark(p_, r, Style::String);
                p_ = r;
                return true;
            }
        }
        // A quoted string that does not close ends the line's scan, and nothing is carried to the
        // next line.
        if (lang_.String.Contains(c)) return QuotedString(c);
        if (lang_.Char.Contains(c)) {
            CharLiteral(c);
            return true;
        }
        // directive_ stays set for the rest of the line after a directive, so in #include
        // <stdio.h> the target is marked String.
        if (directive_ && c == L'<' && IncludeTarget()) return true;
        if (lang_.VariableEnclosed.Contains(c) && EnclosedVariable(c)) return true;
        if (lang_.VariablePrefix.Contains(c) && PrefixedVariable(c)) return true;
        if (lang_.Annotation.Contains(c) && AnnotationAt(c)) return true;
        if (HexNumber()) return true;
        if (NumberAt(c)) return true;
        if (lang_.IsWordStart(c)) {
            Word();
            return true;
        }
        // This rule runs after words and numbers but before operators, so a backslash in front of
        // a quote is consumed together with that quote.
        if (EscapedQuote(c)) return true;
        // Any other character advances by one. An operator or one of ()[]{},;. is marked, and
        // anything else keeps the style the caller filled in.
        if (lang_.Operators.Contains(c)) Mark(p_, p_ + 1, Style::Operator);
        else if (std::wstring_view(L"()[]{},;.").find(c) != std::wstring_view::npos)
            Mark(p_, p_ + 1, Style::Punctuation);
        ++p_;
        return true;
    }

    bool Directive()
    {
        // The directive gives way to any block-comment opener at the same position. The marker,
        // any spaces after it and the following word are marked together, as in "#  define".
        if (lang_.Preprocessor.empty() || !ExactAt(line_, end_, p_, lang_.Preprocessor)) return false;
        for (const auto& marker : lang_.BlockCommentStarts)
            if (lang_.MatchFixedAt(line_, end_, p_, marker)) return false;
        int q = SkipSpaces(line_, end_, p_ + static_cast<int>(lang_.Preprocessor.size()));
        while (q < end_ && lang_.IsWordChar(line_[q])) ++q;
        Mark(p_, q, Style::Preprocessor);
        directive_ = true;
        p_ = q;
        return true;
    }

    enum class Step { NoMatch, Next, LineDone };

    // The comment or string that opens at p_.
    Step Opener()
    {
        // For Block, Verbatim and non-template Multiline openers only the opener is marked here.
        // On the next turn of Run's loop, the state just set sends the body to the matching
        // Continue step.
        const CodeOpener opener = OpenerAt(lang_, line_, end_, p_);
        const size_t index = opener.index;
        const int after = p_ + static_cast<int>(opener.length);
        switch (opener.kind) {
        case CodeOpener::None:
            return Step::NoMatch;
        case CodeOpener::Line:
            Mark(p_, end_, Style::Comment);
            return Step::LineDone;
        case CodeOpener::Block:
            Mark(p_, after, Style::Comment);
            state_ = Make(BlockComment, static_cast<std::uint32_t>(index), 1);
            break;
        case CodeOpener::Verbatim:
            Mark(p_, after, Style::String);
            state_ = Make(VerbatimString, static_cast<std::uint32_t>(index), 1);
            break;
        case CodeOpener::Multiline:
            Mark(p_, after, Style::String);
            // A backtick template is scanned at once on this line. When it closes, p_ jumps past
            // it and no state is set.
            if (lang_.RegexLiterals && index < lang_.MultilineStringEnds.size() &&
                lang_.MultilineStringEnds[index] == L"`") {
                const int r = ScanTemplateLiteral(lang_, line_, end_, after, styles_, regexMemo_);
                if (r >= 0) {
                    p_ = r;
                    return Step::Next;
                }
                // Unclosed on this line: the scan above already marked the rest as String.
                state_ = Make(MultilineString, static_cast<std::uint32_t>(index), 1);
                return Step::LineDone;
            }
            state_ = Make(MultilineString, static_cast<std::uint32_t>(index), 1);
            break;
        }
        p_ = after;
        return Step::Next;
    }

    bool QuotedString(wchar_t c)
    {
        Mark(p_, p_ + 1, Style::String);
        const wchar_t closer[1] = {c};
        const int r = ScanQuoted(line_, end_, p_ + 1, std::wstring_view(closer, 1), lang_.Escape,
                                 lang_.QuoteDoubling, styles_);
        if (r < 0) return false;  // never continues in the next line
        // With Keys equal to 1, a string followed by a colon after optional spaces, as in {"name":
        // 1}, is restyled as Key across its quotes and body.
        if (styles_ && lang_.Keys == 1) {
            const int k = SkipSpaces(line_, end_, r);
            if (k < end_ && line_[k] == L':') Mark(p_, r, Style::Key);
        }
        p_ = r;
        return true;
    }

    // A quote before a word that the quote does not close right after is a lifetime or a loop
    // label ('a, 'static, 'outer:), while 'x' and C's multi-character 'abcd' are literals.
    bool BeforeUnclosedWord(wchar_t c) const
    {
        // In 'static the word ends at a space rather than at the quote, so the result is true and
        // the quote is a lifetime. In 'a' the character after the word is the quote, so the result
        // is false and it stays a literal.
        if (p_ + 1 >= end_ || !lang_.IsWordStart(line_[p_ + 1])) return false;
        int w = p_ + 2;
        while (w < end_ && lang_.IsWordChar(line_[w])) ++w;
        return w >= end_ || line_[w] != c;
    }

    void CharLiteral(wchar_t c)
    {
        int q = p_ + 1;
        // The closing quote is searched for only within kMaxCharLiteral characters. An escape
        // skips the character after it, so '\'' closes at its third quote.
        while (q < end_ && line_[q] != c && q - p_ < kMaxCharLiteral)
            q += lang_.Escape != 0 && line_[q] == lang_.Escape ? 2 : 1;
        // The q > p_ + 1 test rejects empty quotes. In that case, and for lifetimes, only the
        // quote itself is marked, as Operator or Punctuation.
        if (q < end_ && line_[q] == c && q > p_ + 1 && !BeforeUnclosedWord(c)) {
            Mark(p_, p_ + 1, Style::String);
            if (styles_) {
                const wchar_t closer[1] = {c};
                // The body is scanned again with end set just past the closer already found, so
                // ScanQuoted styles only the literal.
                ScanQuoted(line_, q + 1, p_ + 1, std::wstring_view(closer, 1), lang_.Escape, false, styles_);
            }
            p_ = q + 1;
            return;
        }
        Mark(p_, p_ + 1, lang_.Operators.Contains(c) ? Style::Operator : Style::Punctuation);
        ++p_;
    }

    // Outside strings a backslash quotes the character after it (the shell's it\'s): before a
    // string opener both are plain text, and no string opens.
    bool EscapedQuote(wchar_t c)
    {
        // This applies only when the language's escape is a backslash and the next character, or a
        // verbatim or multi-line marker, would open a string. Both characters are then skipped
        // without marking.
        if (c != L'\\' || lang_.Escape != L'\\' || p_ + 1 >= end_) return false;
        const int q = p_ + 1;
        bool opener = lang_.String.Contains(line_[q]) || lang_.Char.Contains(line_[q]);
        for (const auto* list : {&lang_.VerbatimString, &lang_.MultilineStringStarts})
            for (const auto& marker : *list) opener = opener || ExactAt(line_, end_, q, marker);
        if (!opener) return false;
        p_ += 2;
        return true;
    }

    bool IncludeTarget()
    {
        // A second < before any > cancels the target, so a < b < c is not read as an include.
        int q = p_ + 1;
        while (q < end_ && line_[q] != L'>' && line_[q] != L'<') ++q;
        if (q >= end_ || line_[q] != L'>') return false;
        Mark(p_, q + 1, Style::String);
        p_ = q + 1;
        return true;
    }

    bool EnclosedVariable(wchar_t c)
    {
        if (p_ + 1 >= end_) return false;
        const wchar_t n = line_[p_ + 1];
        int q = -1;
        // %%i takes three characters, %1 and %* take two, and %~ takes modifier letters plus one
        // optional digit, as in %~dp0. Otherwise a closing c must follow a name of at most
        // kMaxEnclosedName non-space characters, as in %PATH%.
        if (c == L'%' && n == L'%' && p_ + 2 < end_ && lang_.IsWordChar(line_[p_ + 2])) {
            q = p_ + 3;
        } else if (c == L'%' && (IsDigit(n) || n == L'*')) {
            q = p_ + 2;
        } else if (c == L'%' && n == L'~') {
            q = p_ + 2;
            while (q < end_ && IsLetter(line_[q])) ++q;
            if (q < end_ && IsDigit(line_[q])) ++q;
        } else if (!IsSpace(n) && n != c) {
            const int limit = std::min(end_, p_ + 2 + kMaxEnclosedName);
            for (int k = p_ + 1; k < limit && !IsSpace(line_[k]); ++k) {
                if (line_[k] == c) {
                    q = k + 1;
                    break;
                }
            }
        }
        if (q < 0) return false;
        Mark(p_, q, Style::Variable);
        p_ = q;
        return true;
    }

    bool PrefixedVariable(wchar_t)
    {
        if (p_ + 1 >= end_) return false;
        const wchar_t n = line_[p_ + 1];
        int q;
        // ${...} runs to the closing brace, or to the line end when none follows. A word may
        // include :: joins, as in $pkg::name. A single special character, as in $? or $$, makes a
        // two-character variable.
        if (n == L'{') {
            q = p_ + 2;
            while (q < end_ && line_[q] != L'}') ++q;
            q = std::min(q + 1, end_);
        } else if (lang_.IsWordChar(n) || n == L':') {
            q = p_ + 1;
            for (;;) {
                if (q < end_ && lang_.IsWordChar(line_[q])) ++q;
                else if (q + 1 < end_ && line_[q] == L':' && line_[q + 1] == L':') q += 2;
                else break;
            }
        } else if (std::wstring_view(L"?!#@*$_-").find(n) != std::wstring_view::npos) {
            q = p_ + 2;
        } else {
            return false;
        }
        Mark(p_, q, Style::Variable);
        p_ = q;
        return true;
    }

    bool AnnotationAt(wchar_t c)
    {
        if (p_ + 1 >= end_) return false;
        const wchar_t n = line_[p_ + 1];
        int q;
        // When the annotation character is also the escape, it marks a two-character escape of a
        // character that is neither alphanumeric nor a space. Otherwise a word start must follow,
        // and word characters and dots are taken, as in @org.Example.
        if (c == lang_.Escape && !IsLetterOrDigit(n) && !IsSpace(n)) {
            q = p_ + 2;
        } else if (lang_.IsWordStart(n)) {
            q = p_ + 2;
            while (q < end_ && (lang_.IsWordChar(line_[q]) || line_[q] == L'.')) ++q;
        } else {
            return false;
        }
        Mark(p_, q, Style::Annotation);
        p_ = q;
        return true;
    }

    // Numbers and hex literals start only at the line start or after a non-word character.
    bool AfterNonWord() const { return p_ == 0 || !lang_.IsWordChar(line_[p_ - 1]); }

    // Underscores are taken as digit separators in every language.
    int SkipDigits(int q, bool hex) const
    {
        while (q < end_ && ((hex ? IsHexDigit(line_[q]) : IsDigit(line_[q])) || line_[q] == L'_')) ++q;
        return q;
    }

    bool HexNumber()
    {
        for (const auto& h : lang_.HexPrefix) {
            const int n = static_cast<int>(h.size());
            // The prefix must match case-insensitively and be followed by at least one hex digit
            // within the line, so with a 0x prefix, 0X1f is read whole.
            if (n == 0 || n >= end_ - p_ || !IsHexDigit(line_[p_ + n])) continue;
            if (!EqualsAsciiNoCase(std::wstring_view(line_ + p_, h.size()), h) || !AfterNonWord()) continue;
            const int q = SkipDigits(p_ + n, true);
            Mark(p_, q, Style::Number);
            p_ = q;
            return true;
        }
        return false;
    }

    bool NumberAt(wchar_t c)
    {
        const CharSet& seps = lang_.NumberSeparators;
        // A number starting with a dot, such as .5, is accepted only when the language has no
        // separator set or lists '.' in it.
        const bool dotStart = c == L'.' && p_ + 1 < end_ && IsDigit(line_[p_ + 1]) &&
                              (seps.empty() || seps.Contains(L'.'));
        if ((!IsDigit(c) && !dotStart) || !AfterNonWord()) return false;
        int q;
        // One hex-digit scan serves all three prefixes: x, b and o.
        if (c == L'0' && p_ + 1 < end_ && std::wstring_view(L"xXbBoO").find(line_[p_ + 1]) != std::wstring_view::npos) {
            q = SkipDigits(p_ + 2, true);
        } else {
            q = SkipDigits(p_, false);
            // Without separators, one dot is taken along with its fraction. A dot followed by
            // something other than a letter is taken alone, so "1." is a number, while in 1.foo
            // the dot is left unconsumed.
            if (seps.empty()) {
                if (q < end_ && line_[q] == L'.') {
                    if (q + 1 < end_ && IsDigit(line_[q + 1])) q = SkipDigits(q + 1, false);
                    else if (q + 1 == end_ || !IsLetter(line_[q + 1])) ++q;
                }
            } else {
                while (q + 1 < end_ && seps.Contains(line_[q]) && IsDigit(line_[q + 1])) q = SkipDigits(q + 1, false);
            }
            // An exponent is taken only when at least one digit follows its optional sign. In "1e"
            // alone the e is left for the suffix scan.
            if (q < end_ && (line_[q] == L'e' || line_[q] == L'E')) {
                int r = q + 1;
                if (r < end_ && (line_[r] == L'+' || line_[r] == L'-')) ++r;
                if (r < end_ && IsDigit(line_[r])) q = SkipDigits(r, false);
            }
        }
        int s = q;
        while (s < end_ && IsLetter(line_[s])) ++s;
        // Letters directly after the number form a suffix. When the keyword table styles that
        // suffix as Unit, as in 10px, the number and the unit are marked separately.
        if (s > q && styles_ && lang_.KeywordStyle(line_ + q, static_cast<size_t>(s - q)) == Style::Unit) {
            Mark(p_, q, Style::Number);
            Mark(q, s, Style::Unit);
            p_ = s;
            return true;
        }
        // A number outside its bounds stays Text, but is consumed with its suffix all the same,
        // so that its letters are not read again as a word.
        const CharSet& bounds = lang_.NumberBounds;
        // When NumberBounds is set, the character just before must be in it, and the one just
        // after must be in it, be a line break, or be the line end.
        const bool inBounds = bounds.empty() ||
                              ((p_ == 0 || bounds.Contains(line_[p_ - 1])) &&
                               (s == end_ || bounds.Contains(line_[s]) || IsLineBreak(line_[s])));
        if (inBounds) Mark(p_, s, Style::Number);
        p_ = s;
        return true;
    }

    void Word()
    {
        int q = p_ + 1;
        while (q < end_ && lang_.IsWordChar(line_[q])) ++q;
        if (styles_) Mark(p_, q, WordStyle(p_, q));
        p_ = q;
    }

    Style WordStyle(int a, int b) const
    {
        const wchar_t* word = line_ + a;
        const size_t length = static_cast<size_t>(b - a);
        // A word that matches a string prefix case-insensitively and is directly followed by a
        // quote, as in r"..." for a prefix r, is marked String.
        if (!lang_.StringPrefixes.empty() && b < end_ && (lang_.String.Contains(line_[b]) || lang_.Char.Contains(line_[b]))) {
            for (const auto& prefix : lang_.StringPrefixes)
                if (EqualsAsciiNoCase(std::wstring_view(word, length), prefix)) return Style::String;
        }
        Style s = lang_.KeywordStyle(word, length);
        // When WordBounds is given, keyword styles need neighbours from that set; otherwise the
        // word falls to the heuristics below.
        if (s != Style::Text && !lang_.WordBounds.empty()) {
            const CharSet& bounds = lang_.WordBounds;
            const bool ok = (a == 0 || bounds.Contains(line_[a - 1])) &&
                            (b == end_ || bounds.Contains(line_[b]) || IsLineBreak(line_[b]));
            if (!ok) s = Style::Text;
        }
        // When UnitsNeedNumber is set, a Unit must touch a digit or sit one space from one, as in
        // 5kg or 5 kg.
        if (s == Style::Unit && lang_.UnitsNeedNumber) {
            const bool nearNumber = (a >= 1 && IsDigit(line_[a - 1])) ||
                                    (a >= 2 && line_[a - 1] == L' ' && IsDigit(line_[a - 2])) ||
                                    (b < end_ && IsDigit(line_[b])) ||
                                    (b + 1 < end_ && line_[b] == L' ' && IsDigit(line_[b + 1]));
            if (!nearNumber) s = Style::Text;
        }
        if (s != Style::Text) return s;
        const int k = SkipSpaces(line_, end_, b);
        // When Keys is 1, a single colon after optional spaces makes a Key; a double colon, as in
        // a::b, does not.
        if (lang_.Keys == 1 && k < end_ && line_[k] == L':' && !(k + 1 < end_ && line_[k + 1] == L':'))
            return Style::Key;
        if (lang_.Functions && k < end_ && line_[k] == L'(') return Style::Function;
        bool hasLetter = false, hasLower = false;
        for (size_t i = 0; i < length; ++i) {
            hasLetter = hasLetter || IsLetter(word[i]);
            hasLower = hasLower || IsLower(word[i]);
        }
        // Words of two or more characters with letters but no lowercase, such as MAX_SIZE, are
        // constants. A word that starts uppercase and contains some lowercase is a type.
        if (lang_.UppercaseConstants && hasLetter && !hasLower && length >= 2) return Style::Constant;
        if (lang_.CapitalizedTypes && IsUpper(word[0]) && hasLower) return Style::Type;
        return Style::Text;
    }

    const Lang& lang_;
    const wchar_t* line_;
    const int end_;
    LineState& state_;
    std::uint8_t* styles_;
    int p_ = 0;
    int first_ = 0;
    // Set by Directive and never cleared within a call, so it covers the rest of the line.
    bool directive_ = false;
    // Shared by the regex and template-literal scans throughout one line.
    RegexScanMemo regexMemo_;
};

} // namespace

CodeOpener CodeOpenerAt(const Lang& lang, const wchar_t* line, int end, int pos)
{
    // Gives callers outside the tokenizer the same opener choice the tokenizer makes.
    return OpenerAt(lang, line, end, pos);
}

void TokenizeCode(const Lang& lang, const wchar_t* line, int end, int start, LineState& state,
                  std::uint8_t* styles)
{
    // Each call builds a fresh tokenizer, so p_, directive_ and the regex memo never carry from
    // one line to the next; only state does.
    CodeTokenizer(lang, line, end, state, styles).Run(start);
}

} // namespace orlix
