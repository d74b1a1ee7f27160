/*
 * Tests Viewer::PrintPages end to end. Each job is built through the viewer's MakePrintJob and
 * handed a recording print target, which logs every text run, line number, page call and, on
 * request, page pixels into a PrintRecord. The fixture gives the viewer a monospace font and a
 * plain document. Show loads text and a language, Job makes a fresh record and target for one job,
 * and Print runs the job and wraps the record in Printed. Printed separates text runs from line
 * numbers and groups the runs into rows by page and y.
 */
#include "RecordingPrintTarget.h"
#include "TextWindowFixture.h"
#include "ViewerTestAccess.h"

#include "defs/LangChoice.h"
#include "defs/Scheme.h"
#include "engine/GlyphWidthCache.h"
#include "plugin/Printing.h"
#include "plugin/Viewer.h"
#include "view/UiResources.h"
#include "view/WinHandles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace orlix {
namespace {

using namespace style_values;
using test::PrintedText;
using test::PrintRecord;
using test::RecordingPrintTarget;

// 8 by 10 inches of printable area.
PrinterMetrics Paper(int dpi = 600, int offset = 100) { return {dpi, dpi, dpi * 8, dpi * 10, offset, offset}; }

// A language with "//" line comments and "int" as a keyword, so "int x // note" prints as three
// runs: keyword, plain text and comment.
std::shared_ptr<const Lang> CommentLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Slashes";
    lang->LineComment = {L"//"};
    lang->WordStyles = {{L"int", Keyword}};
    return lang;
}

// The character height of the printer's normal font at a size in tenths of a point.
LONG FontHeight(int size, int dpi) { return -MulDiv(size, dpi, 720); }

// The outcome of one print. Result stays 1 unless PrintPages sets it; the tests expect 0 for a
// finished job and 1 for a failed one.
struct Printed {
    int Result = 1;
    std::shared_ptr<PrintRecord> Record;
    // Only the document's text runs; line numbers are recorded in the same list but carry the
    // Number flag.
    std::vector<PrintedText> Runs() const
    {
        std::vector<PrintedText> runs;
        for (const auto& t : Record->Texts)
            if (!t.Number) runs.push_back(t);
        return runs;
    }
    std::vector<PrintedText> Numbers() const
    {
        std::vector<PrintedText> numbers;
        for (const auto& t : Record->Texts)
            if (t.Number) numbers.push_back(t);
        return numbers;
    }
    // The text of each row, in order (rows told apart by page and y).
    std::vector<std::wstring> Rows() const
    {
        std::vector<std::wstring> rows;
        int page = -1, y = -1;
        for (const auto& t : Runs()) {
            // Page starts at -1, so the first run always opens a row and rows.back() is never
            // taken on an empty vector. Consecutive runs on the same page and y are joined into
            // one row.
            if (t.Page != page || t.Y != y) rows.emplace_back();
            page = t.Page;
            y = t.Y;
            rows.back() += t.Text;
        }
        return rows;
    }
    // The first advance of the first run, used as the cell width in the tests; this holds only
    // because the font is fixed pitch. Throws through at() when nothing was printed.
    int Cell() const { return Runs().at(0).Advances.at(0); }
};

class PrintPagesTest : public ::testing::Test {
protected:
    // The font name is set before Ui.Create so the created fonts use it. The path mixes both
    // separators, and the document-name test expects only "demo.c" from it. Line numbers start
    // off, so each test that wants them turns them on.
    PrintPagesTest()
    {
        test::Inside(viewer).Ui.FontName = test::kMonoFont;
        viewer.Ui.Create(nullptr, false);
        test::Inside(viewer).FilePath = L"C:\\work\\src/demo.c";
        test::Inside(viewer).Settings.PrintLineNumbers = false;
    }

    // Points the view at the plain document so that jobs made afterwards read this text, with the
    // given language's styles or plain text when none is given.
    void Show(const std::wstring& text, std::shared_ptr<const Lang> lang = nullptr)
    {
        test::Inside(viewer).ActiveLang = lang ? lang : PlainTextLang();
        test::Inside(viewer).PlainDocument->SetText(text, *viewer.ActiveLang, 4);
        test::Inside(viewer.View).Doc = test::Inside(viewer).PlainDocument.get();
    }

