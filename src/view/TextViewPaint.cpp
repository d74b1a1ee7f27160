// Painting of the text rows: line bands, selection, occurrences, the bracket pair, guides, the
// text in runs of one style and the collapsed-fold box. Only the visible rows are drawn; a line's
// columns and styles come from the layout cache, which colours it as the whole line colours it.
#include "view/TextView.h"

#include "defs/CharClass.h"
#include "defs/Style.h"
#include "uilang/UiText.h"
#include "view/Drawing.h"
#include "view/ViewTestSeams.h"

#include <algorithm>
#include <limits>
#include <string>

namespace orlix {

namespace {
// Blends of Background toward Foreground (or a style colour) for the derived colours.
constexpr double kOccurrenceBlend = 0.13;
constexpr double kBracketFillBlend = 0.16;
constexpr double kBracketFrameBlend = 0.47;
constexpr double kLineStyleBlend = 0.16;
constexpr double kLineStyleCaretBlend = 0.06;
constexpr double kCurrentAlternateBlend = 0.05;
constexpr double kAlternateBlend = 0.035;
constexpr double kFoldBoxBlend = 0.14;
// Occurrences are marked for selections of this many characters on one line.
constexpr std::uint64_t kMinOccurrence = 2;
// Both bounds are inclusive: OccurrencePattern takes selections of 2 to 128 characters.
constexpr std::uint64_t kMaxOccurrence = 128;
// Kept short lines beyond those that show, before the ones that no longer show are dropped.
constexpr std::int32_t kKeptSlack = 64;
// The fold box: its inset from the row and its padding, at 96 DPI.
constexpr int kFoldBoxInset = 2;
constexpr int kFoldBoxPad = 4;

// Fits a 64-bit column into [0, INT32_MAX] for the column lookups, which take 32 bits: negatives
// become 0 and huge values become the maximum.
std::int32_t ColumnClamp(std::int64_t c)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(c, 0, std::numeric_limits<std::int32_t>::max()));
}

// Fills [x0, x1) of a row, with the ends held inside a band around the client so that far
// columns of a long line stay within GDI's coordinates.
void FillSpan(HDC dc, std::int64_t x0, std::int64_t x1, int top, int bottom, Color color, const RECT& client)
{
    // The band reaches one pixel past each client edge, so a span that runs off the client still
    // fills up to the edge. A span wholly off one side clamps both ends to the same value and
    // draws nothing.
    const std::int64_t lo = std::int64_t{client.left} - 1;
    const std::int64_t hi = std::int64_t{client.right} + 1;
    x0 = std::clamp(x0, lo, hi);
    x1 = std::clamp(x1, lo, hi);
    if (x0 >= x1) return;
    FillRectColor(dc, RECT{static_cast<LONG>(x0), top, static_cast<LONG>(x1), bottom}, color);
}

// Collects the glyphs of one run and draws them with their advances; fonts and the text colour
// change only when a run needs another.
class RunWriter {
public:
    // underline: the link colour, or kNoColor for no link underline.
    RunWriter(HDC dc, const UiResources& ui, PaintBuffers& buffers, Color underline, int textHeight, int dpi)
        : dc_(dc), ui_(ui), glyphs_(buffers.Glyphs), advances_(buffers.Advances), underline_(underline),
          textHeight_(textHeight), dpi_(dpi)
    {
        // The buffers are shared through PaintBuffers and reused for every run, so they must start
        // empty here.
        glyphs_.clear();
        advances_.clear();
    }

    void Add(wchar_t glyph, int advance)
    {
        glyphs_.push_back(glyph);
        advances_.push_back(advance);
    }

