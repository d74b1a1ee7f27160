#include "plugin/Printing.h"
#include "plugin/Viewer.h"

#include "engine/GlyphWidthCache.h"
#include "engine/Tokenizer.h"
#include "view/ViewTestSeams.h"
#include "view/UiResources.h"
#include "view/WinHandles.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace orlix {

namespace {

// A run is drawn once it holds this many characters, so its buffers stay small on long rows.
constexpr std::size_t kMaxRunChars = 1024;
// Thousandths of an inch per inch: the unit of the margins.
constexpr int kMilsPerInch = 1000;

struct Area {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
};

Area TextArea(const PrinterMetrics& m, const PrintJob& job)
{
    RECT margins = job.Margins;
    bool valid = job.MarginsGiven;
    for (const LONG v : {margins.left, margins.top, margins.right, margins.bottom})
        if (v < 0 || v > kMaxPrintMargin) valid = false;
    if (!valid) margins = {kDefaultPrintMargin, kDefaultPrintMargin, kDefaultPrintMargin, kDefaultPrintMargin};
    Area a;
    a.Left = MulDiv(margins.left, m.DpiX, kMilsPerInch) - m.OffsetX;
    if (a.Left < 1) a.Left = 0;
    a.Top = MulDiv(margins.top, m.DpiY, kMilsPerInch) - m.OffsetY;
    if (a.Top < 1) a.Top = 0;
    a.Right = std::min(m.Width + m.OffsetX - MulDiv(margins.right, m.DpiX, kMilsPerInch), m.Width);
    a.Bottom = std::min(m.Height + m.OffsetY - MulDiv(margins.bottom, m.DpiY, kMilsPerInch), m.Height);
    if (a.Right - a.Left < m.DpiX || a.Bottom - a.Top < m.DpiY) a = Area{0, 0, m.Width, m.Height};
    return a;
}

// The four printer fonts, indexed by a style's font flags (bit 0 bold, bit 1 italic).
struct PrintFonts {
    std::array<UniqueFont, 4> Fonts;

    bool Make(const std::wstring& face, int size, int dpiY)
    {
        for (int flags = 0; flags < 4; ++flags) {
            Fonts[flags].Reset(CreateUiFont(face, size, (flags & kStyleBold) ? FW_BOLD : FW_NORMAL, dpiY,
                                            (flags & kStyleItalic) != 0, FIXED_PITCH | FF_MODERN));
            if (!Fonts[flags].Valid()) return false;
        }
        return true;
    }
};

// Puts the DC's own font back before the printer fonts go.
class FontRestore {
public:
    explicit FontRestore(HDC dc) noexcept : dc_(dc), font_(GetCurrentObject(dc, OBJ_FONT)) {}
    ~FontRestore()
    {
        if (font_) SelectObject(dc_, font_);
    }
    FontRestore(const FontRestore&) = delete;
    FontRestore& operator=(const FontRestore&) = delete;

private:
    HDC dc_;
    HGDIOBJ font_;
};

struct CharMetrics {
    int Cell = 0;       // tmAveCharWidth
    int RowHeight = 0;  // tmHeight + tmHeight / 8
};

CharMetrics Measure(HDC dc, HFONT normal)
{
    SelectObject(dc, normal);
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(dc, &tm)) return {};
    return {tm.tmAveCharWidth, tm.tmHeight + tm.tmHeight / 8};
}

// Lays rows out on pages and draws runs into them. A failed page call or a stop ends the
// document: AbortDoc, and no more pages.
class PageWriter {
public:
    PageWriter(PrintJob& job, const PrintFonts& fonts, const Area& area, const CharMetrics& metrics)
        : job_(job), target_(*job.Printer), dc_(target_.Dc()), fonts_(fonts), scheme_(*job.Colors), area_(area),
          metrics_(metrics), gutterWidth_(job.GutterCells * metrics.Cell),
          columns_(std::max(1, (area.Width() - gutterWidth_) / metrics.Cell)), wrap_((job.Flags & kPrintWrap) != 0)
    {
    }

