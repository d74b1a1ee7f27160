#pragma once
// The line builder shared by the beautifiers of the formatted view, and the line splitter they
// read their input with. Output lines end in LF only.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

// Deepest level that is indented; deeper lines stand at this level. Without a cap, indentation
// grows with the square of the nesting depth and a small file of nested brackets needs gigabytes.
constexpr std::int32_t kMaxIndentLevel = 100;
// Formatted text may be this many times longer than its input before formatting gives up:
// generous for real code and data at any sane depth, and a bound on what hostile input costs.
constexpr std::size_t kMaxOutputGrowth = 16;
// Output that is always allowed, so that small but deeply nested inputs still format.
constexpr std::size_t kMinOutputBudget = std::size_t(1) << 20;

// The Limit of a writer formatting an input of inputLength characters.
inline std::size_t FormattedSizeLimit(std::size_t inputLength)
{
    const std::size_t growth = inputLength > std::numeric_limits<std::size_t>::max() / kMaxOutputGrowth
                                   ? std::numeric_limits<std::size_t>::max()
                                   : inputLength * kMaxOutputGrowth;
    return growth > kMinOutputBudget ? growth : kMinOutputBudget;
}

struct FormatWriter {
    // Not owned; the caller empties it before use.
    std::wstring& Out;
    // Spaces per level, at least 1.
    std::int32_t Indent = 1;
    // The line being built.
    std::wstring Line;
    // May go negative on unbalanced input; then it indents like 0.
    std::int32_t Level = 0;
    // True at the start, so that no blank line ever precedes the first line.
    bool LastBlank = true;
    // Out never grows past this many characters: a line that would cross it is dropped and
    // Overflowed is set, so that hostile input costs bounded memory and the caller can give up.
    std::size_t Limit = std::numeric_limits<std::size_t>::max();
    bool Overflowed = false;

    FormatWriter(std::wstring& out, std::int32_t indent) : Out(out), Indent(indent < 1 ? 1 : indent) {}
    FormatWriter(const FormatWriter&) = delete;
    FormatWriter& operator=(const FormatWriter&) = delete;

    void PutChar(wchar_t c) { Line.push_back(c); }
    // Writes Line at the current level, without its trailing blanks; an empty line writes nothing.
    void FlushLine();
    // Flushes, then writes text unindented as a line of its own.
    void PutLine(std::wstring_view text);
    // Flushes, then writes text at the given level (clamped like Level); an empty text is an
    // empty line.
    void PutIndentedLine(std::int32_t level, std::wstring_view text);
    // Flushes, then writes an empty line unless the last line written was blank.
    void BlankLine();

    // Number of spaces that a line at level gets.
    std::size_t IndentFor(std::int32_t level) const;

private:
    void Append(std::size_t spaces, std::wstring_view text);
};

// The lines of text, cut at CR LF, lone CR and lone LF, without their line ends. One empty piece
// after the last line end is dropped: "a\n" is one line, "" none, "\n" one empty line.
// The views point into text.
std::vector<std::wstring_view> SplitLines(std::wstring_view text);

} // namespace orlix