    void Flush(std::int64_t x, int top, int style, Color color, std::uint8_t flags)
    {
        if (glyphs_.empty()) return;
        // The style's two low flag bits pick one of the editor fonts. font_ and color_ remember
        // what is selected, so a run in the same font or colour skips the GDI call. A null font
        // keeps whatever font the DC has.
        const HFONT font = ui_.EditorFonts[flags & 3].Get();
        if (font && font != font_) {
            SelectObject(dc_, font);
            font_ = font;
        }
        if (color != color_) {
            SetTextColor(dc_, color);
            color_ = color;
        }
        // The start is held within half the int range, so ExtTextOutW and the underline's right
        // end stay inside int.
        const auto left = static_cast<int>(std::clamp<std::int64_t>(x, INT_MIN / 2, INT_MAX / 2));
        // The advances place each glyph, so a tab's spaces and wide characters take whole cells
        // whatever the font's own widths.
        ExtTextOutW(dc_, left, top, 0, nullptr, glyphs_.data(), static_cast<UINT>(glyphs_.size()), advances_.data());
        if (underline_ != kNoColor && style == Style::Link) {
            std::int64_t width = 0;
            for (const INT a : advances_) width += a;
            // The underline is t pixels thick, at least 1, and ends o pixels above the text's
            // bottom. With t of 1 and a text height of 16, o is 2 and the line starts at top + 14.
            const int t = std::max(1, ScaleForDpi(1, dpi_));
            const int o = std::max(t, textHeight_ / 8);
            const int y = top + textHeight_ - o;
            // In the link colour also where the selection recolours the text.
            FillRectColor(dc_, RECT{left, y, static_cast<LONG>(std::min<std::int64_t>(left + width, INT_MAX / 2)), y + t},
                          underline_);
        }
        glyphs_.clear();
        advances_.clear();
    }

private:
    HDC dc_;
    const UiResources& ui_;
    std::vector<wchar_t>& glyphs_;
    std::vector<INT>& advances_;
    Color underline_;
    int textHeight_;
    int dpi_;
    // These stay unset until a Flush selects a font or colour that differs from them.
    HFONT font_ = nullptr;
    Color color_ = kNoColor;
};

// One row being drawn: its line, the columns it shows and its band of pixels.
struct RowPaint {
    // The frame, line and span are references, so they must outlive the row being drawn.
    HDC Dc;
    const PaintFrame& Frame;
    const PaintLine& Line;
    const RowSpan& Span;
    int Top, Bottom;
    std::int32_t Width;  // the line's columns

    // Maps a column to a pixel: with XBase 40 and 8-px cells, column 5 starts at 80.
    std::int64_t X(std::int64_t column) const { return Span.XBase + column * Frame.Cell; }
    // The offset must lie within the line, since it is made relative to Line.Start and narrowed to
    // 32 bits.
    std::int64_t ColumnOf(std::uint64_t offset) const
    {
        return Line.Columns->ColumnAt(static_cast<std::int32_t>(offset - Line.Start));
    }
    std::uint64_t End() const { return Line.Start + static_cast<std::uint64_t>(Line.Length); }
    // Fills [x0, x1) of the row in color.
    void Fill(std::int64_t x0, std::int64_t x1, Color color) const
    {
        FillSpan(Dc, x0, x1, Top, Bottom, color, Frame.Client);
    }
};

// The columns a row shows and where column 0 lies: one wrap width of them, or all of them from
// the scroll position.
RowSpan RowColumns(const PaintFrame& f, std::int32_t width, std::int32_t sub, std::int32_t wrapCells,
                   std::int32_t scrollX)
{
    // With wrap, row sub shows columns [sub × wrapCells, (sub + 1) × wrapCells), shifted so its
    // first column lands at TextLeft. For example, wrapCells 80 and sub 2 give columns 160 to 240
    // and an XBase of TextLeft minus 160 cells. It is the last row once the line's width fits by
    // its end. Without wrap, a line has one row holding every column.
    RowSpan span;
    if (f.Wrap) {
        span.ColStart = std::int64_t{sub} * wrapCells;
        span.ColEnd = span.ColStart + wrapCells;
        span.XBase = f.TextLeft - span.ColStart * f.Cell;
        span.LastRow = width <= span.ColEnd;
    } else {
        span.ColStart = 0;
        span.ColEnd = std::numeric_limits<std::int32_t>::max();
        span.XBase = std::int64_t{f.TextLeft} - scrollX;
        span.LastRow = true;
    }
    return span;
}