    // Each job gets a new PrintRecord, so nothing from an earlier print shows up. The job owns the
    // target; the raw pointer kept here lets tests set failures or pixel capture before printing.
    // The defaults of 0 for start and end print the whole document, as the tests show.
    std::unique_ptr<PrintJob> Job(int flags, const RECT* margins, PrinterMetrics metrics = Paper(),
                                  std::uint64_t start = 0, std::uint64_t end = 0)
    {
        record = std::make_shared<PrintRecord>();
        auto target = std::make_unique<RecordingPrintTarget>(record, metrics);
        this->target = target.get();
        return viewer.MakePrintJob(std::move(target), flags, margins, start, end);
    }

    // The viewer takes the double-width font; answers the cell its jobs print on a page without
    // margins.
    int UseWideFont()
    {
        // Recreates the UI fonts with the double-width face, then prints "x" with no margins and
        // no offset to measure the cell. Show(L"x") replaces the document, so callers must call
        // Show again afterwards.
        test::Inside(viewer).Ui.FontName = test::kWideFont;
        viewer.Ui.Create(nullptr, false);
        Show(L"x");
        const RECT none{0, 0, 0, 0};
        return Print(0, &none, Paper(600, 0)).Cell();
    }

    Printed Print(int flags = 0, const RECT* margins = nullptr, PrinterMetrics metrics = Paper(),
                  std::uint64_t start = 0, std::uint64_t end = 0)
    {
        auto job = Job(flags, margins, metrics, start, end);
        Printed printed;
        printed.Result = Viewer::PrintPages(*job);
        printed.Record = record;
        // PrintPages must release the job's printer whether it succeeds or fails.
        EXPECT_FALSE(job->Printer);  // released on the way out
        return printed;
    }

    Viewer viewer;
    std::shared_ptr<PrintRecord> record;
    RecordingPrintTarget* target = nullptr;
};

// Margins are in thousandths of an inch from the paper edge, so the printable offset is
// subtracted. At 600 dpi with an offset of 100, a margin of 500 gives 300 - 100 = 200, and the
// right edge is 4800 + 100 - 300 = 4600. A left margin of 3001, a negative right margin or no
// margins at all give the same 200 and 4600. At 300 dpi with offset 75, margins of 1000 and 2000
// give 225 and 525.
TEST_F(PrintPagesTest, MarginsPlaceTheTextArea)
{
    Show(std::wstring(400, L'a'));
    struct Case {
        RECT Margins;
        bool Given;
        PrinterMetrics Metrics;
        int Left, Top, Right;
    };
    const PrinterMetrics narrow{600, 600, 3600, 6000, 100, 100};
    const Case cases[] = {
        {{500, 500, 500, 500}, true, Paper(), 200, 200, 4800 + 100 - 300},
        {{3001, 500, 500, 500}, true, Paper(), 200, 200, 4600},
        {{500, 500, -1, 500}, true, Paper(), 200, 200, 4600},
        {{}, false, Paper(), 200, 200, 4600},
        {{0, 0, 0, 0}, true, Paper(), 0, 0, 4800},
        {{1000, 2000, 1000, 500}, true, Paper(300, 75), 225, 525, 2400 + 75 - 300},
        {{2500, 500, 2500, 500}, true, narrow, 1400, 200, 3700 - 1500},
        // Less than an inch of width left: the whole printable area.
        {{3000, 500, 3000, 500}, true, narrow, 0, 0, 3600},
    };
    // With margins of 2500 on 6 inches, 1700 - 100 = 1400 to 2200 remains. With 3000 on each side
    // only 200 dots remain, and the job falls back to the full area from 0 to 3600.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Margins.left << "," << c.Margins.right << " given " << c.Given);
        const Printed p = Print(kPrintWrap, c.Given ? &c.Margins : nullptr, c.Metrics);
        ASSERT_EQ(p.Result, 0);
        const auto runs = p.Runs();
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs[0].X, c.Left);
        EXPECT_EQ(runs[0].Y, c.Top);
        // Wrapped rows hold as many cells as fit between left and right.
        EXPECT_EQ(p.Rows()[0].size(), static_cast<std::size_t>((c.Right - c.Left) / p.Cell()));
    }
}

