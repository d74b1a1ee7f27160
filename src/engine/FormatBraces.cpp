/*
 * Re-indents curly-brace code by tokenizing each input line with the language rules and walking
 * its characters. Text gathers in pending_ until a brace, a statement-ending semicolon or the
 * input line end calls Emit. Brace and bracket depths carry across lines, and the depths in force
 * at the first character of an output line set its level. Characters styled as strings, comments,
 * preprocessor text or links are copied without counting brackets or splitting there. Lines must
 * be fed in order, since each line's tokenizer state comes from the one before.
 */
#include "engine/FormatBraces.h"

#include "defs/CharClass.h"
#include "engine/CodeMode.h"
#include "engine/Tokenizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlix {

namespace {

// Links lie inside strings and comments and may hold braces or semicolons of their own, so
// they are copied like the text they stand in.
bool IsVerbatim(std::uint8_t s)
{
    return s == Style::String || s == Style::Escape || s == Style::Comment || s == Style::Preprocessor ||
           s == Style::Link;
}

// The longest word after '}' that keeps the rest of the line on the brace's line.
constexpr int kMaxJoinWord = 7;

class BraceFormatter {
public:
    BraceFormatter(const Lang& lang, FormatWriter& w) : lang_(lang), w_(w) {}

    void Run(std::wstring_view text)
    {
        // The state carries multiline strings and block comments across lines; the state from
        // before a line is what tells Line how that line begins.
        LineState state = 0;
        for (const std::wstring_view line : SplitLines(text)) {
            // Once the writer has overflowed, the rest of the text is dropped, final Emit
            // included.
            if (w_.Overflowed) return;
            const LineState start = state;
            styles_.assign(line.size(), Style::Text);
            TokenizeLineWithRules(lang_, line.data(), static_cast<int>(line.size()), state, styles_.data());
            Line(line, start);
        }
        Emit();
    }

private:
    // Captures the depths where an output line starts, so a brace later on the same line does not
    // change that line's level.
    void Record()
    {
        lineBrace_ = brace_;
        lineBracket_ = bracket_;
    }

    void Add(wchar_t c)
    {
        if (pending_.empty()) {
            // Leading blanks of an output line are dropped; its first real character fixes the
            // line's depths.
            if (IsSpace(c)) return;
            Record();
        }
        pending_.push_back(c);
    }

    void Emit()
    {
        std::size_t n = pending_.size();
        while (n > 0 && IsSpace(pending_[n - 1])) --n;
        pending_.resize(n);
        if (n > 0) {
            // A line that began inside a multiline string or block comment keeps its own spacing.
            if (verbatim_) {
                w_.PutLine(pending_);
            } else {
                const bool closes = pending_[0] == L')' || pending_[0] == L']';
                // Example: after "call(a," at brace depth 1, a next line "b);" starts with
                // bracket_ 1 and gets level 2, while ")" alone gets level 1. Deeper bracket
                // nesting still adds only one level.
                w_.Level = lineBrace_ + (lineBracket_ >= 1 && !closes ? 1 : 0);
                w_.Line.append(pending_);
                w_.FlushLine();
            }
        }
        pending_.clear();
        verbatim_ = false;
    }

    int SkipBlanks(std::wstring_view line, int p) const
    {
        while (p < static_cast<int>(line.size()) && IsSpace(line[p])) ++p;
        return p;
    }

    // After '}', whether the rest of the line stays on the brace's line.
    bool KeepsRestAfterBrace(std::wstring_view line, int p) const
    {
        const int n = static_cast<int>(line.size());
        if (p >= n) return false;
        const wchar_t c = line[p];
        // A ',', ';' or ')' after '}' (as in "};" or "}, {"), or a string or comment, stays on the
        // brace's line; an empty rest ends it.
        if (c == L',' || c == L';' || c == L')' || IsVerbatim(styles_[p])) return true;
        int e = p;
        while (e < n && e - p <= kMaxJoinWord && IsLetter(line[e])) ++e;
        const std::wstring_view word = line.substr(p, e - p);
        return word == L"else" || word == L"catch" || word == L"finally" || word == L"while";
    }