// The characters a row shows: from the first whose column reaches the row's start (so a wide
// character across a wrap column is drawn once, in the upper row), to the first at or past its
// end or the text area's right edge, within the coloured part.
void RowCharacters(const PaintFrame& f, const PaintLine& line, std::int32_t scrollX, RowSpan& span)
{
    const LineColumns& cols = *line.Columns;
    std::int32_t first = 0;
    if (f.Wrap) {
        first = cols.IndexAtColumn(ColumnClamp(span.ColStart));
    } else {
        // Without wrap, the first character is the one at or before the leftmost visible column,
        // so a wide character or tab cut by the left edge is still drawn.
        const std::int32_t c0 = scrollX / f.Cell;
        first = cols.IndexAtColumn(c0);
        if (first > 0 && (first > line.Length || cols.ColumnAt(first) > c0)) --first;
    }
    first = std::min(first, line.Length);
    // A start on a low surrogate moves past it, so a pair is never split.
    if (first > 0 && first < line.Length && IsLowSurrogate(line.Text[first])) ++first;
    const std::int64_t cell = f.Cell;
    // The rightmost column reached, rounded up: 805 px at 8 px a cell is 101.
    const std::int64_t rightColumn = (std::int64_t{f.TextRight} - span.XBase + cell - 1) / cell;
    // The end stops at Tokenized, the count of coloured characters, since the text loop reads a
    // style for each character it draws.
    const std::int32_t endIndex = std::min(cols.IndexAtColumn(ColumnClamp(std::min(span.ColEnd, rightColumn))),
                                           std::min(line.Length, line.Tokenized));
    span.First = first;
    span.End = std::max(first, endIndex);
}

// A row's background: its line's [Lines] Style, the current line's band or the alternate rows'.
Color LineBand(const PaintFrame& f, const PaintLine& line, bool alternateRows)
{
    // Precedence runs from a [Lines] Style, to the caret's line, to odd lines when alternate rows
    // are on. The caret's line counts only with no selection. kNoColor means no band is drawn.
    const Scheme& sc = *f.Colors;
    const bool caretRow = line.Index == f.CaretLine && f.SelStart == f.SelEnd;
    if (line.LineStyle >= 0) {
        const Color band =
            BlendColor(sc.Background, sc.StyleColors[static_cast<size_t>(line.LineStyle)], kLineStyleBlend);
        return caretRow ? BlendColor(band, sc.Foreground, kLineStyleCaretBlend) : band;
    }
    if (caretRow)
        return alternateRows ? BlendColor(sc.CurrentLine, sc.Foreground, kCurrentAlternateBlend) : sc.CurrentLine;
    if (alternateRows && (line.Index & 1))
        return sc.AlternateRow != kNoColor ? sc.AlternateRow
                                           : BlendColor(sc.Background, sc.Foreground, kAlternateBlend);
    return kNoColor;
}

// The selection's part of the row; past the line's end on its last row when the selection
// goes on.
void PaintSelection(const RowPaint& row)
{
    // Nothing is drawn when the selection is empty, ends at or before the line's start, or starts
    // past its end. Columns are clipped to the row's span. When the selection goes on past the
    // line, its last row is filled one column past the text: a width of 10 fills to column 11.
    const PaintFrame& f = row.Frame;
    const std::uint64_t S = row.Line.Start, E = row.End();
    if (f.SelStart == f.SelEnd || f.SelEnd <= S || f.SelStart > E) return;
    const std::int64_t a = std::max(row.ColumnOf(std::max(f.SelStart, S)), row.Span.ColStart);
    std::int64_t b = std::min(row.ColumnOf(std::min(E, f.SelEnd)), row.Span.ColEnd);
    if (f.SelEnd > E && row.Span.LastRow) b = std::max<std::int64_t>(b, std::int64_t{row.Width} + 1);
    if (a < b) row.Fill(row.X(a), row.X(b), f.Selection);
}

// The selected word's other occurrences, within the characters that can show in the row.
void PaintOccurrences(const RowPaint& row, const Lang& lang)
{
    const PaintFrame& f = row.Frame;
    const PaintLine& line = row.Line;
    const LineColumns& cols = *line.Columns;
    const auto pn = static_cast<std::int32_t>(f.Pattern.size());
    // The search reaches pattern length - 1 characters before the row's first, so a match that
    // starts earlier but ends inside the row is found. It ends at Tokenized.
    const std::int32_t from = std::max(0, row.Span.First - pn + 1);
    const std::int32_t to = std::min(line.Tokenized, row.Span.End + pn);
    const std::wstring_view hay(line.Text, static_cast<size_t>(line.Length));
    // Each find starts at q; after a hit, q moves to it and the loop's ++q steps one past, so
    // overlapping matches are found too.
    for (std::int32_t q = from; q + pn <= to; ++q) {
        const size_t hit = hay.substr(0, static_cast<size_t>(to)).find(f.Pattern, static_cast<size_t>(q));
        if (hit == std::wstring_view::npos) break;
        q = static_cast<std::int32_t>(hit);
        // The selection itself is not marked again.
        if (line.Start + static_cast<std::uint64_t>(q) == f.SelStart) continue;
        // In whole-word mode, hits with a word character right before or after them, within the
        // line, are skipped.
        if (f.WholeWord && ((q >= 1 && lang.IsWordChar(line.Text[q - 1])) ||
                            (q + pn < line.Length && lang.IsWordChar(line.Text[q + pn]))))
            continue;
        const std::int64_t a = std::max<std::int64_t>(cols.ColumnAt(q), row.Span.ColStart);
        const std::int64_t b = std::min<std::int64_t>(cols.ColumnAt(q + pn), row.Span.ColEnd);
        if (a < b) row.Fill(row.X(a), row.X(b), f.Occurrence);
    }
}

