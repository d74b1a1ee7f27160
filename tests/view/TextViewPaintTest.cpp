// Pixel facts of the painted text window: a scheme of distinct colours, DejaVu Sans Mono, the
// window focused, read back from the window's DC after UpdateWindow. Positions come from the
// measured cell, line height, text height and gutter width; bands are read on a row's top pixel
// line, which no glyph reaches.
#include "ChildProcess.h"
#include "DibSurface.h"
#include "PaintCapture.h"
#include "TestScheme.h"
#include "TextWindowFixture.h"

#include "defs/Scheme.h"
#include "defs/Style.h"
#include "uilang/UiText.h"
#include "view/Drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>

namespace orlix::test {
namespace {

constexpr Color kMarker = Rgb(1, 2, 3);

std::shared_ptr<Lang> CodeLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Code";
    lang->Folding = L"braces";
    lang->LineComment = {L"//"};
    lang->String = L"\"";
    lang->Links = {L"http://"};
    lang->HasOwnLinks = true;
    lang->WordStyles[L"int"] = Style::Keyword;
    return lang;
}

class PaintTest : public ::testing::Test {
protected:
    PaintTest()
    {
        scheme_ = TestScheme();
        w.Viewer.ActiveScheme = scheme_;
        w.ResizeClient(600, 20 * w.Line());
        SetForegroundWindow(w.Lister().Window());
        SetFocus(w.View.Window());
        PumpMessages();
    }

    // The client area as shown, after a paint over a marker colour.
    DibSurface& Capture() { return capture_.Capture(w.View.Window(), kMarker); }

    // Whether some pixel of the cells [c0, c1) of a visible row has exactly the colour.
    bool CellsHave(const DibSurface& d, int row, int c0, int c1, Color color) const
    {
        for (int y = row * w.Line(); y < (row + 1) * w.Line(); ++y)
            for (int x = w.XOf(c0); x < w.XOf(c1); ++x)
                if (d.Pixel(x, y) == color) return true;
        return false;
    }
    // A band colour on the top pixel line of a row, at a cell.
    Color Band(const DibSurface& d, int row, int column) const
    {
        return d.Pixel(w.XOf(column) + w.Cell() / 2, row * w.Line());
    }

    // Whether some pixel of a row's gutter has exactly the colour.
    bool CellsHaveGutter(const DibSurface& d, int row, Color color) const
    {
        for (int y = row * w.Line(); y < (row + 1) * w.Line(); ++y)
            for (int x = 0; x < w.View.GutterWidth(); ++x)
                if (d.Pixel(x, y) == color) return true;
        return false;
    }

    TextWindowFixture w;
    std::shared_ptr<Scheme> scheme_;
    PaintCapture capture_;
};

TEST_F(PaintTest, EveryPixelIsWrittenWithAndWithoutDocument)
{
    ASSERT_EQ(GetFocus(), w.View.Window());
    DibSurface& empty = Capture();
    RECT all{0, 0, empty.Width(), empty.Height()};
    EXPECT_EQ(empty.CountOtherThan(kBackground, all), 0);

    w.Show(L"int x; // note\n\"text\"\n", CodeLang());
    w.Viewer.Minimap = true;
    w.View.RelayoutAndInvalidateAll();
    DibSurface& shown = Capture();
    int markers = 0;
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x) markers += shown.Pixel(x, y) == kMarker;
    EXPECT_EQ(markers, 0);
}

TEST_F(PaintTest, TokensShowTheirColours)
{
    w.Show(L"int x; // note\nx \"str\" y\nsee http://a.example/b now\n", CodeLang());
    w.View.SetCaret(w.Doc.Text.size(), false);
    DibSurface& d = Capture();
    EXPECT_TRUE(CellsHave(d, 0, 0, 3, kKeyword));
    EXPECT_FALSE(CellsHave(d, 0, 0, 3, kComment));
    EXPECT_TRUE(CellsHave(d, 0, 7, 14, kComment));
    EXPECT_FALSE(CellsHave(d, 0, 7, 14, kKeyword));
    EXPECT_TRUE(CellsHave(d, 1, 2, 7, kString));
    EXPECT_FALSE(CellsHave(d, 1, 0, 1, kString));
    EXPECT_TRUE(CellsHave(d, 2, 4, 24, kLink));
    EXPECT_FALSE(CellsHave(d, 2, 0, 3, kLink));
}