    bool Failed() const { return failed_; }
    int Columns() const { return columns_; }
    // Prints Document line `line` from column from to column to; on the selection's first line
    // the text starts at the left edge from the cell of `from`.
    void Line(std::int32_t line, int from, int to, bool startAtFrom);
    // Ends the last page and the document: false when the system refused.
    bool Finish();

private:
    void BeginRow(std::int32_t row, std::int32_t line);
    void FlushRun();
    void Select(int fontFlags, Color color);
    void Fail();

    PrintJob& job_;
    PrintTarget& target_;
    HDC dc_;
    const PrintFonts& fonts_;
    const Scheme& scheme_;
    Area area_;
    CharMetrics metrics_;
    int gutterWidth_;
    int columns_;
    bool wrap_;
    bool pageOpen_ = false;
    bool failed_ = false;
    int page_ = 0;
    int y_ = 0;
    int rowY_ = 0;
    int fontFlags_ = -1;
    Color color_ = kNoColor;
    std::vector<std::uint8_t> styles_;
    std::vector<wchar_t> run_;
    std::vector<int> advances_;
    std::uint8_t runStyle_ = 0;
    int runCell_ = 0;  // the run's first cell within its row
};

void PageWriter::Fail()
{
    if (!failed_) target_.AbortDocument();
    failed_ = true;
}

void PageWriter::Select(int fontFlags, Color color)
{
    if (fontFlags != fontFlags_) {
        SelectObject(dc_, fonts_.Fonts[fontFlags].Get());
        fontFlags_ = fontFlags;
    }
    if (color != color_) {
        SetTextColor(dc_, color);
        color_ = color;
    }
}

// Rows are never split across pages: one that does not fit starts the next page.
void PageWriter::BeginRow(std::int32_t row, std::int32_t line)
{
    if (failed_) return;
    if (job_.Stop.load(std::memory_order_relaxed)) return Fail();
    if (!pageOpen_ || y_ + metrics_.RowHeight > area_.Bottom) {
        if (pageOpen_ && target_.EndPage() <= 0) return Fail();
        pageOpen_ = false;
        ++page_;
        job_.Page.store(page_);
        if (job_.Pages.load() < page_) job_.Pages.store(page_);
        if (target_.StartPage() <= 0) return Fail();
        pageOpen_ = true;
        SetBkMode(dc_, TRANSPARENT);
        // A new page may come with the DC's defaults again.
        fontFlags_ = -1;
        color_ = kNoColor;
        y_ = area_.Top;
    }
    rowY_ = y_;
    y_ += metrics_.RowHeight;
    if (row != 0 || job_.GutterCells == 0) return;
    // By hand: swprintf for each of millions of lines is a good part of a long job.
    wchar_t number[16];
    int length = 0;
    for (std::uint32_t n = static_cast<std::uint32_t>(line) + 1; n != 0 || length == 0; n /= 10)
        number[length++] = static_cast<wchar_t>(L'0' + n % 10);
    std::reverse(number, number + length);
    Select(0, scheme_.LineNumber);
    const RECT box{area_.Left, rowY_, area_.Left + gutterWidth_ - metrics_.Cell, rowY_ + metrics_.RowHeight};
    target_.DrawNumber(box, number, length);
}

void PageWriter::FlushRun()
{
    if (run_.empty()) return;
    if (!failed_) {
        const std::size_t style = runStyle_ < kStyleCount ? runStyle_ : 0;
        Select(scheme_.StyleFlags[style] & (kStyleBold | kStyleItalic), scheme_.StyleColors[style]);
        target_.DrawRun(area_.Left + gutterWidth_ + runCell_ * metrics_.Cell, rowY_, run_.data(),
                        static_cast<int>(run_.size()), advances_.data());
    }
    run_.clear();
    advances_.clear();
}

