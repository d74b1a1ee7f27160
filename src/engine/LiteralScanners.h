#pragma once
// Scanners of quoted strings and regular-expression literals. Where a style buffer is given
// (one byte per character of the whole line, index 0 = first character) they mark what they
// scan as String and Escape and leave every other byte alone.

#include <cstdint>
#include <string_view>
#include <vector>

namespace orlix {

struct Lang;

// First position at or after pos whose character is not a space, or length.
int SkipSpaces(const wchar_t* line, int length, int pos);

// Scans a literal from start up to closer. Returns the position after the closer, or -1 when
// the line ends first. escape 0 means none; with doubling, a doubled one-character closer
// stays inside the literal.
int ScanQuoted(const wchar_t* line, int end, int start, std::wstring_view closer, wchar_t escape,
               bool doubling, std::uint8_t* styles);

// Scanner states of one line from which a regular-expression literal is known not to close.
// A failing scan can run to the line end; remembering where it failed keeps a line full of
// unclosed literals linear instead of quadratic. Empty (and allocation-free) until a scan fails.
class RegexScanMemo {
public:
    bool Fails(int pos, bool inClass) const
    {
        const int i = pos - base_;
        return i >= 0 && i < static_cast<int>(failed_.size()) && (failed_[i] & (inClass ? 2 : 1));
    }
    void MarkFailed(int pos, bool inClass, int end);

private:
    std::vector<std::uint8_t> failed_;
    // The position of failed_[0], the first state that failed: sized from there to the end, the
    // memo of a short piece far into a line (embedded script content) stays as short as the piece.
    int base_ = 0;
};

// The end of the regular-expression literal at the '/' at pos, after its flags, or -1.
int ScanRegexLiteral(const wchar_t* line, int end, int pos, RegexScanMemo* memo = nullptr);

// Lang::ScanTemplateLiteral with the memo of the caller's line and length, shared by every
// literal on it: a fresh memo per literal would rescan a failing regular expression in each one
// and make a line of many literals quadratic.
int ScanTemplateLiteral(const Lang& lang, const wchar_t* line, int length, int start, std::uint8_t* styles,
                        RegexScanMemo& memo);

// Marks [a, b) with style when a buffer is present.
inline void MarkStyle(std::uint8_t* styles, int a, int b, std::uint8_t style)
{
    if (styles)
        for (int i = a; i < b; ++i) styles[i] = style;
}

} // namespace orlix