// The pixels of one colour in a row's cells.
int CountColour(const DibSurface& d, int x0, int x1, int y0, int y1, Color color)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += d.Pixel(x, y) == color;
    return n;
}

TEST_F(PaintTest, BoldAndItalicFollowTheStyleFlags)
{
    w.Show(L"int int\n", CodeLang());
    w.View.SetCaret(4, false);
    const auto ink = [&](std::uint8_t flags) {
        scheme_->StyleFlags[Style::Keyword] = flags;
        DibSurface& d = Capture();
        std::vector<Color> pixels;
        for (int y = 0; y < w.Line(); ++y)
            for (int x = w.XOf(0); x < w.XOf(3); ++x) pixels.push_back(d.Pixel(x, y));
        return pixels;
    };
    const auto normal = ink(0);
    const auto bold = ink(kStyleBold);
    const auto italic = ink(kStyleItalic);
    const auto count = [](const std::vector<Color>& p) { return std::count(p.begin(), p.end(), kKeyword); };
    EXPECT_GT(count(bold), count(normal));
    EXPECT_NE(italic, normal);
    EXPECT_NE(italic, bold);
}

TEST_F(PaintTest, TabsAreBlankAndControlsShowPictures)
{
    w.Show(std::wstring(L"a\tb\n") + L'\0' + L"\x1b\x7f\n", nullptr);
    w.View.SetCaret(w.Doc.Text.size(), false);
    DibSurface& d = Capture();
    // The tab covers columns 1-3: nothing but background there.
    const RECT tab{w.XOf(1), 0, w.XOf(4), w.Line()};
    EXPECT_EQ(d.CountOtherThan(kBackground, tab), 0);
    EXPECT_TRUE(CellsHave(d, 0, 4, 5, kText));
    // Each picture draws ink in its own cell, unlike a space.
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(CellsHave(d, 1, c, c + 1, kText)) << c;
}

TEST_F(PaintTest, LinkUnderlineIsOneLineBelowTheText)
{
    w.Show(L"http://a.example/b\n\n", CodeLang());
    w.View.SetCaret(w.Doc.Text.size(), false);
    const int th = w.Viewer.Ui.TextHeight;
    const int top = (w.Line() - th) / 2;
    const int o = std::max(1, th / 8);
    w.Viewer.LinkUnderline = false;
    DibSurface& plain = Capture();
    const int without = CountColour(plain, w.XOf(0), w.XOf(18), top + th - o, top + th - o + 1, kLink);
    w.Viewer.LinkUnderline = true;
    DibSurface& lined = Capture();
    const int with = CountColour(lined, w.XOf(0), w.XOf(18), top + th - o, top + th - o + 1, kLink);
    EXPECT_EQ(with, 18 * w.Cell());
    EXPECT_LT(without, with);

    // Selected, with a selection foreground: the text takes it, the line keeps the link colour.
    constexpr Color kSelectedText = Rgb(10, 100, 10);
    scheme_->SelectionForeground = kSelectedText;
    Inside(w.View).Select(0, 18);
    DibSurface& selected = Capture();
    EXPECT_EQ(CountColour(selected, w.XOf(0), w.XOf(18), top + th - o, top + th - o + 1, kLink), 18 * w.Cell());
    EXPECT_TRUE(CellsHave(selected, 0, 0, 18, kSelectedText));
    scheme_->SelectionForeground = kNoColor;
}