// The matching bracket pair's cells in the row, filled and framed.
void PaintBracketPair(const RowPaint& row)
{
    const PaintFrame& f = row.Frame;
    // Each offset counts only when it is not negative, falls in this line, and its column falls in
    // this row's span. The cell is filled, then framed by one-pixel edges. Top and bottom use
    // FillSpan directly because Fill always covers the full row height.
    for (const std::int64_t offset : {f.BracketA, f.BracketB}) {
        if (offset < 0 || static_cast<std::uint64_t>(offset) < row.Line.Start ||
            static_cast<std::uint64_t>(offset) >= row.End())
            continue;
        const std::int64_t col = row.ColumnOf(static_cast<std::uint64_t>(offset));
        if (col < row.Span.ColStart || col >= row.Span.ColEnd) continue;
        const std::int64_t l = row.X(col), r = row.X(col + 1);
        row.Fill(l, r, f.BracketFill);
        FillSpan(row.Dc, l, r, row.Top, row.Top + 1, f.BracketFrame, f.Client);
        FillSpan(row.Dc, l, r, row.Bottom - 1, row.Bottom, f.BracketFrame, f.Client);
        row.Fill(l, l + 1, f.BracketFrame);
        row.Fill(r - 1, r, f.BracketFrame);
    }
}

// The caret's column guide, on every row.
void PaintColumnGuide(const RowPaint& row, std::int32_t wrapCells)
{
    const PaintFrame& f = row.Frame;
    // With wrap, the guide sits at the caret's column within one wrap width on every row:
    // wrapCells 80 and column 95 put it 15 cells right of TextLeft. The caller draws it only for a
    // GuideColumn of 0 or more.
    const std::int64_t gx = f.Wrap ? std::int64_t{f.TextLeft} + (f.GuideColumn % wrapCells) * std::int64_t{f.Cell}
                                   : row.X(f.GuideColumn);
    row.Fill(gx, gx + 1, f.Colors->IndentGuide);
}

// Indent guides at the tab stops of the line's leading blanks.
void PaintIndentGuides(const RowPaint& row, int tab)
{
    const PaintLine& line = row.Line;
    std::int32_t blanks = 0;
    // The leading blanks are counted, but not beyond the row's last shown character.
    while (blanks < line.Length && blanks <= row.Span.End && (line.Text[blanks] == L' ' || line.Text[blanks] == L'\t'))
        ++blanks;
    const std::int64_t w = line.Columns->ColumnAt(blanks);
    // Guides fall at each tab multiple strictly inside the indent and never at column 0: tab 4 and
    // an 8-column indent give one guide, at column 4.
    for (std::int64_t k = tab; k < w && k < row.Span.ColEnd && row.X(k) < row.Frame.TextRight; k += tab)
        row.Fill(row.X(k), row.X(k) + 1, row.Frame.Colors->IndentGuide);
}
} // namespace

// The pair is cached on the document, layout generation, caret and text length, and any change to
// one of them recomputes it. Both offsets reset to -1 first, so no match leaves nothing to paint.
void TextView::UpdateBracketPair()
{
    const std::uint64_t length = TextLength();
    const std::uint64_t generation = LayoutGeneration();
    if (BracketDoc == Doc && BracketGeneration == generation && BracketCaret == Caret && BracketTextLength == length)
        return;
    BracketDoc = Doc;
    BracketGeneration = generation;
    BracketCaret = Caret;
    BracketTextLength = length;
    BracketStart = BracketMatch = -1;
    const LangPtr lang = Owner->LangOrPlainText();
    const std::int64_t m = Doc->MatchBracket(*lang, static_cast<std::int64_t>(Caret));
    if (m == -1) return;
    BracketMatch = m;
    const bool atCaret = Caret < length && IsBracketChar(Doc->Text[Caret]);
    // The caret's own bracket is the character at the caret if that is a bracket, else the one
    // before it.
    BracketStart = atCaret ? static_cast<std::int64_t>(Caret) : static_cast<std::int64_t>(Caret) - 1;
}

