#include "engine/Document.h"

#include "defs/CharClass.h"
#include "engine/GlyphWidthCache.h"
#include "engine/Tokenizer.h"

#include <algorithm>
#include <limits>

namespace orlix {

namespace {
constexpr std::int64_t kMaxWidth = std::numeric_limits<std::int32_t>::max();
// Characters per line assumed when reserving the line index.
constexpr size_t kTypicalLineLength = 32;

std::int32_t Saturated(std::int64_t w) { return static_cast<std::int32_t>(std::min(w, kMaxWidth)); }
}

void Document::SetText(std::wstring text, const Lang& lang, int tabWidth)
{
    Text = std::move(text);
    if (tabWidth < 1) tabWidth = 1;
    LineStarts.clear();
    LineLengths.clear();
    LineWidths.clear();
    LineStates.clear();
    WidestLine = 0;
    FontDependentWidths = false;

    const wchar_t* t = Text.c_str();
    const size_t n = Text.size();
    // Reserve for typical source lines without a pass of its own; longer files grow a few times.
    const size_t expected = n / kTypicalLineLength + 1;
    LineStarts.reserve(expected);
    LineLengths.reserve(expected);
    LineWidths.reserve(expected);

    LineStarts.push_back(0);
    std::int64_t w = 0;
    size_t b = 0;
    const auto endLine = [&](size_t i) {
        LineLengths.push_back(static_cast<std::int32_t>(i - b));
        const std::int32_t width = Saturated(w);
        LineWidths.push_back(width);
        WidestLine = std::max(WidestLine, width);
    };
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = t[i];
        if (c == L'\n' || c == L'\r') {
            endLine(i);
            if (c == L'\r' && i + 1 < n && t[i + 1] == L'\n') ++i;
            LineStarts.push_back(i + 1);
            w = 0;
            b = i + 1;
        } else {
            // Texts are capped far below 2^31 code units when loaded.
            w = NextColumn(t, static_cast<int>(i), static_cast<int>(n), w, tabWidth);
            if (static_cast<std::uint16_t>(c) >= 0x300) FontDependentWidths = true;
        }
    }
    endLine(n);

    const size_t lines = LineStarts.size();
    LineStates.resize(lines);
    LineState s = InitialLineState(lang, t, n);
    for (size_t line = 0; line < lines; ++line) {
        LineStates[line] = s;
        TokenizeLine(lang, t + LineStarts[line], LineLengths[line], s, nullptr);
    }
}

void Document::MeasureWidths(int tabWidth)
{
    if (!FontDependentWidths) return;
    if (tabWidth < 1) tabWidth = 1;
    const wchar_t* t = Text.c_str();
    const int n = static_cast<int>(Text.size());
    WidestLine = 0;
    for (size_t line = 0; line < LineStarts.size(); ++line) {
        const size_t start = LineStarts[line];
        const size_t end = start + static_cast<size_t>(LineLengths[line]);
        std::int64_t w = 0;
        for (size_t i = start; i < end; ++i) w = NextColumn(t, static_cast<int>(i), n, w, tabWidth);
        LineWidths[line] = Saturated(w);
        WidestLine = std::max(WidestLine, LineWidths[line]);
    }
}

std::int32_t Document::LineFromOffset(std::uint64_t offset) const
{
    const auto it = std::upper_bound(LineStarts.begin(), LineStarts.end(), offset);
    const auto index = static_cast<std::int64_t>(it - LineStarts.begin()) - 1;
    return static_cast<std::int32_t>(std::max<std::int64_t>(index, 0));
}

bool IsPlainWordChar(wchar_t c)
{
    const std::uint8_t cls = CharClassOf(c);
    if ((cls & (kCharLetter | kCharDigit)) || c == L'_') return true;
    return c >= 0x80 && !(cls & (kCharSpace | kCharPunct));
}

} // namespace orlix