void PageWriter::Line(std::int32_t line, int from, int to, bool startAtFrom)
{
    const Document& doc = *job_.Text;
    const wchar_t* text = doc.LineText(line);
    const int length = doc.LineLength(line);
    styles_.assign(static_cast<std::size_t>(length), 0);
    FaultPoint(FaultSite::Build);
    LineState state = static_cast<std::size_t>(line) < doc.LineStates.size() ? doc.LineStates[line] : LineState{};
    TokenizeLineWithRules(*job_.Language, text, length, state, styles_.data());

    const int tabWidth = std::max(1, job_.TabWidth);
    const auto cellsAt = [&](int i, std::int64_t cell) {
        return static_cast<int>(NextColumn(text, i, length, cell, tabWidth, *job_.Measures) - cell);
    };
    std::int64_t cell = 0;
    if (startAtFrom)
        for (int i = 0; i < from; ++i) cell += cellsAt(i, cell);
    const std::int64_t firstCell = cell;

    std::int64_t row = -1;
    std::int64_t rowStart = 0;  // the row's first cell, counted from firstCell
    std::int64_t rowEnd = 0;    // past its last; no division per character
    for (int i = from; i < to && !failed_; ++i) {
        const int cells = cellsAt(i, cell);
        const std::int64_t start = cell - firstCell;
        cell += cells;
        const wchar_t c = text[i];
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // The second half of a pair stays with its first, which may have ended the row.
        const bool pairEnd = low && i > from && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
        // A character belongs to the row it starts in, also when it reaches into the next.
        if (start >= rowEnd && !pairEnd) {
            const std::int64_t charRow = start / columns_;
            if (!wrap_ && charRow > 0) break;
            FlushRun();
            while (row < charRow && !failed_) BeginRow(static_cast<std::int32_t>(++row), line);
            rowStart = charRow * columns_;
            rowEnd = rowStart + columns_;
        }
        const int inRow = static_cast<int>(start - rowStart);
        const std::uint8_t style = styles_[static_cast<std::size_t>(i)];
        if (!run_.empty() && (style != runStyle_ || (run_.size() >= kMaxRunChars && !low))) FlushRun();
        if (run_.empty()) {
            runStyle_ = style;
            runCell_ = inRow;
        }
        if (c == L'\t') {
            // Spaces for the cells the tab covers, up to the row's end.
            const int spaces = std::min(cells, columns_ - inRow);
            for (int k = 0; k < spaces; ++k) {
                run_.push_back(L' ');
                advances_.push_back(metrics_.Cell);
            }
        } else {
            run_.push_back(c < L' ' ? L' ' : c);
            advances_.push_back(cells * metrics_.Cell);
        }
    }
    FlushRun();
    // Rows with no character starting in them still take their place, and an empty range one row.
    const std::int64_t span = cell - firstCell;
    const std::int64_t rows = wrap_ ? std::max<std::int64_t>(1, (span + columns_ - 1) / columns_) : 1;
    while (row + 1 < rows && !failed_) BeginRow(static_cast<std::int32_t>(++row), line);
}

bool PageWriter::Finish()
{
    if (failed_) return false;
    if (pageOpen_ && target_.EndPage() <= 0) {
        Fail();
        return false;
    }
    pageOpen_ = false;
    if (target_.EndDocument() <= 0) {
        Fail();
        return false;
    }
    return true;
}

// The range of a line that a job prints: columns from..to, and whether the text starts at the
// left edge from the cell of from (the selection's first line). False: the line is left out.
struct LineRange {
    int From = 0;
    int To = 0;
    bool StartAtFrom = false;
};

bool RangeOf(const PrintJob& job, std::int32_t line, std::int32_t first, std::int32_t last, LineRange& range)
{
    const Document& doc = *job.Text;
    const int length = doc.LineLength(line);
    range = {0, length, false};
    if (job.SelectionStart >= job.SelectionEnd) return true;
    const auto lineStart = static_cast<std::int64_t>(doc.LineStarts[line]);
    const auto start = static_cast<std::int64_t>(job.SelectionStart);
    const auto end = static_cast<std::int64_t>(job.SelectionEnd);
    range.From = static_cast<int>(std::clamp<std::int64_t>(start - lineStart, 0, length));
    if (end - lineStart < length) range.To = static_cast<int>(std::max<std::int64_t>(0, end - lineStart));
    if (range.From >= range.To && (line == first || line == last)) return false;
    range.To = std::max(range.From, range.To);
    range.StartAtFrom = line == first;
    return true;
}

