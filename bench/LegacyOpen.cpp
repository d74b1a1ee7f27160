/*
 * Rebuilds a LegacyDocument in two passes: a scan of the characters records each line's start,
 * length and width in cells, then each line is tokenized in turn.
 */
#include "LegacyOpen.h"

#include "engine/GlyphWidthCache.h"
#include "engine/Tokenizer.h"

#include <algorithm>
#include <limits>

namespace orlix::bench {

void LegacySetText(LegacyDocument& doc, std::wstring text, const Lang& lang, int tabWidth)
{
    // Widths saturate at the int32 maximum instead of wrapping.
    constexpr std::int64_t kMaxWidth = std::numeric_limits<std::int32_t>::max();
    constexpr size_t kTypicalLineLength = 32;
    doc = LegacyDocument();
    doc.Text = std::move(text);
    const wchar_t* t = doc.Text.c_str();
    const size_t n = doc.Text.size();
    const size_t expected = n / kTypicalLineLength + 1;
    doc.LineStarts.reserve(expected);
    doc.LineLengths.reserve(expected);
    doc.LineWidths.reserve(expected);
    doc.LineStarts.push_back(0);
    std::int64_t w = 0;
    size_t b = 0;
    const auto endLine = [&](size_t i) {
        doc.LineLengths.push_back(static_cast<std::int32_t>(i - b));
        const auto width = static_cast<std::int32_t>(std::min(w, kMaxWidth));
        doc.LineWidths.push_back(width);
        doc.WidestLine = std::max(doc.WidestLine, width);
    };
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = t[i];
        if (c == L'\t') {
            // A tab moves to the next multiple of tabWidth: at width 5 with tabWidth 4, w becomes
            // 8.
            w += tabWidth - w % tabWidth;
        } else if (c == L'\n' || c == L'\r') {
            endLine(i);
            // CR LF counts as one break; a lone CR or LF also ends a line.
            if (c == L'\r' && i + 1 < n && t[i + 1] == L'\n') ++i;
            doc.LineStarts.push_back(i + 1);
            w = 0;
            b = i + 1;
        } else if (static_cast<std::uint16_t>(c) < 0x300) {
            ++w;
        } else {
            w += GlyphCells(t, static_cast<int>(i), static_cast<int>(n));
        }
    }
    // The last line is always recorded, so empty text gives one line of length 0.
    endLine(n);
    const size_t lines = doc.LineStarts.size();
    doc.LineStates.resize(lines);
    LineState s = InitialLineState(lang, t, n);
    for (size_t line = 0; line < lines; ++line) {
        // The state is stored before tokenizing, so each entry is the state its line starts in.
        doc.LineStates[line] = s;
        TokenizeLine(lang, t + doc.LineStarts[line], doc.LineLengths[line], s, nullptr);
    }
}

}  // namespace orlix::bench
