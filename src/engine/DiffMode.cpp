/*
 * Colours a patch line with a single style chosen from how it starts: TokenizeDiff asks
 * DiffLineStyle for the style and marks the whole line with it unless the result is Text.
 */
#include "engine/DiffMode.h"

#include "defs/Style.h"
#include "engine/LiteralScanners.h"

#include <string_view>

namespace orlix {

namespace {

bool StartsWith(const wchar_t* line, int length, std::wstring_view prefix)
{
    return static_cast<size_t>(length) >= prefix.size() &&
           std::wstring_view(line, prefix.size()) == prefix;
}

Style DiffLineStyle(const wchar_t* line, int length)
{
    // Header prefixes are tested before the single-character ones, so "+++" and "---" lines become
    // Heading rather than Added or Removed.
    if (StartsWith(line, length, L"+++") || StartsWith(line, length, L"---") ||
        StartsWith(line, length, L"diff ") || StartsWith(line, length, L"index "))
        return Style::Heading;
    // line[0] is read only after TokenizeDiff has turned away empty lines.
    const wchar_t first = line[0];
    if (first == L'+' || first == L'>') return Style::Added;
    if (first == L'-' || first == L'<') return Style::Removed;
    if (StartsWith(line, length, L"@@") || first == L'!') return Style::Changed;
    if (first == L'\\') return Style::Comment;
    return Style::Text;
}

} // namespace

void TokenizeDiff(const wchar_t* line, int length, std::uint8_t* styles)
{
    if (!styles || length <= 0) return;
    const Style style = DiffLineStyle(line, length);
    if (style != Style::Text) MarkStyle(styles, 0, length, style);
}

} // namespace orlix