// A token's colour is the text's and the language's alone: a word that the right edge cuts has
// the colour it has when shown whole, on a short line and on a long one, whichever paint of the
// line came first.
TEST_F(PaintTest, ATokenCutByTheRightEdgeHasItsWholeColour)
{
    constexpr Color kFunction = Rgb(150, 0, 150);
    scheme_->StyleColors[Style::Function] = kFunction;
    auto lang = CodeLang();
    lang->Preprocessor = L"#";
    // The token starts two cells before the right edge of the gutter the language gives.
    w.Show(L"x\n", lang);
    const int at = (w.View.TextRight() - w.View.TextLeft()) / w.Cell() - 2;
    ASSERT_GT(at, 30);
    constexpr int kScroll = 20;
    struct Case {
        const char* Name;
        std::wstring Line;
        Color Expected;
    };
    const std::wstring call = L"a_function_with_a_long_name(x);";
    const Case cases[] = {
        {"a call", std::wstring(static_cast<size_t>(at), L' ') + call, kFunction},
        {"an include", L"#include" + std::wstring(static_cast<size_t>(at - 8), L' ') + L"<bits/a_long_header_name.h>",
         kString},
        {"a call on a long line", std::wstring(static_cast<size_t>(at), L' ') + call + std::wstring(6000, L'y'),
         kFunction},
    };
    const auto rowPixels = [&](const DibSurface& d) {
        std::vector<Color> pixels;
        for (int y = 0; y < w.Line(); ++y)
            for (int x = w.View.GutterWidth(); x < w.View.TextRight(); ++x) pixels.push_back(d.Pixel(x, y));
        return pixels;
    };
    for (const Case& c : cases) {
        w.Show(c.Line + L"\nx\n", lang);
        w.View.SetCaret(w.Doc.Text.size(), false);
        DibSurface& d = Capture();
        EXPECT_TRUE(CellsHave(d, 0, at, at + 2, c.Expected)) << c.Name;
        const std::vector<Color> first = rowPixels(d);
        // Scrolled so that the token shows whole, then back: the edge shows what it showed.
        w.View.ScrollTo(kScroll * w.Cell(), 0);
        EXPECT_TRUE(CellsHave(Capture(), 0, at - kScroll, at - kScroll + 2, c.Expected)) << c.Name;
        w.View.ScrollTo(0, 0);
        EXPECT_EQ(rowPixels(Capture()), first) << c.Name;
    }
}

TEST_F(PaintTest, LineBands)
{
    auto lang = CodeLang();
    lang->LineStyles[L"error"] = Style::Comment;
    struct Case {
        const char* name;
        bool alternate, lineBackground, select;
        int row;
        Color expected;
    };
    const Color blended = BlendColor(kBackground, kComment, 0.16);
    const Case cases[] = {
        {"current line", false, false, false, 0, kCurrentLine},
        {"no current line with a selection", false, false, true, 0, kBackground},
        {"even line", true, false, false, 2, kBackground},
        {"odd line, blend", true, false, false, 1, BlendColor(kBackground, kForeground, 0.035)},
        {"current line among alternates", true, false, false, 0, BlendColor(kCurrentLine, kForeground, 0.05)},
        {"log line", false, true, false, 3, blended},
        {"log line with the caret", false, true, false, 4, BlendColor(blended, kForeground, 0.06)},
        {"log rule off", false, false, false, 3, kBackground},
    };
    w.Show(L"a\nb\nc\nerror one\nerror two\n", lang);
    for (const Case& c : cases) {
        w.Viewer.AlternateRows = c.alternate;
        w.Viewer.LineBackground = c.lineBackground;
        const std::uint64_t caretLine = c.row == 4 ? 4 : 0;
        Inside(w.View).Place(w.Doc.LineStarts[caretLine]);
        if (c.select) Inside(w.View).Caret = Inside(w.View).Anchor + 1;
        EXPECT_EQ(Band(Capture(), c.row, 2), c.expected) << c.name;
    }
}

TEST_F(PaintTest, AlternateRowSlot)
{
    scheme_->AlternateRow = Rgb(0, 255, 0);
    w.Viewer.AlternateRows = true;
    w.Show(L"a\nb\nc\n", nullptr);
    EXPECT_EQ(Band(Capture(), 1, 0), Rgb(0, 255, 0));
}