// 1000 lines need four digits. The numbers are right-aligned in a box 4 cells wide, and one blank
// cell follows, so the text begins 5 cells after the left edge at 200.
TEST_F(PrintPagesTest, LineNumbersEndOneCellBeforeTheText)
{
    std::wstring text;
    for (int i = 1; i <= 1000; ++i) text += L"x" + std::to_wstring(i) + L"\n";
    text.pop_back();
    Show(text);
    test::Inside(viewer).Settings.PrintLineNumbers = true;
    const RECT margins{500, 500, 500, 500};
    const Printed p = Print(0, &margins);
    ASSERT_EQ(p.Result, 0);
    const int c = p.Cell();
    const auto numbers = p.Numbers();
    ASSERT_EQ(numbers.size(), 1000u);
    EXPECT_EQ(numbers.front().Text, L"1");
    EXPECT_EQ(numbers.back().Text, L"1000");
    EXPECT_EQ(numbers.front().Box.left, 200);
    EXPECT_EQ(numbers.front().Box.right, 200 + 4 * c);  // a gutter of 5 cells
    EXPECT_EQ(p.Runs().front().X, 200 + 5 * c);
    EXPECT_EQ(numbers.front().Color, FindScheme(viewer.Settings().LightScheme, false)->LineNumber);
    EXPECT_EQ(numbers.front().Font.lfWeight, FW_NORMAL);
    // Each line is a single run, so the n-th number must share its y with the n-th run.
    for (const auto& n : numbers) ASSERT_EQ(n.Y, p.Runs()[&n - numbers.data()].Y);
}

// The dark flag and the viewer's active scheme are switched, yet keyword and comment colours must
// still come from the light scheme.
TEST_F(PrintPagesTest, ColoursComeFromTheLightSchemeAlsoInADarkViewer)
{
    Show(L"int x // note", CommentLang());
    const SchemePtr light = FindScheme(viewer.Settings().LightScheme, false);
    for (const bool dark : {false, true}) {
        test::Inside(viewer).Ui.Dark = dark;
        test::Inside(viewer).ActiveScheme = FindScheme(dark ? viewer.Settings().DarkScheme : viewer.Settings().LightScheme, dark);
        const Printed p = Print();
        ASSERT_EQ(p.Result, 0);
        const auto runs = p.Runs();
        ASSERT_GE(runs.size(), 2u);
        EXPECT_EQ(runs.front().Text, L"int");
        EXPECT_EQ(runs.front().Color, light->StyleColors[Keyword]);
        EXPECT_EQ(runs.back().Text, L"// note");
        EXPECT_EQ(runs.back().Color, light->StyleColors[Comment]);
        EXPECT_NE(runs.back().Color, runs.front().Color);
    }
}

