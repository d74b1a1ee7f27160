/*
 * Every write to Out goes through Append, which enforces Limit and adds the LF. Each public writer
 * flushes the pending Line first, so lines come out in call order. They all keep LastBlank, which
 * lets BlankLine collapse runs of empty lines into one.
 */
#include "engine/FormatWriter.h"

namespace orlix {

std::size_t FormatWriter::IndentFor(std::int32_t level) const
{
    if (level <= 0) return 0;
    // Example: level 250 with Indent 4 is clamped to 100 and gives 400 spaces.
    if (level > kMaxIndentLevel) level = kMaxIndentLevel;
    // 64-bit, and saturated where size_t is narrower, so that a huge indent cannot wrap.
    const std::uint64_t n = static_cast<std::uint64_t>(level) * static_cast<std::uint64_t>(Indent < 1 ? 1 : Indent);
    return n > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                        : static_cast<std::size_t>(n);
}

void FormatWriter::Append(std::size_t spaces, std::wstring_view text)
{
    if (Overflowed) return;
    // Room is 0 once Out has reached Limit, so every later line overflows.
    const std::size_t room = Limit > Out.size() ? Limit - Out.size() : 0;
    // Each term is checked alone, so that a huge indent cannot wrap the sum.
    if (spaces >= room || text.size() >= room - spaces) {
        Overflowed = true;
        return;
    }
    Out.append(spaces, L' ');
    Out.append(text);
    Out.push_back(L'\n');
}

void FormatWriter::FlushLine()
{
    std::size_t n = Line.size();
    while (n > 0 && (Line[n - 1] == L' ' || Line[n - 1] == L'\t')) --n;
    if (n == 0) {
        Line.clear();
        return;
    }
    Append(IndentFor(Level), std::wstring_view(Line).substr(0, n));
    Line.clear();
    LastBlank = false;
}

void FormatWriter::PutLine(std::wstring_view text)
{
    FlushLine();
    Append(0, text);
    LastBlank = text.empty();
}

void FormatWriter::PutIndentedLine(std::int32_t level, std::wstring_view text)
{
    FlushLine();
    Append(text.empty() ? 0 : IndentFor(level), text);
    LastBlank = text.empty();
}

void FormatWriter::BlankLine()
{
    FlushLine();
    if (!LastBlank) Append(0, {});
    LastBlank = true;
}

std::vector<std::wstring_view> SplitLines(std::wstring_view text)
{
    std::vector<std::wstring_view> lines;
    std::size_t start = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        if (c != L'\r' && c != L'\n') continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF is one break; "a\r\rb" gives "a", "" and "b".
        if (c == L'\r' && i + 1 < n && text[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    // Only a non-empty final piece is kept, which drops the empty piece after a trailing line end.
    if (start < n) lines.push_back(text.substr(start));
    return lines;
}

} // namespace orlix