TEST_F(PaintTest, SelectionCoversOneCellPastEachSelectedLine)
{
    w.Show(L"abc\n\nxy\n", nullptr);
    Inside(w.View).Select(1, w.Doc.LineStarts[2] + 1);
    DibSurface& d = Capture();
    EXPECT_EQ(Band(d, 0, 0), kBackground);
    EXPECT_EQ(Band(d, 0, 1), kSelection);
    EXPECT_EQ(Band(d, 0, 3), kSelection);  // the line break
    EXPECT_EQ(Band(d, 0, 4), kBackground);
    EXPECT_EQ(Band(d, 1, 0), kSelection);  // an empty line
    EXPECT_EQ(Band(d, 1, 1), kBackground);
    EXPECT_EQ(Band(d, 2, 0), kSelection);
    EXPECT_EQ(Band(d, 2, 1), kBackground);

    SetFocus(nullptr);
    PumpMessages();
    EXPECT_EQ(Band(Capture(), 0, 1), kSelectionInactive);
    SetFocus(w.View.Window());
    PumpMessages();

    scheme_->SelectionForeground = Rgb(255, 255, 0);
    DibSurface& coloured = Capture();
    EXPECT_TRUE(CellsHave(coloured, 0, 1, 3, Rgb(255, 255, 0)));
    EXPECT_FALSE(CellsHave(coloured, 0, 0, 1, Rgb(255, 255, 0)));
}

TEST_F(PaintTest, Occurrences)
{
    const Color occurrence = BlendColor(kBackground, kForeground, 0.13);
    struct Case {
        const wchar_t* text;
        std::uint64_t start, end;
        std::vector<int> marked, unmarked;  // columns on the first row
    };
    const Case cases[] = {
        {L"foo foobar foo", 0, 3, {11, 12, 13}, {4, 5, 6, 0}},     // a whole word: whole words only
        {L"foo foobar foo", 0, 2, {4, 5, 11, 12}, {0, 6, 2}},      // part of a word: substrings
        {L"f foo f", 0, 1, {}, {2, 6}},                            // one character: nothing
        {L"a   b   c", 1, 3, {}, {5, 6}},                          // spaces only: nothing
        {L"aaaa", 0, 2, {2, 3}, {}},                               // overlapping matches count
    };
    for (const Case& c : cases) {
        w.Show(c.text, nullptr);
        Inside(w.View).Select(c.start, c.end);
        DibSurface& d = Capture();
        for (int col : c.marked) EXPECT_EQ(Band(d, 0, col), occurrence) << c.text << " col " << col;
        for (int col : c.unmarked) EXPECT_NE(Band(d, 0, col), occurrence) << c.text << " col " << col;
    }
}

TEST_F(PaintTest, BracketPair)
{
    const Color fill = BlendColor(kBackground, kForeground, 0.16);
    const Color frame = BlendColor(kBackground, kForeground, 0.47);
    w.Show(L"(x)\n", CodeLang());
    Inside(w.View).Place(3);
    DibSurface& d = Capture();
    for (int col : {0, 2}) {
        const int l = w.XOf(col), r = w.XOf(col + 1);
        EXPECT_EQ(d.Pixel(l + w.Cell() / 2, 1), fill) << col;
        EXPECT_EQ(d.Pixel(l + w.Cell() / 2, 0), frame);
        EXPECT_EQ(d.Pixel(l + w.Cell() / 2, w.Line() - 1), frame);
        EXPECT_EQ(d.Pixel(l, w.Line() / 2 - 3), frame);
        EXPECT_EQ(d.Pixel(r - 1, w.Line() / 2 - 3), frame);
    }
    EXPECT_NE(d.Pixel(w.XOf(1) + w.Cell() / 2, 1), fill);

    Inside(w.View).Anchor = 0;  // a selection hides the pair
    EXPECT_NE(Band(Capture(), 0, 2), frame);

    // The same length, another text: the pair is looked up again.
    w.Show(L"xx()\n", CodeLang());
    Inside(w.View).Place(3);
    DibSurface& again = Capture();
    EXPECT_NE(again.Pixel(w.XOf(0) + w.Cell() / 2, 1), fill);
    EXPECT_EQ(again.Pixel(w.XOf(2) + w.Cell() / 2, 1), fill);
}

