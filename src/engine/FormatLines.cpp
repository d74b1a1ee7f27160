/*
 * Rebuilds statement-language text token by token: each input line is tokenized with the language
 * rules, then split into verbatim style runs, words and single characters that are appended to the
 * writer's line. Input white space shrinks to one space. Listed words start a new line at the
 * parenthesis depth, listed characters end one, and a semicolon outside parentheses ends the
 * statement. Parenthesis depth and the break-word flag carry across input lines.
 */
#include "engine/FormatLines.h"

#include "defs/CharClass.h"
#include "defs/TextFunctions.h"
#include "engine/Tokenizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlix {

namespace {

// Links lie inside strings and comments, so they are copied like the text they stand in.
bool IsVerbatim(std::uint8_t s)
{
    return s == Style::String || s == Style::Escape || s == Style::Comment || s == Style::Preprocessor ||
           s == Style::Variable || s == Style::Link;
}

class LineFormatter {
public:
    LineFormatter(const Lang& lang, FormatWriter& w) : lang_(lang), w_(w) {}

    void Run(std::wstring_view text)
    {
        LineState state = 0;
        for (const std::wstring_view line : SplitLines(text)) {
            if (w_.Overflowed) return;
            styles_.assign(line.size(), Style::Text);
            // The tokenizer state carries strings and comments from line to line, so lines must
            // come in order.
            TokenizeLineWithRules(lang_, line.data(), static_cast<int>(line.size()), state, styles_.data());
            Line(line);
        }
        w_.FlushLine();
    }

private:
    // Appends a token, with one space before it where the input had white space, except after
    // '(' and before ')', ',' and ';'.
    void Put(std::wstring_view token)
    {
        if (separator_ && !w_.Line.empty() && w_.Line.back() != L'(' && token != L")" && token != L"," &&
            token != L";")
            w_.PutChar(L' ');
        w_.Line.append(token);
        separator_ = false;
    }

    void Line(std::wstring_view line)
    {
        // A run of blank input lines gives a single blank line.
        if (IsBlank(line)) {
            if (!inBlankRun_) w_.BlankLine();
            inBlankRun_ = true;
            return;
        }
        inBlankRun_ = false;
        const std::size_t n = line.size();
        std::size_t p = 0;
        while (p < n) {
            const wchar_t c = line[p];
            const std::uint8_t style = styles_[p];
            if (IsVerbatim(style)) {
                std::size_t e = p + 1;
                while (e < n && styles_[e] == style) ++e;
                Put(line.substr(p, e - p));
                afterBreakWord_ = false;
                p = e;
            } else if (IsSpace(c)) {
                separator_ = true;
                ++p;
            } else if (lang_.IsWordStart(c)) {
                std::size_t e = p + 1;
                while (e < n && lang_.IsWordChar(line[e])) ++e;
                Word(line.substr(p, e - p));
                p = e;
            } else {
                Other(line, p);
                ++p;
            }
        }
        // The line break counts as white space; a comment ends the output line.
        separator_ = true;
        // Without this flush, text on the next input line would land after a line comment.
        if (styles_[n - 1] == Style::Comment) w_.FlushLine();
    }

    void Word(std::wstring_view word)
    {
        // Lookup is by ASCII lower case, so "FROM" and "from" match the same entry.
        lower_.assign(word);
        for (wchar_t& ch : lower_) ch = AsciiLower(ch);
        const std::wstring_view key = lower_;
        const bool breaks = lang_.BreakBefore.contains(key);
        const bool indents = lang_.IndentBefore.contains(key);
        if ((breaks || indents) && !afterBreakWord_) {
            w_.FlushLine();
            // Example: a break word met at parenthesis depth 1 starts a line at level 1, an indent
            // word at level 2.
            w_.Level = parens_ + (indents ? 1 : 0);
        }
        Put(word);
        // Of two break words in a row (a two-word clause) only the first breaks.
        afterBreakWord_ = breaks;
    }

    void Other(std::wstring_view line, std::size_t p)
    {
        const wchar_t c = line[p];
        // Any other character between two break words ends the clause, so the second breaks again.
        afterBreakWord_ = false;
        if (c == L'(') {
            ++parens_;
        } else if (c == L')' && parens_ > 0) {
            --parens_;
        }
        Put(line.substr(p, 1));
        // A break character right after the language's escape character is kept inside the line.
        const bool escaped = lang_.Escape != 0 && p > 0 && line[p - 1] == lang_.Escape;
        if (lang_.BreakAfter.Contains(c) && !escaped) {
            w_.FlushLine();
            w_.Level = 0;
            separator_ = false;
        }
        if (c == L';' && parens_ == 0) {
            // A statement ends its line, and one blank line follows.
            w_.BlankLine();
            w_.Level = 0;
        }
    }

    const Lang& lang_;
    FormatWriter& w_;
    std::vector<std::uint8_t> styles_;
    std::wstring lower_;
    std::int32_t parens_ = 0;
    bool separator_ = false;
    bool afterBreakWord_ = false;
    bool inBlankRun_ = false;
};

} // namespace

void FormatLines(const Lang& lang, std::wstring_view text, FormatWriter& writer)
{
    LineFormatter(lang, writer).Run(text);
}

} // namespace orlix