    void Line(std::wstring_view line, LineState start)
    {
        const int n = static_cast<int>(line.size());
        // Only code mode has the string and block comment states tested below.
        const std::uint32_t kind = lang_.Mode == ModeCode ? code_state::KindOf(start) : code_state::None;
        int p = 0;
        if (kind == code_state::MultilineString || kind == code_state::VerbatimString) {
            // The rest of a string that began on an earlier line is copied as it stands.
            while (p < n && (styles_[p] == Style::String || styles_[p] == Style::Escape || styles_[p] == Style::Link))
                ++p;
            Record();
            verbatim_ = true;
            pending_.append(line.substr(0, p));
            if (p == n) return Emit();
        } else if (kind == code_state::BlockComment) {
            const int first = SkipBlanks(line, 0);
            // A blank line inside the comment stays a blank line (below).
            if (first < n && line[first] != L'*') {
                while (p < n && (styles_[p] == Style::Comment || styles_[p] == Style::Link)) ++p;
                Record();
                verbatim_ = true;
                pending_.append(line.substr(0, p));
                if (p == n) return Emit();
            }
        }
        p = SkipBlanks(line, p);
        if (p == n) {
            Emit();
            // A line of only blanks stays a blank line; a verbatim prefix followed only by blanks
            // gives no extra blank line.
            if (SkipBlanks(line, 0) == n) w_.BlankLine();
            return;
        }
        if (styles_[p] == Style::Preprocessor && !lang_.Preprocessor.empty() &&
            line.substr(p).starts_with(lang_.Preprocessor)) {
            // Directives stand at column 0 whatever the depth.
            Emit();
            w_.Level = 0;
            w_.Line.append(line.substr(p));
            w_.FlushLine();
            return;
        }
        if (kind == code_state::BlockComment && pending_.empty() && line[p] == L'*') {
            Record();
            pending_.push_back(L' ');
        }
        Walk(line, p);
        Emit();
    }

    void Walk(std::wstring_view line, int p)
    {
        const int n = static_cast<int>(line.size());
        while (p < n) {
            const wchar_t c = line[p];
            if (IsVerbatim(styles_[p])) {
                Add(c);
                ++p;
                continue;
            }
            if (c == L'(' || c == L'[') {
                // Closers never take the count below zero, so a stray ')' does not lower later
                // lines.
                ++bracket_;
            } else if ((c == L')' || c == L']') && bracket_ > 0) {
                --bracket_;
            }
            if (c == L'{') {
                const int next = SkipBlanks(line, p + 1);
                // "{ }" with only blanks between is kept as "{}" inside the line.
                if (next < n && line[next] == L'}' && !IsVerbatim(styles_[next])) {
                    Add(L'{');
                    Add(L'}');
                    p = next + 1;
                    continue;
                }
                Add(L'{');
                // The '{' ends its output line before the depth rises, so it keeps the outer level
                // and what follows is one deeper.
                Emit();
                ++brace_;
                p = SkipBlanks(line, p + 1);
                continue;
            }
            if (c == L'}') {
                // Text before '}' goes out first; the '}' then starts a new output line recorded
                // at the lowered depth.
                Emit();
                if (brace_ > 0) --brace_;
                Add(L'}');
                const int next = SkipBlanks(line, p + 1);
                if (KeepsRestAfterBrace(line, next)) {
                    // The blanks after '}' are then added as they stand, so "} else" keeps its
                    // spacing.
                    ++p;
                } else {
                    Emit();
                    p = next;
                }
                continue;
            }
            // Semicolons inside brackets, as in a for header, do not split.
            if (c == L';' && bracket_ == 0) {
                Add(L';');
                const int next = SkipBlanks(line, p + 1);
                if (next < n && styles_[next] == Style::Comment) {
                    // A trailing comment stays after its statement.
                    Add(L' ');
                    // The comment is appended as it stands, without being walked.
                    pending_.append(line.substr(next));
                    Emit();
                    return;
                }
                Emit();
                p = next;
                continue;
            }
            Add(c);
            ++p;
        }
    }

    const Lang& lang_;
    FormatWriter& w_;
    std::vector<std::uint8_t> styles_;
    std::wstring pending_;
    // Depths now, carried across input lines.
    std::int32_t brace_ = 0, bracket_ = 0;
    // Depths at the first character of the output line in pending_.
    std::int32_t lineBrace_ = 0, lineBracket_ = 0;
    bool verbatim_ = false;
};

} // namespace

void FormatBraces(const Lang& lang, std::wstring_view text, FormatWriter& writer)
{
    BraceFormatter(lang, writer).Run(text);
}

} // namespace orlix