TEST_F(PaintTest, ColumnAndIndentGuides)
{
    w.Viewer.IndentGuides = true;
    w.Viewer.ColumnGuide = true;
    w.Show(L"        x\nabcdefghij\n", nullptr);  // tab width 4
    Inside(w.View).Place(w.Doc.LineStarts[1] + 6);
    DibSurface& d = Capture();
    EXPECT_EQ(d.Pixel(w.XOf(4), 0), kIndentGuide);
    EXPECT_NE(d.Pixel(w.XOf(8), 0), kIndentGuide);  // not at the text itself
    EXPECT_NE(d.Pixel(w.XOf(4), w.Line()), kIndentGuide);
    EXPECT_EQ(d.Pixel(w.XOf(6), 0), kIndentGuide);  // the column guide on every row
    EXPECT_EQ(d.Pixel(w.XOf(6), 2 * w.Line()), kIndentGuide);

    // With wrap the column guide sits at the caret column within its row.
    w.Viewer.Wrap = true;
    w.Show(std::wstring(300, L'a'), nullptr);
    w.View.RelayoutAndInvalidateAll();
    const int wrapCells = Inside(w.View).WrapCells;
    Inside(w.View).Place(static_cast<std::uint64_t>(wrapCells + 3));
    EXPECT_EQ(Capture().Pixel(w.XOf(3), 0), kIndentGuide);
}

// The width of the fold box on a pixel line: from its fill's first pixel to its last.
int FoldBoxWidth(const DibSurface& d, int y, int from)
{
    const Color box = BlendColor(kBackground, kForeground, 0.14);
    int left = -1, right = -1;
    for (int x = from; x < d.Width(); ++x)
        if (d.Pixel(x, y) == box) {
            if (left < 0) left = x;
            right = x;
        }
    return left < 0 ? 0 : right - left + 1;
}

TEST_F(PaintTest, FoldBoxCountsHiddenLines)
{
    std::wstring text = L"{\n";
    for (int i = 0; i < 12; ++i) text += L"x\n";
    text += L"}\n{\ny\n}\n";
    struct Case {
        bool count;
        int line;
        const wchar_t* label;
    };
    const Case cases[] = {
        {false, 0, L"..."},
        {true, 0, L"... (13 Lines)"},
        {true, 14, L"... (2 Lines)"},
    };
    for (const Case& c : cases) {
        w.Viewer.FoldCount = c.count;
        w.Show(text, CodeLang());
        w.View.Collapse(c.line);
        w.View.SetCaret(0, false);
        DibSurface& d = Capture();
        const int row = w.View.RowOfLine(c.line) - Inside(w.View).TopRow;
        const int width = FoldBoxWidth(d, row * w.Line() + w.Line() / 2, w.XOf(1));
        EXPECT_EQ(width, w.View.Px(4) + static_cast<int>(std::wcslen(c.label)) * w.Cell()) << c.label;
    }
}

TEST_F(PaintTest, FoldBoxSaysLineForOne)
{
    w.Viewer.FoldCount = true;
    w.Show(L"{\nx\n}\n", CodeLang());
    w.View.Collapse(0);
    DibSurface& d = Capture();
    // The fold (0, 2) hides two lines; a fold (0, 1) one.
    EXPECT_EQ(FoldBoxWidth(d, w.Line() / 2, w.XOf(1)), w.View.Px(4) + 13 * w.Cell());  // "... (2 Lines)"
    w.View.Expand(0);
    Inside(w.View).CollapsedFolds.push_back({0, 1});
    w.View.RebuildHidden();
    EXPECT_EQ(FoldBoxWidth(Capture(), w.Line() / 2, w.XOf(1)), w.View.Px(4) + 12 * w.Cell());  // "... (1 Line)"
}

TEST(PaintGerman, FoldBoxWordsInAFreshProcess)
{
    const auto result = RunChildTest("PaintTest.DISABLED_GermanFoldBox", {{L"ORLIX_TEST_UILANG", L"0407"}});
    EXPECT_TRUE(result.Passed()) << result.Output;
}

TEST_F(PaintTest, DISABLED_GermanFoldBox)
{
    SetUserUiLanguageOverride(static_cast<std::uint16_t>(std::wcstoul(EnvValue(L"ORLIX_TEST_UILANG").c_str(), nullptr, 16)));
    ASSERT_TRUE(GermanUi() || (EnsureUiLanguage(), GermanUi()));
    w.Viewer.FoldCount = true;
    w.Show(L"{\nx\n}\n", CodeLang());
    Inside(w.View).CollapsedFolds.push_back({0, 1});
    w.View.RebuildHidden();
    EXPECT_EQ(FoldBoxWidth(Capture(), w.Line() / 2, w.XOf(1)), w.View.Px(4) + 13 * w.Cell());  // "... (1 Zeile)"
    Inside(w.View).CollapsedFolds = {{0, 2}};
    w.View.RebuildHidden();
    EXPECT_EQ(FoldBoxWidth(Capture(), w.Line() / 2, w.XOf(1)), w.View.Px(4) + 14 * w.Cell());  // "... (2 Zeilen)"
}