const LineColumns& TextView::PaintColumns(std::int32_t line) { return Layout().KeptColumns(*Doc, line); }

TextView::PaintedStyles TextView::PaintStyles(std::int32_t line, std::int32_t count)
{
    PaintedStyles painted;
    // painted.Count receives how many characters the layout actually coloured, which PrepareLine
    // stores as Tokenized.
    painted.Styles = Layout().Styles(*Doc, *Owner->LangOrPlainText(), line, count, true, painted.Count);
    return painted;
}

int TextView::PaintLineStyle(std::int32_t line)
{
    // -1 stands for no line style, which is how LineBand reads it.
    if (!Settings().LineBackground) return -1;
    return Layout().LineStyle(*Doc, *Owner->LangOrPlainText(), line);
}

// Counts how many characters of the line need colours for this paint. With wrap, that runs through
// VisibleRows() + 1 rows after sub (sub 0, 30 rows and 80 cells give column 2480). Without wrap,
// it runs two columns past the right edge. One more character covers the one at that column,
// capped at the line's length.
std::int32_t TextView::PaintedPrefix(std::int32_t line, std::int32_t sub)
{
    const LineColumns& columns = PaintColumns(line);
    const std::int64_t cell = std::max(1, Owner->Ui.CellWidth);
    const std::int64_t u = Settings().Wrap && WrapCells > 0 ? (std::int64_t{sub} + VisibleRows() + 1) * WrapCells
                                                        : (std::int64_t{ScrollX} + TextRight()) / cell + 2;
    const std::int32_t k = columns.IndexAtColumn(ColumnClamp(u));
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(Doc->LineLength(static_cast<size_t>(line)), std::int64_t{k} + 1));
}

// Runs after each paint. The cache limit is twice the rows on screen and in the minimap, plus
// kKeptSlack: 40 rows and no minimap give 144. Prune runs only past the limit, keeping the lines
// from the screen's and the minimap's first line to their last.
void TextView::PruneKeptLines()
{
    const std::int32_t rows = RowCount();
    const std::int32_t shown = RowsShown();
    const std::int32_t h = std::max(kMinimapRow, Px(kMinimapRow));
    const std::int32_t minimapRows = Settings().Minimap ? Client().bottom / h + 1 : 0;
    const auto limit = static_cast<size_t>(2 * (shown + minimapRows) + kKeptSlack);
    if (rows <= 0 || Layout().KeptLines() <= limit) return;
    std::int32_t lo = LineOfRow(TopRow).Line;
    std::int32_t hi = LineOfRow(std::min(rows - 1, TopRow + shown)).Line;
    if (Settings().Minimap) {
        const std::int32_t first = MinimapScroll();
        lo = std::min(lo, LineOfRow(first).Line);
        hi = std::max(hi, LineOfRow(std::min(rows - 1, first + minimapRows)).Line);
    }
    Layout().Prune(lo, hi, limit);
}

// Fills the PaintLine from the document and the layout cache; the PaintFrame is not read.
void TextView::PrepareLine(PaintLine& line, std::int32_t index, std::int32_t sub, const PaintFrame&)
{
    line.Index = index;
    line.Start = Doc->LineStarts[static_cast<size_t>(index)];
    line.Length = Doc->LineLength(static_cast<size_t>(index));
    line.Text = Doc->LineText(index);
    line.Columns = &PaintColumns(index);
    // Coloured up to the first character at or past the last column that can show, and one more.
    const PaintedStyles styles = PaintStyles(index, PaintedPrefix(index, sub));
    line.Styles = styles.Styles;
    line.Tokenized = styles.Count;
    line.LineStyle = PaintLineStyle(index);
}