TEST_F(PrintPagesTest, FontsFollowTheStyleFlags)
{
    Show(L"int x // note", CommentLang());
    // The scheme is copied from the job's own Colors, changed and put back before printing, so the
    // job prints with this copy.
    auto job = Job(0, nullptr);
    auto scheme = std::make_shared<Scheme>(*job->Colors);
    scheme->StyleFlags[Keyword] = kStyleBold;
    scheme->StyleFlags[Text] = 0;
    scheme->StyleFlags[Comment] = kStyleBold | kStyleItalic;
    job->Colors = scheme;
    ASSERT_EQ(Viewer::PrintPages(*job), 0);
    struct Expect {
        std::wstring Text;
        LONG Weight;
        BYTE Italic;
    };
    const Expect expected[] = {{L"int", FW_BOLD, 0}, {L" x ", FW_NORMAL, 0}, {L"// note", FW_BOLD, 1}};
    ASSERT_EQ(record->Texts.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& t = record->Texts[i];
        EXPECT_EQ(t.Text, expected[i].Text);
        EXPECT_EQ(t.Font.lfWeight, expected[i].Weight) << i;
        EXPECT_EQ(t.Font.lfItalic, expected[i].Italic) << i;
        // 90 tenths of a point (9 pt) at 600 dpi gives a height of -75.
        EXPECT_EQ(t.Font.lfHeight, FontHeight(90, 600));
        EXPECT_STREQ(t.Font.lfFaceName, test::kMonoFont);
        EXPECT_EQ(t.Font.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
    }
    // A face that is not installed gives way to the fallback.
    test::Inside(viewer).Ui.FontName = L"No Such Face Anywhere";
    EXPECT_EQ(Job(0, nullptr)->FontFace, L"Consolas");
}

// The cell is measured at 9 pt on a page without margins, then a 300-cell line is printed on areas
// of 100, 200 and 300 cells.
TEST_F(PrintPagesTest, ShrinkingFitsTheWidestLineOnce)
{
    Show(L"x");
    const RECT none{0, 0, 0, 0};
    const int c = Print(0, &none, Paper(600, 0)).Cell();
    Show(std::wstring(300, L'a') + L"\nb");
    struct Case {
        int Flags;
        int AreaCells;  // the text area's width in cells of the 9 pt font
        int Size;
    };
    // Shrinking scales 90 by area / widest line: 100 cells give 30, which is raised to 40; 200
    // cells give 60. Wrapping or no shrink flag keeps 90, and every run of a job shares one
    // height.
    const Case cases[] = {
        {kPrintShrink, 100, 40},  // 30 is raised to 4 pt, and no second shrink follows
        {kPrintShrink, 200, 60},
        {kPrintShrink, 300, 90},  // fits already
        {kPrintShrink | kPrintWrap, 100, 90},
        {0, 100, 90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << k.Flags << " cells " << k.AreaCells);
        const PrinterMetrics metrics{600, 600, k.AreaCells * c, 6000, 0, 0};
        const Printed p = Print(k.Flags, &none, metrics);
        ASSERT_EQ(p.Result, 0);
        std::set<LONG> heights;
        for (const auto& t : p.Record->Texts) heights.insert(t.Font.lfHeight);
        EXPECT_EQ(heights, std::set<LONG>{FontHeight(k.Size, 600)});
    }
}

TEST_F(PrintPagesTest, ShrinkingAHugeLineDoesNotOverflow)
{
    // The product of cell width and widest line passes 32 bits.
    Show(L"x");
    // With a widest line of 512 Mi cells the size still comes out at the 40 floor instead of a
    // wrapped product.
    test::Inside(viewer).PlainDocument->WidestLine = 512 * 1024 * 1024;
    const Printed p = Print(kPrintShrink);
    ASSERT_EQ(p.Result, 0);
    EXPECT_EQ(p.Record->Texts.at(0).Font.lfHeight, FontHeight(40, 600));
}

TEST_F(PrintPagesTest, WrappingMakesRowsOfTheColumns)
{
    const RECT none{0, 0, 0, 0};
    Show(L"x");
    const int c = Print(0, &none, Paper(600, 0)).Cell();
    const PrinterMetrics hundred{600, 600, 100 * c, 6000, 0, 0};
    Show(std::wstring(250, L'w') + L"\n\nz");
    // Three lines need one digit plus one blank cell, so 100 columns leave 98 for text, and 250
    // cells wrap as 98, 98 and 54.
    test::Inside(viewer).Settings.PrintLineNumbers = true;  // 2 cells: 98 columns
    Printed p = Print(kPrintWrap, &none, hundred);
    ASSERT_EQ(p.Result, 0);
    EXPECT_EQ(p.Rows(), (std::vector<std::wstring>{std::wstring(98, L'w'), std::wstring(98, L'w'),
                                                   std::wstring(54, L'w'), L"z"}));
    // Numbers are per line, not per wrapped row; the empty second line prints no run, only its
    // number.
    ASSERT_EQ(p.Numbers().size(), 3u);  // the empty line still takes a numbered row
    EXPECT_EQ(p.Numbers()[1].Text, L"2");
    // The gap from the third wrapped row to the empty line's number equals the gap from that
    // number to the next, so the empty line takes exactly one row height.
    EXPECT_EQ(p.Numbers()[2].Y - p.Numbers()[1].Y, p.Numbers()[1].Y - p.Runs()[2].Y);

    test::Inside(viewer).Settings.PrintLineNumbers = false;
    p = Print(kPrintWrap, &none, hundred);
    EXPECT_EQ(p.Rows().size(), 4u);  // 3 rows of 250 cells on 100 columns, then "z"
    EXPECT_EQ(p.Rows()[2].size(), 50u);
    // Without wrapping a row shows what fits and the rest is cut.
    p = Print(0, &none, hundred);
    EXPECT_EQ(p.Rows(), (std::vector<std::wstring>{std::wstring(100, L'w'), L"z"}));
}

// 99 cells of "a" plus a two-cell ideograph make 101 cells on 100 columns, and "b" makes 102. The
// ideograph stays whole at the end of the first row.
TEST_F(PrintPagesTest, AWideCharacterOnAWrapBoundaryPrintsOnItsFirstRowOnly)
{
    const RECT none{0, 0, 0, 0};
    const int c = UseWideFont();
    Show(std::wstring(99, L'a') + L"\x4E2D" + L"b");
    ASSERT_EQ(test::Inside(viewer).PlainDocument->WidestLine, 102);  // the ideograph takes two cells
    const Printed p = Print(kPrintWrap, &none, PrinterMetrics{600, 600, 100 * c, 6000, 0, 0});
    ASSERT_EQ(p.Result, 0);
    EXPECT_EQ(p.Rows(), (std::vector<std::wstring>{std::wstring(99, L'a') + L"\x4E2D", L"b"}));
    // Its second half would be the next row's first cell.
    EXPECT_EQ(p.Runs().back().X, c);
}

// A wrapped job counts its pages as it lays its rows out, with its own measures: a font bound to
// the shared glyph-width cache after the job was made changes neither.
TEST_F(PrintPagesTest, TheCountedPagesAreThePrintedOnesAfterAnotherFontIsBound)
{
    const RECT none{0, 0, 0, 0};
    // The job is made while the wide font is bound. The other font is bound only afterwards, so a
    // job that measured with the shared cache at print time would see each ideograph as four cells
    // and more rows.
    const int c = UseWideFont();
    std::wstring text;
    for (int i = 0; i < 200; ++i) text += std::wstring(40, L'\x4E2D') + L"\n";
    Show(text);
    auto job = Job(kPrintWrap, &none, PrinterMetrics{600, 600, 100 * c, 6000, 0, 0});
    // With a cell of one pixel every character from U+0300 up measures four cells.
    UniqueFont other(CreateUiFont(test::kMonoFont, 100, FW_NORMAL, 96, false));
    ASSERT_TRUE(other.Valid());
    GlyphWidthCache::Instance().Bind(other.Get(), 1);
    const int result = Viewer::PrintPages(*job);
    GlyphWidthCache::Instance().Unbind(other.Get());
    ASSERT_EQ(result, 0);
    const Printed p{result, record};
    // 40 ideographs of two cells each make 80 cells, which fit on 100 columns, so each line is one
    // row. The job's atomic page count must equal the pages actually started.
    EXPECT_EQ(p.Rows().size(), 200u);  // 80 cells on 100 columns: a row a line
    EXPECT_GT(record->Pages, 1);
    EXPECT_EQ(job->Pages.load(), record->Pages);
}

// A character outside the BMP that ends on the last column stays whole on its row, wrapped or not.
TEST_F(PrintPagesTest, ASurrogatePairEndingOnTheLastColumnPrintsWholeOnItsRow)
{
    const RECT none{0, 0, 0, 0};
    const int c = UseWideFont();
    const std::wstring pair = L"\xD83D\xDE00";
    Show(pair);
    // The pair's width is measured alone, then padded with "a" so the line is exactly 100 cells.
    const int cells = test::Inside(viewer).PlainDocument->WidestLine;
    ASSERT_GE(cells, 1);
    const std::wstring line = std::wstring(static_cast<std::size_t>(100 - cells), L'a') + pair;
    Show(line + L"\nb");
    ASSERT_EQ(test::Inside(viewer).PlainDocument->WidestLine, 100);
    for (const int flags : {kPrintWrap, 0}) {
        SCOPED_TRACE(flags ? "wrapped" : "not wrapped");
        const Printed p = Print(flags, &none, PrinterMetrics{600, 600, 100 * c, 6000, 0, 0});
        ASSERT_EQ(p.Result, 0);
        EXPECT_EQ(p.Rows(), (std::vector<std::wstring>{line, L"b"}));
    }
}

TEST_F(PrintPagesTest, ASelectionPrintsFromTheLeftEdgeWithItsLineNumbers)
{
    std::wstring text;
    for (int i = 1; i <= 14; ++i) text += L"line " + std::to_wstring(i) + L" text\n";
    Show(text);
    test::Inside(viewer).Settings.PrintLineNumbers = true;
    const Document& doc = *test::Inside(viewer).PlainDocument;
    const std::uint64_t start = doc.LineStarts[9] + 5;
    const std::uint64_t end = doc.LineStarts[11];
    const Printed p = Print(0, nullptr, Paper(), start, end);
    ASSERT_EQ(p.Result, 0);
    EXPECT_EQ(p.Rows(), (std::vector<std::wstring>{L"10 text", L"line 11 text"}));
    ASSERT_EQ(p.Numbers().size(), 2u);
    EXPECT_EQ(p.Numbers()[0].Text, L"10");
    EXPECT_EQ(p.Numbers()[1].Text, L"11");
    const auto runs = p.Runs();
    const auto line11 = std::find_if(runs.begin(), runs.end(), [&](const auto& t) { return t.Y != runs[0].Y; });
    ASSERT_NE(line11, runs.end());
    EXPECT_EQ(runs[0].X, line11->X);  // line 10 starts at the left edge too
}

TEST_F(PrintPagesTest, TabsAndControlsPrintAsSpaces)
{
    Show(L"abc\tx\x01y\t\tz");
    const Printed p = Print();
    ASSERT_EQ(p.Result, 0);
    ASSERT_EQ(p.Rows().size(), 1u);
    // Tab stops fall every 4 columns. "abc" plus a tab ends at 4; x, the control as a space and y
    // reach 7; two tabs reach 8 and 12, giving 5 spaces before z. Each advance is one cell.
    EXPECT_EQ(p.Rows()[0], L"abc x y" + std::wstring(5, L' ') + L"z");
    const int c = p.Cell();
    for (const auto& t : p.Runs())
        for (const int advance : t.Advances) EXPECT_EQ(advance, c);
}

TEST_F(PrintPagesTest, RowsAreNeverSplitAcrossPages)
{
    Show(L"x");
    const RECT margins{500, 500, 500, 500};
    // 10 inches, less a margin of 200 dots at the top and one at the bottom.
    const PrinterMetrics metrics = Paper();
    // In printable coordinates the bottom edge is 6000 + 100 - 300 = 5800.
    const int bottom = metrics.Height + 100 - 300;
    Show(std::wstring(L"one\ntwo"));
    Printed p = Print(0, &margins, metrics);
    ASSERT_EQ(p.Result, 0);
    EXPECT_EQ(p.Record->Pages, 1);
    // The row height is taken from the two-line print, then 2 * perPage + 1 lines fill two pages
    // and put one row on a third.
    const int rowHeight = p.Runs()[1].Y - p.Runs()[0].Y;
    const int perPage = (bottom - 200) / rowHeight;
    std::wstring text;
    for (int i = 0; i < 2 * perPage + 1; ++i) text += L"r\n";
    text.pop_back();
    Show(text);
    p = Print(0, &margins, metrics);
    ASSERT_EQ(p.Result, 0);
    EXPECT_EQ(p.Record->Pages, 3);
    for (const auto& t : p.Runs()) ASSERT_LE(t.Y + rowHeight, bottom);
    // The first row of page 2 starts at the top margin, and no row on any page crosses the bottom
    // edge.
    EXPECT_EQ(p.Runs()[perPage].Page, 2);
    EXPECT_EQ(p.Runs()[perPage].Y, 200);
    EXPECT_EQ(p.Record->Calls,
              (std::vector<std::wstring>{L"StartDoc", L"StartPage", L"EndPage", L"StartPage", L"EndPage",
                                         L"StartPage", L"EndPage", L"EndDoc"}));
}

TEST_F(PrintPagesTest, EmptyJobsAndTheDocumentName)
{
    // A selection of nothing but a line break prints no page.
    Show(L"a\nb");
    // Offsets 1 to 2 select only the line break: the document is started and ended with no page.
    Printed p = Print(0, nullptr, Paper(), 1, 2);
    EXPECT_EQ(p.Result, 0);
    EXPECT_EQ(p.Record->Calls, (std::vector<std::wstring>{L"StartDoc", L"EndDoc"}));
    EXPECT_EQ(p.Record->DocumentName, L"demo.c");
    // One empty line: one page with one numbered row.
    Show(L"");
    test::Inside(viewer).Settings.PrintLineNumbers = true;
    // An empty document still prints one page, and its only text is the number 1.
    p = Print();
    EXPECT_EQ(p.Result, 0);
    EXPECT_EQ(p.Record->Pages, 1);
    ASSERT_EQ(p.Record->Texts.size(), 1u);
    EXPECT_EQ(p.Record->Texts[0].Text, L"1");
}

TEST_F(PrintPagesTest, AFailedPageCallAbortsTheDocument)
{
    std::wstring text;
    for (int i = 0; i < 300; ++i) text += L"row\n";  // several pages
    Show(text);
    struct Case {
        const wchar_t* Call;
        int At;
        std::vector<std::wstring> Calls;
    };
    // FailAt picks the occurrence of the named call that fails. A failed StartDoc ends the job
    // with no AbortDoc; a failure after StartDoc is followed by AbortDoc, and PrintPages returns
    // 1.
    const Case cases[] = {
        {L"StartDoc", 1, {L"StartDoc"}},
        {L"StartPage", 1, {L"StartDoc", L"StartPage", L"AbortDoc"}},
        {L"StartPage", 2, {L"StartDoc", L"StartPage", L"EndPage", L"StartPage", L"AbortDoc"}},
        {L"EndPage", 1, {L"StartDoc", L"StartPage", L"EndPage", L"AbortDoc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Call << " " << c.At);
        auto job = Job(0, nullptr);
        target->FailCall = c.Call;
        target->FailAt = c.At;
        EXPECT_EQ(Viewer::PrintPages(*job), 1);
        EXPECT_EQ(record->Calls, c.Calls);
    }
    Show(L"one page");
    auto job = Job(0, nullptr);
    // The same rule holds for the closing call: a failed EndDoc is followed by AbortDoc.
    target->FailCall = L"EndDoc";
    target->FailAt = 1;
    EXPECT_EQ(Viewer::PrintPages(*job), 1);
    EXPECT_EQ(record->Calls.back(), L"AbortDoc");
}

TEST_F(PrintPagesTest, PagesAreDrawnIntoThePage)
{
    Show(L"int x // note", CommentLang());
    // At 150 dpi with no offset the page bitmap is 1200 by 1500 pixels. Pixel capture must be
    // switched on before printing, and pages is read after PrintPages.
    auto job = Job(0, nullptr, Paper(150, 0));
    target->Pixels = true;
    const auto pages = target->PagePixels;
    ASSERT_EQ(Viewer::PrintPages(*job), 0);
    ASSERT_EQ(pages->size(), 1u);
    // Some pixel of the comment, past "int x ", has the comment's colour.
    const auto comment = record->Texts.back();
    const Color want = FindScheme(viewer.Settings().LightScheme, false)->StyleColors[Comment];
    // COLORREF keeps red in its low byte, so the channels are swapped into 0xRRGGBB to compare
    // with the low 24 bits of each pixel.
    const std::uint32_t rgb = (GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want);
    const int width = Paper(150, 0).Width;
    int hits = 0;
    // The scan covers 40 pixel rows below the run's y and the 7 cells of "// note".
    for (int y = comment.Y; y < comment.Y + 40; ++y)
        for (int x = comment.X; x < comment.X + 7 * comment.Advances[0]; ++x)
            hits += ((*pages)[0][std::size_t(y) * width + x] & 0xFFFFFF) == rgb;
    EXPECT_GT(hits, 0);
}

}  // namespace
}  // namespace orlix