TEST_F(PaintTest, CaretBarAndVimBlock)
{
    w.Show(L"abc\n", nullptr);
    w.View.SetCaret(1, false);
    const int x = w.XOf(1);
    const int y = w.Line() / 2;
    EXPECT_EQ(Capture().Pixel(x, y), kForeground);
    Inside(w.View).CaretVisible = false;
    EXPECT_NE(Capture().Pixel(x, y), kForeground);
    Inside(w.View).CaretVisible = true;
    w.Viewer.Cursor = false;
    EXPECT_NE(Capture().Pixel(x, y), kForeground);
    w.Viewer.Cursor = true;
    SetFocus(nullptr);
    PumpMessages();
    EXPECT_NE(Capture().Pixel(x, y), kForeground);
    SetFocus(w.View.Window());
    PumpMessages();

    // The vim block: the character in Background on a Foreground cell, even in the hidden phase.
    w.Viewer.VimMode = true;
    Inside(w.View).Vim.SyncedDoc = &w.Doc;
    Inside(w.View).Vim.Cursor = 1;
    Inside(w.View).Vim.SyncedAnchor = Inside(w.View).Vim.SyncedCaret = 1;
    Inside(w.View).CaretVisible = false;
    DibSurface& d = Capture();
    EXPECT_TRUE(CellsHave(d, 0, 1, 2, kForeground));
    EXPECT_TRUE(CellsHave(d, 0, 1, 2, kBackground));
    EXPECT_EQ(d.Pixel(x + w.Cell() - 1, 0), kForeground);
    w.Viewer.VimMode = false;
}

// The pixels of a gutter row's number box that are not the gutter colour, as a pattern.
std::vector<bool> NumberInk(const DibSurface& d, const TextWindowFixture& w, int row)
{
    std::vector<bool> ink;
    for (int y = row * w.Line(); y < (row + 1) * w.Line(); ++y)
        for (int x = 0; x < w.View.GutterWidth(); ++x) ink.push_back(d.Pixel(x, y) != kGutter);
    return ink;
}

TEST_F(PaintTest, GutterNumbers)
{
    std::wstring text;
    for (int i = 0; i < 15; ++i) text += L"line\n";
    w.Show(text, nullptr);
    w.View.SetCaret(w.Doc.LineStarts[2], false);
    DibSurface& d = Capture();
    const int gutter = w.View.GutterWidth();
    EXPECT_EQ(d.Pixel(1, 1), kGutter);
    // Right-aligned: "10" reaches further left than "9", with the same right edge.
    const auto leftmost = [&](int row) {
        for (int x = 0; x < gutter; ++x)
            for (int y = row * w.Line(); y < (row + 1) * w.Line(); ++y)
                if (d.Pixel(x, y) != kGutter) return x;
        return gutter;
    };
    EXPECT_LT(leftmost(9), leftmost(8));
    EXPECT_TRUE(CellsHaveGutter(d, 2, kLineNumberActive));
    EXPECT_FALSE(CellsHaveGutter(d, 3, kLineNumberActive));
    EXPECT_TRUE(CellsHaveGutter(d, 3, kLineNumber));

    // Relative: the lines one above and one below both show 1; the current one its own number.
    w.Viewer.RelativeNumbers = true;
    DibSurface& r = Capture();
    EXPECT_EQ(NumberInk(r, w, 1), NumberInk(r, w, 3));
    EXPECT_EQ(NumberInk(r, w, 0), NumberInk(r, w, 4));
    EXPECT_NE(NumberInk(r, w, 0), NumberInk(r, w, 3));
}