// Returns the selected text as the pattern to mark, or empty. The selection must be 2 to 128
// characters on one line, not all blanks, and free of line breaks. wholeWord is set only when
// every character is a word character and the characters just outside are not; a line break or the
// text's edge counts as outside. The view points into Doc->Text and holds only while that text is
// unchanged.
std::wstring_view TextView::OccurrencePattern(bool& wholeWord) const
{
    wholeWord = false;
    if (!Doc || !Settings().Occurrences) return {};
    const std::uint64_t start = SelectionStart(), end = SelectionEnd();
    const std::uint64_t n = end - start;
    if (n < kMinOccurrence || n > kMaxOccurrence || Doc->LineFromOffset(start) != Doc->LineFromOffset(end - 1))
        return {};
    const std::wstring_view pattern(Doc->Text.data() + start, static_cast<size_t>(n));
    if (std::all_of(pattern.begin(), pattern.end(), IsSpace) || pattern.find_first_of(L"\r\n") != std::wstring_view::npos)
        return {};
    const LangPtr lang = Owner->LangOrPlainText();
    const bool wordChars = std::all_of(pattern.begin(), pattern.end(), [&](wchar_t c) { return lang->IsWordChar(c); });
    const wchar_t* text = Doc->Text.data();
    const bool before = start == 0 || text[start - 1] == L'\r' || text[start - 1] == L'\n' ||
                        !lang->IsWordChar(text[start - 1]);
    const bool after = end >= Doc->Text.size() || !lang->IsWordChar(text[end]);
    wholeWord = wordChars && before && after;
    return pattern;
}

void TextView::Paint(HDC dc, const RECT& client)
{
    // The scheme is held for the whole paint, so f.Colors stays valid.
    const SchemePtr schemeHold = Owner->SchemeOrBuiltin();
    const Scheme& sc = *schemeHold;
    const RECT update = PaintedArea(dc, client);
    // An empty update area returns before anything is drawn. With no document, only the background
    // is drawn.
    if (IsRectEmpty(&update)) return;
    FillRectColor(dc, update, sc.Background);
    FaultPoint(FaultSite::Paint);
    if (!Doc) return;

    // Everything the row helpers need is gathered into the frame once per paint.
    PaintFrame f;
    f.Colors = &sc;
    f.Client = client;
    f.Update = update;
    f.Rows = RowCount();
    f.Visible = VisibleRows();
    f.Gutter = GutterWidth();
    f.TextLeft = TextLeft();
    f.TextRight = TextRight();
    f.Cell = std::max(1, Owner->Ui.CellWidth);
    f.LineHeight = std::max(1, Owner->Ui.LineHeight);
    f.TextHeight = Owner->Ui.TextHeight;
    f.Focused = Window() && GetFocus() == Window();
    f.Wrap = Settings().Wrap && WrapCells > 0;
    f.SelStart = SelectionStart();
    f.SelEnd = SelectionEnd();
    f.CaretLine = Doc->LineFromOffset(Caret);
    if (Settings().ColumnGuide) f.GuideColumn = ColumnOf(Caret);
    // The inactive selection colour is used while the window lacks focus. The derived colours
    // blend Background toward Foreground when the scheme gives none.
    f.Selection = f.Focused ? sc.Selection : sc.SelectionInactive;
    f.Occurrence = sc.OccurrenceColor != kNoColor ? sc.OccurrenceColor
                                                  : BlendColor(sc.Background, sc.Foreground, kOccurrenceBlend);
    f.BracketFill = sc.BracketColor != kNoColor ? sc.BracketColor
                                                : BlendColor(sc.Background, sc.Foreground, kBracketFillBlend);
    f.BracketFrame = sc.BracketBorderColor != kNoColor ? sc.BracketBorderColor
                                                       : BlendColor(sc.Background, sc.Foreground, kBracketFrameBlend);

    // The bracket pair shows only with no selection; with the Cursor setting off, it also needs
    // the caret away from offset 0.
    if (f.SelStart == f.SelEnd && (Settings().Cursor || Caret != 0)) {
        UpdateBracketPair();
        f.BracketA = BracketStart;
        f.BracketB = BracketMatch;
    }

    f.Pattern = OccurrencePattern(f.WholeWord);

    // The first editor font, or the DC's current one when that font is null, is selected for the
    // whole paint, and the previous font is restored afterwards.
    const HGDIOBJ previousFont = SelectObject(dc, Owner->Ui.EditorFonts[0].Get() ? Owner->Ui.EditorFonts[0].Get()
                                                                              : GetCurrentObject(dc, OBJ_FONT));
    SetBkMode(dc, TRANSPARENT);

    // Only the rows the update region reaches, and of those only the ones it touches.
    const std::int32_t firstShown = static_cast<std::int32_t>(f.Update.top / f.LineHeight);
    // Rows are rounded outward: 20-px rows and an update from 45 to 130 start 2 rows below TopRow
    // and end before TopRow + 7, capped at the row count.
    const std::int64_t rowEnd = std::min<std::int64_t>(
        f.Rows, std::int64_t{TopRow} + (f.Update.bottom + f.LineHeight - 1) / f.LineHeight);
    if (f.Update.left < f.TextRight && f.Update.right > f.Gutter) {
        const int saved = SaveDC(dc);
        // The clip keeps rows from spilling into the gutter or the minimap.
        IntersectClipRect(dc, f.Gutter, 0, f.TextRight, client.bottom);
        const LineAndSub top = LineOfRow(TopRow);
        PaintLine line;
        std::int32_t row = TopRow + firstShown;
        for (int y = firstShown * f.LineHeight; row < rowEnd; ++row, y += f.LineHeight) {
            const RECT band{f.Gutter, y, f.TextRight, y + f.LineHeight};
            // Rows outside the clip region are skipped.
            if (!RectVisible(dc, &band)) continue;
            // PrepareLine runs only when the line changes, so a line's wrapped rows share one
            // preparation.
            const LineAndSub at = LineOfRow(row);
            // Coloured as far as a paint of the whole window would, wherever this one starts.
            if (at.Line != line.Index) PrepareLine(line, at.Line, at.Line == top.Line ? top.Sub : 0, f);
            PaintRow(dc, f, line, at.Sub, y);
        }
        RestoreDC(dc, saved);
    }

    // The caret, gutter and minimap are drawn after the rows, outside the text clip. The kept
    // lines are pruned last, after every line this paint needed.
    PaintCaret(dc, f);
    if (f.Update.left < f.Gutter) PaintGutter(dc, f);
    if (previousFont) SelectObject(dc, previousFont);
    if (Settings().Minimap && f.Update.right > f.TextRight) PaintMinimap(dc, client);
    PruneKeptLines();
}

