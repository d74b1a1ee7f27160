#pragma once
// One shown text with everything needed to address it by line: line starts and lengths, widths
// in character cells, the widest line, and the tokenizer state at the start of every line, so
// that any line can be coloured alone. Built in one go; a new text, language or tab width means
// building it again. Its text, lines and states never change afterwards. Only its widths in
// cells, measured with the editor font bound to the glyph-width cache, are measured again when
// the font changes (zoom, DPI, another face), and only in a Document whose text has characters
// whose width depends on the font (MeasureWidths).

#include "defs/Lang.h"
#include "defs/LineBreaks.h"
#include "engine/LineState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlix {

// Widths measured for another font, aside from the Document they belong to (MeasureWidthsFor).
struct MeasuredWidths {
    int TabWidth = 1;
    std::int32_t Widest = 0;
    std::vector<std::int32_t> Lines;  // empty unless the Document keeps every line's width
};

struct Document {
    // Offsets are 32-bit to halve the line index, and a line's measure and tokenizer address its
    // characters with an int: SetText declines longer texts as out of memory.
    static constexpr std::uint64_t kMaxUnits = 0x7FFFFFFFull;

    std::wstring Text;
    std::vector<std::uint32_t> LineStarts;
    std::vector<LineState> LineStates;
    std::int32_t WidestLine = 0;
    // The text holds a character from U+0300 up, whose width in cells depends on the font.
    bool FontDependentWidths = false;
    // Counted with the lines, so that nobody needs another pass over the text for them.
    LineBreakKinds Breaks;
    // Moves on with every SetText and MeasureWidths, to a value no other Document had: what was
    // derived from a Document under another revision is stale. A copy keeps its revision.
    std::uint64_t Revision = 0;


    // Takes over text; tabWidth is at least 1. Breaks are LF, CR and CR LF; breaks, when given,
    // are the text's counted already (by its decoder), which saves a pass over it. Throws
    // bad_alloc for a text beyond kMaxUnits and when memory runs out; Text then still holds the
    // text, so that a caller can give it back to where it came from.
    void SetText(std::wstring text, const Lang& lang, int tabWidth, const LineBreakKinds* breaks = nullptr);

    // Measures WidestLine (and the kept widths) again after the font changed; nothing else
    // changes, and a text whose widths cannot depend on the font is not read. When memory runs
    // out the former widths stay.
    void MeasureWidths(int tabWidth);
    // The same in two steps, so that several Documents change together or not at all: the
    // widths measured for the font now bound, then taken in.
    MeasuredWidths MeasureWidthsFor(int tabWidth) const;
    void TakeWidths(MeasuredWidths&& measured) noexcept;

    std::int32_t LineCount() const { return static_cast<std::int32_t>(LineStarts.size()); }
    const wchar_t* LineText(std::int32_t line) const { return Text.c_str() + LineStarts[line]; }
    // A line's length without its break, read from the line starts and the text rather than
    // kept: a table per line would cost a sixth of the text's own memory.
    std::int32_t LineLength(std::int32_t line) const;

    // The width of a line in cells (saturating at the 32-bit maximum), measured from its text.
    std::int32_t LineWidth(std::int32_t line) const;
    // Every line's width, measured on first use and kept until the text or the font changes: only
    // a wrapped layout needs them all. User-interface thread only.
    const std::vector<std::int32_t>& LineWidths() const;

    // The line holding offset: a line break belongs to the line it ends, an offset past the end
    // to the last line.
    std::int32_t LineFromOffset(std::uint64_t offset) const;

    // Folding and bracket matching (kind is a FoldKind); brackets in comments and strings are
    // told apart by re-tokenizing the visited lines from their stored states.
    bool IsFoldStart(const Lang& lang, int kind, std::int32_t line) const;
    std::int32_t FoldEnd(const Lang& lang, int kind, std::int32_t line) const;
    // FoldEnd of every line, from one pass over the document: collapsing every fold and the
    // fold gutter of a whole document need them all, and FoldEnd line by line rescans the same
    // lines for every start (a brace opened on each of 65,536 lines took minutes).
    std::vector<std::int32_t> FoldEnds(const Lang& lang, int kind) const;
    // FoldEnds where IsFoldStart holds and -1 elsewhere, from the same one pass: the regions that
    // collapse-all folds.
    std::vector<std::int32_t> FoldStartEnds(const Lang& lang, int kind) const;
    std::int64_t MatchBracket(const Lang& lang, std::int64_t offset) const;
    int BracketFoldOpener(const Lang& lang, std::int32_t line) const;
    bool IndentFoldStarts(std::int32_t line) const;
    std::int32_t TrimFoldEnd(std::int32_t start, std::int32_t end) const;

private:
    int tabWidth_ = 1;
    mutable std::vector<std::int32_t> widths_;  // empty until LineWidths() is asked
};

inline std::int32_t Document::LineLength(std::int32_t line) const
{
    const auto at = static_cast<size_t>(line);
    const size_t start = LineStarts[at];
    size_t end = Text.size();
    if (at + 1 < LineStarts.size()) {
        end = LineStarts[at + 1] - 1;  // the break's last character
        if (end > start && Text[end] == L'\n' && Text[end - 1] == L'\r') --end;
    }
    return static_cast<std::int32_t>(end - start);
}

// A word character without any Lang rule: letter or digit, '_', or from U+0080 neither a space
// nor punctuation.
bool IsPlainWordChar(wchar_t c);

// Digits of n written in decimal (1 for 0 to 9), as wide as a gutter of line numbers must be.
inline int DecimalDigits(std::int64_t n)
{
    int digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

} // namespace orlix