// The numbers are drawn in the normal font whatever font the last text run took.
TEST_F(PaintTest, GutterNumbersKeepTheNormalFontAfterAStyledRun)
{
    w.Show(L"x\ny\nz\n", CodeLang());
    w.View.SetCaret(0, false);
    DibSurface& plain = Capture();
    const auto active = NumberInk(plain, w, 0);
    const auto other = NumberInk(plain, w, 1);
    scheme_->StyleFlags[Style::Comment] = kStyleBold | kStyleItalic;
    w.Show(L"x\ny\n// z\n", CodeLang());
    w.View.SetCaret(0, false);
    DibSurface& d = Capture();
    EXPECT_EQ(NumberInk(d, w, 0), active);
    EXPECT_EQ(NumberInk(d, w, 1), other);
    scheme_->StyleFlags[Style::Comment] = 0;
}

TEST_F(PaintTest, RelativeNumbersSkipHiddenLinesWithoutWrap)
{
    w.Viewer.RelativeNumbers = true;
    // Row 2 is two rows below the caret's line: it shows 2, though it is line 5 behind a fold.
    w.Show(L"a\nb\nc\nd\n", CodeLang());
    w.View.SetCaret(0, false);
    const auto reference = NumberInk(Capture(), w, 2);
    w.Show(L"a\n{\nx\ny\n}\nb\nc\n", CodeLang());
    w.View.Collapse(1);  // hides lines 2-4
    w.View.SetCaret(0, false);
    ASSERT_EQ(w.View.LineOfRow(2).Line, 5);
    EXPECT_EQ(NumberInk(Capture(), w, 2), reference);

    // With wrap the distance is in lines.
    w.Viewer.Wrap = true;
    w.View.RelayoutAndInvalidateAll();
    EXPECT_NE(NumberInk(Capture(), w, 2), reference);
}

TEST_F(PaintTest, WrappedLineNumbersAndChevronsOnTheFirstRowOnly)
{
    w.Viewer.Wrap = true;
    w.Show(L"{" + std::wstring(200, L'a') + L"\n}\n", CodeLang());
    w.View.RelayoutAndInvalidateAll();
    ASSERT_GT(w.View.RowsOfLine(0), 1);
    w.View.SetCaret(w.Doc.LineStarts[1], false);
    DibSurface& d = Capture();
    RECT second{0, w.Line(), w.View.GutterWidth(), 2 * w.Line()};
    EXPECT_EQ(d.CountOtherThan(kGutter, second), 0);
    RECT first{w.View.GutterWidth() - w.View.Px(14), 0, w.View.GutterWidth(), w.Line()};
    EXPECT_GT(d.CountOtherThan(kGutter, first), 0);  // the open chevron, in LineNumber
    EXPECT_GT(CountColour(d, first.left, first.right, 0, w.Line(), kLineNumber), 0);

    w.View.Collapse(0);
    DibSurface& c = Capture();
    EXPECT_GT(CountColour(c, first.left, first.right, 0, w.Line(), kLineNumberActive), 0);
}

// A wide character across the wrap column is drawn once, at the end of its upper row; the lower
// row goes on with the next character at its own column.
TEST(PaintWrap, AWideCharacterAcrossTheWrapColumnIsDrawnOnce)
{
    TextWindowFixture w(kWideFont);
    w.Viewer.ActiveScheme = TestScheme();
    w.Show(std::wstring(9, L'a') + L"\x4E2D" L"b\n", nullptr);
    w.WrapAt(10);
    ASSERT_EQ(w.View.ColumnOf(10), 11);  // the ideograph takes columns 9 and 10
    ASSERT_EQ(w.View.RowsOfLine(0), 2);
    w.View.SetCaret(w.Doc.Text.size(), false);
    PaintCapture capture;
    DibSurface& d = capture.Capture(w.View.Window(), kMarker);
    const int lh = w.Line();
    EXPECT_GT(CountColour(d, w.XOf(9), w.XOf(10), 0, lh, kText), 0);
    EXPECT_EQ(CountColour(d, w.XOf(0), w.XOf(1), lh, 2 * lh, kText), 0);
    EXPECT_GT(CountColour(d, w.XOf(1), w.XOf(2), lh, 2 * lh, kText), 0);
    EXPECT_EQ(CountColour(d, w.XOf(2), w.XOf(10), lh, 2 * lh, kText), 0);
}

} // namespace
} // namespace orlix::test