// Layers go bottom to top: band, selection, occurrences, bracket pair, column guide, indent
// guides, text, and finally the fold box on the line's last row. Each later layer paints over the
// earlier ones. Indent guides appear only on a line's first row.
void TextView::PaintRow(HDC dc, const PaintFrame& f, PaintLine& line, std::int32_t sub, int y)
{
    const std::int32_t width = line.Columns->ColumnAt(line.Length);
    RowSpan span = RowColumns(f, width, sub, WrapCells, ScrollX);
    RowCharacters(f, line, ScrollX, span);
    const RowPaint row{dc, f, line, span, y, y + f.LineHeight, width};

    const Color band = LineBand(f, line, Settings().AlternateRows);
    if (band != kNoColor) FillRectColor(dc, RECT{f.Gutter, y, f.TextRight, row.Bottom}, band);
    PaintSelection(row);
    if (!f.Pattern.empty()) PaintOccurrences(row, *Owner->LangOrPlainText());
    PaintBracketPair(row);
    if (f.GuideColumn >= 0) PaintColumnGuide(row, WrapCells);
    const int tab = TabWidth();
    if (Settings().IndentGuides && sub == 0 && tab >= 1) PaintIndentGuides(row, tab);
    PaintRowText(dc, f, line, span, y);
    if (span.LastRow) PaintFoldBox(dc, f, line, span, y);
}