// The pages a job takes, as the writer lays its rows out: rows are never split, so a page holds
// as many as fit, and at least one. Wrapped rows need each line measured in cells first.
int CountPages(const PrintJob& job, std::int32_t first, std::int32_t last, const Area& area, const CharMetrics& metrics,
               int columns)
{
    const Document& doc = *job.Text;
    const bool wrap = (job.Flags & kPrintWrap) != 0;
    const int tabWidth = std::max(1, job.TabWidth);
    std::int64_t rows = 0;
    for (std::int32_t line = first; line <= last; ++line) {
        if (job.Stop.load(std::memory_order_relaxed)) return 0;
        LineRange range;
        if (!RangeOf(job, line, first, last, range)) continue;
        if (!wrap) {
            ++rows;
            continue;
        }
        const wchar_t* text = doc.LineText(line);
        const int length = doc.LineLength(line);
        std::int64_t cell = 0;
        std::int64_t firstCell = 0;
        for (int i = 0; i < range.To; ++i) {
            if (i == range.From && range.StartAtFrom) firstCell = cell;
            if (i < range.From && !range.StartAtFrom) continue;
            cell = NextColumn(text, i, length, cell, tabWidth, *job.Measures);
        }
        if (range.From >= range.To && range.StartAtFrom) firstCell = cell;
        rows += std::max<std::int64_t>(1, (cell - firstCell + columns - 1) / columns);
    }
    const std::int64_t perPage = std::max(1, (area.Bottom - area.Top) / metrics.RowHeight);
    return static_cast<int>(std::min<std::int64_t>(INT32_MAX, (rows + perPage - 1) / perPage));
}

int Render(PrintJob& job)
{
    if (!job.Printer || !job.Text || !job.Language || !job.Colors || !job.Measures) return 1;
    const Document& doc = *job.Text;
    PrintTarget& target = *job.Printer;
    const HDC dc = target.Dc();
    if (!dc) return 1;
    const PrinterMetrics m = target.Metrics();
    const Area area = TextArea(m, job);

    PrintFonts fonts;
    const FontRestore restore(dc);  // destroyed first, so the fonts are no longer selected
    int size = kPrintFontSize;
    if (!fonts.Make(job.FontFace, size, m.DpiY)) return 1;
    CharMetrics metrics = Measure(dc, fonts.Fonts[0].Get());
    if ((job.Flags & kPrintShrinkMask) == kPrintShrink && metrics.Cell > 0) {
        // 64-bit: a line of hundreds of millions of cells overflows 32 bits.
        const std::int64_t widest = std::max<std::int32_t>(1, doc.WidestLine);
        const std::int64_t needed = static_cast<std::int64_t>(metrics.Cell) * (widest + job.GutterCells);
        if (needed > area.Width()) {
            size = static_cast<int>(std::max<std::int64_t>(kMinPrintFontSize, size * std::int64_t{area.Width()} / needed));
            if (!fonts.Make(job.FontFace, size, m.DpiY)) return 1;
            metrics = Measure(dc, fonts.Fonts[0].Get());
        }
    }
    if (metrics.Cell < 1 || metrics.RowHeight < 1) return 1;

    if (target.StartDocument(job.DocumentName.c_str()) <= 0) return 1;
    SetBkMode(dc, TRANSPARENT);

    std::int32_t first = 0;
    std::int32_t last = doc.LineCount() - 1;
    const bool selection = job.SelectionStart < job.SelectionEnd;
    if (selection) {
        first = doc.LineFromOffset(job.SelectionStart);
        last = doc.LineFromOffset(job.SelectionEnd);
    }
    PageWriter writer(job, fonts, area, metrics);
    job.Pages.store(CountPages(job, first, last, area, metrics, writer.Columns()));
    for (std::int32_t line = first; line <= last && !writer.Failed(); ++line) {
        LineRange range;
        if (RangeOf(job, line, first, last, range)) writer.Line(line, range.From, range.To, range.StartAtFrom);
    }
    return writer.Finish() ? 0 : 1;
}

}  // namespace

int Viewer::PrintPages(PrintJob& job)
{
    int result = 1;
    try {
        result = Render(job);
    } catch (const std::bad_alloc&) {
        // Out of memory for a line's buffers: the job fails, the host lives on.
        job.OutOfMemory = true;
        result = 1;
    } catch (...) {
        result = 1;
    }
    job.Printer.reset();
    return result;
}

DWORD WINAPI PrintThreadProc(void* parameter)
{
    auto* job = static_cast<PrintJob*>(parameter);
    job->Result.store(Viewer::PrintPages(*job));
    return 0;
}

}  // namespace orlix
