/*
 * Builds a Document's line index, widths and start states from a text, and answers line widths and
 * offsets from them. SetText fills LineStarts, Breaks, WidestLine and LineStates, each written
 * once at its final size. LineWidth measures a line from its text unless LineWidths has kept every
 * width. MeasureWidthsFor measures for a new tab width or font without changing the Document, and
 * TakeWidths swaps the result in, so several Documents can be measured before any of them changes.
 */
#include "engine/Document.h"

#include "defs/CharClass.h"
#include "engine/GlyphWidthCache.h"
#include "engine/LineIndex.h"
#include "engine/StatePass.h"
#include "engine/Tokenizer.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>

namespace orlix {

namespace {
constexpr std::int64_t kMaxWidth = std::numeric_limits<std::int32_t>::max();

std::int32_t Saturated(std::int64_t w) { return static_cast<std::int32_t>(std::min(w, kMaxWidth)); }

// Shared by every Document and starting from 1, so each SetText or TakeWidths gets a revision no
// other call got; the atomic fetch_add keeps values unique across threads.
std::uint64_t NextRevision()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The breaks by kind: LF, CR and CR LF, so that the line index is sized once and never copied
// to grow.
LineBreakKinds CountBreakKinds(const wchar_t* t, size_t n)
{
    LineBreakCounter counter;
    counter.Add(t, 0, n);
    return counter.Kinds();
}

// Cells of the characters [from, to) of a line, tabs included.
std::int64_t CellsOf(const wchar_t* t, size_t from, size_t to, size_t n, int tabWidth)
{
    std::int64_t w = 0;
    // Texts are far below 2^31 units.
    for (size_t i = from; i < to; ++i) w = NextColumn(t, static_cast<int>(i), static_cast<int>(n), w, tabWidth);
    return w;
}

} // namespace

void Document::SetText(std::wstring text, const Lang& lang, int tabWidth, const LineBreakKinds* breaks)
{
    Revision = NextRevision();
    Text = std::move(text);
    if (Text.size() > kMaxUnits) throw std::bad_alloc();
    if (tabWidth < 1) tabWidth = 1;
    tabWidth_ = tabWidth;
    LineStarts.clear();
    LineStates.clear();
    // Swapping with an empty vector frees the memory of the kept widths, where clear would keep
    // its capacity.
    std::vector<std::int32_t>().swap(widths_);
    WidestLine = 0;
    FontDependentWidths = false;

    const wchar_t* t = Text.c_str();
    const size_t n = Text.size();
    // Each table is written once into memory of its final size.
    Breaks = breaks ? *breaks : CountBreakKinds(t, n);
    // One line more than breaks: "a\r\nb\n" has one CrLf and one Lf, so three lines, the last one
    // empty.
    size_t lines = Breaks.CrLf + Breaks.Cr + Breaks.Lf + 1;
    LineIndexWidths index;
    LineLeads leads;
    LeadsToMark(lang, leads);
    if (!IndexLines(t, n, tabWidth, lines, LineStarts, index, &leads)) {
        // Counts given that were not the text's: counted again.
        Breaks = CountBreakKinds(t, n);
        lines = Breaks.CrLf + Breaks.Cr + Breaks.Lf + 1;
        IndexLines(t, n, tabWidth, lines, LineStarts, index, &leads);
    }
    WidestLine = Saturated(index.Widest);
    FontDependentWidths = index.FontDependent;
    LineStates.reserve(lines);
    // Needs the finished LineStarts; leads go along only when LeadsToMark marked some lines.
    AppendLineStartStates(lang, t, n, LineStarts.data(), LineStarts.size(), LineStates,
                          leads.Marks.empty() ? nullptr : &leads);
}

std::int32_t Document::LineWidth(std::int32_t line) const
{
    // Kept widths take precedence over measuring; TakeWidths may have swapped them for those of a
    // new font or tab width.
    if (!widths_.empty()) return widths_[static_cast<size_t>(line)];
    const size_t start = LineStarts[static_cast<size_t>(line)];
    return Saturated(CellsOf(Text.c_str(), start, start + static_cast<size_t>(LineLength(line)), Text.size(), tabWidth_));
}

const std::vector<std::int32_t>& Document::LineWidths() const
{
    if (widths_.empty()) {
        std::vector<std::int32_t> widths;
        widths.reserve(LineStarts.size());
        for (std::int32_t line = 0; line < LineCount(); ++line) widths.push_back(LineWidth(line));
        widths_.swap(widths);
    }
    return widths_;
}

MeasuredWidths Document::MeasureWidthsFor(int tabWidth) const
{
    MeasuredWidths measured;
    measured.TabWidth = std::max(tabWidth, 1);
    if (!FontDependentWidths) return measured;
    const wchar_t* t = Text.c_str();
    const size_t n = Text.size();
    // Per-line widths are measured only when the Document already keeps them; otherwise only
    // Widest is computed, and LineWidths measures every line on its next call.
    const bool kept = !widths_.empty();
    if (kept) measured.Lines.reserve(LineStarts.size());
    for (std::int32_t line = 0; line < LineCount(); ++line) {
        const size_t start = LineStarts[static_cast<size_t>(line)];
        const std::int32_t w =
            Saturated(CellsOf(t, start, start + static_cast<size_t>(LineLength(line)), n, measured.TabWidth));
        measured.Widest = std::max(measured.Widest, w);
        if (kept) measured.Lines.push_back(w);
    }
    return measured;
}

void Document::TakeWidths(MeasuredWidths&& measured) noexcept
{
    if (!FontDependentWidths) return;
    Revision = NextRevision();
    tabWidth_ = measured.TabWidth;
    WidestLine = measured.Widest;
    widths_.swap(measured.Lines);
}

void Document::MeasureWidths(int tabWidth) { TakeWidths(MeasureWidthsFor(tabWidth)); }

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