void TextView::PaintFoldBox(HDC dc, const PaintFrame& f, const PaintLine& line, const RowSpan& span, int y)
{
    // Only lines that start a collapsed fold get a box, labelled "..." and, with FoldCount on, the
    // hidden line count.
    const FoldRange* collapsed = CollapsedFoldAt(line.Index);
    if (!collapsed) return;
    const Scheme& sc = *f.Colors;
    std::wstring label = L"...";
    if (Settings().FoldCount) {
        const std::int32_t hidden = collapsed->Last - line.Index;
        label += L" (" + std::to_wstring(hidden) + L" " +
                 (hidden == 1 ? UiText(L"Zeile", L"Line") : UiText(L"Zeilen", L"Lines")) + L")";
    }
    const std::int64_t cell = f.Cell;
    // The box starts one cell after the line's last column and is as wide as the label in cells
    // plus padding. It is skipped when it would start right of the text area.
    const std::int64_t left = span.XBase + (std::int64_t{line.Columns->ColumnAt(line.Length)} + 1) * cell;
    const std::int64_t right = left + Px(kFoldBoxPad) + static_cast<std::int64_t>(label.size()) * cell;
    if (left >= f.TextRight) return;
    const RECT box{static_cast<LONG>(left), y + Px(kFoldBoxInset),
                   static_cast<LONG>(std::min<std::int64_t>(right, INT_MAX / 2)),
                   y + Px(kFoldBoxInset) + f.LineHeight - 2 * Px(kFoldBoxInset)};
    FillRectColor(dc, box, BlendColor(sc.Background, sc.Foreground, kFoldBoxBlend));
    DrawTextIn(dc, label, box, sc.LineNumberActive, Owner->Ui.EditorFonts[0].Get(),
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Draws the row's characters in runs of one style and one selection state, each run a single
// ExtTextOutW through RunWriter.
void TextView::PaintRowText(HDC dc, const PaintFrame& f, const PaintLine& line, const RowSpan& span, int y)
{
    const Scheme& sc = *f.Colors;
    const LineColumns& cols = *line.Columns;
    const std::int64_t cell = f.Cell;
    const std::uint64_t S = line.Start;
    const std::uint64_t E = S + static_cast<std::uint64_t>(line.Length);

    const std::int32_t first = span.First;
    const std::int32_t endIndex = span.End;
    if (first >= endIndex) return;

    std::vector<std::int32_t>& stops = Painting.Stops;
    // stops holds the characters' columns from first on; stop(i) gives character i's start column
    // and stop(i + 1) its end.
    cols.Fill(first, endIndex, stops);
    const auto stop = [&](std::int32_t i) { return std::int64_t{stops[static_cast<size_t>(i - first)]}; };

    // Selected text takes its own colour only when the scheme has one. selA and selB are the
    // selection's indices within the line, and both are 0, an empty range, otherwise.
    const bool selColor = sc.SelectionForeground != kNoColor && f.SelStart != f.SelEnd;
    const std::int64_t selA = selColor && f.SelEnd > S && f.SelStart <= E
                                  ? static_cast<std::int64_t>(std::max(f.SelStart, S) - S) : 0;
    const std::int64_t selB = selColor && f.SelEnd > S && f.SelStart <= E
                                  ? static_cast<std::int64_t>(std::min(E, f.SelEnd) - S) : 0;
    // Text is centred vertically in the row.
    const int top = y + (f.LineHeight - f.TextHeight) / 2;

    RunWriter writer(dc, Owner->Ui, Painting, Settings().LinkUnderline ? sc.StyleColors[Style::Link] : kNoColor,
                     f.TextHeight, Owner->Ui.Dpi);
    std::int32_t runFirst = first;
    // Style numbers at or above kStyleCount are drawn as style 0.
    int runStyle = line.Styles[first] < kStyleCount ? line.Styles[first] : 0;
    bool runSelected = first >= selA && first < selB;
    const auto flush = [&] {
        const std::int64_t rx = span.XBase + std::max(stop(runFirst), span.ColStart) * cell;
        const Color color = runSelected ? sc.SelectionForeground : sc.StyleColors[static_cast<size_t>(runStyle)];
        writer.Flush(rx, top, runStyle, color, sc.StyleFlags[static_cast<size_t>(runStyle)]);
    };
    for (std::int32_t i = first; i < endIndex; ++i) {
        const int style = line.Styles[i] < kStyleCount ? line.Styles[i] : 0;
        const bool selected = i >= selA && i < selB;
        // A run ends where the style or the selection state changes. It is placed at the later of
        // its first column and the row's start.
        if (style != runStyle || selected != runSelected) {
            flush();
            runFirst = i;
            runStyle = style;
            runSelected = selected;
            // A run that would start right of the text area is not drawn.
            if (span.XBase + std::max(stop(i), span.ColStart) * cell >= f.TextRight) return;
        }
        const wchar_t c = line.Text[i];
        const std::int64_t a = stop(i), b = stop(i + 1);
        if (c == L'\t') {
            // A tab becomes one space per cell it covers within the row's span, so a tab split by
            // a wrap is drawn on both rows.
            for (std::int64_t k = std::max(a, span.ColStart); k < std::min(b, span.ColEnd); ++k)
                writer.Add(L' ', static_cast<int>(cell));
        } else if (IsLowSurrogate(c)) {
            // A low surrogate has no advance, so the pair takes the width given to the high
            // surrogate.
            writer.Add(c, 0);
        } else {
            // Control characters below 0x20, and DEL, are drawn as substitute characters from
            // 0x2400 on, so they show instead of acting. Each glyph's advance is its columns times
            // the cell width.
            const wchar_t glyph = c < 0x20 ? static_cast<wchar_t>(0x2400 + c) : c == 0x7F ? wchar_t{0x2421} : c;
            writer.Add(glyph, static_cast<int>((b - a) * cell));
        }
    }
    flush();
}

} // namespace orlix
