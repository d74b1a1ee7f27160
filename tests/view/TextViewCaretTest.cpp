#include "TextWindowFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

using test::Inside;
using test::kLongDeadlineMs;
using test::PumpUntil;
using test::TextWindowFixture;

struct KeyCase {
    const wchar_t* text;
    std::uint64_t anchor, caret;
    UINT key;
    bool ctrl, shift;
    std::uint64_t expectCaret, expectAnchor;
};

void RunKeys(TextWindowFixture& f, std::initializer_list<KeyCase> cases, std::shared_ptr<const Lang> lang = nullptr)
{
    for (const KeyCase& k : cases) {
        f.Show(k.text, lang);
        Inside(f.View).Select(k.anchor, k.caret);
        EXPECT_TRUE(f.Key(k.key, k.ctrl, k.shift)) << k.key;
        EXPECT_EQ(Inside(f.View).Caret, k.expectCaret) << "key " << k.key << " from " << k.caret << " ctrl " << k.ctrl;
        EXPECT_EQ(Inside(f.View).Anchor, k.expectAnchor)
            << "key " << k.key << " from " << k.caret << " ctrl " << k.ctrl;
    }
}

TEST(TextViewCaret, LeftAndRight)
{
    TextWindowFixture f;
    const wchar_t pair[] = L"a\xD83D\xDE00" L"b";
    RunKeys(f, {
        // Across line ends, both ways, CR LF included.
        {L"ab\ncd", 3, 3, VK_LEFT, false, false, 2, 2},
        {L"ab\r\ncd", 2, 2, VK_RIGHT, false, false, 4, 4},
        {L"ab", 2, 2, VK_RIGHT, false, false, 2, 2},  // the text end stays
        {L"ab", 0, 0, VK_LEFT, false, false, 0, 0},
        // A pair is one step.
        {pair, 1, 1, VK_RIGHT, false, false, 3, 3},
        {pair, 3, 3, VK_LEFT, false, false, 1, 1},
        {pair, 1, 1, VK_RIGHT, false, true, 3, 1},
        // A selection only collapses.
        {L"abcd", 1, 3, VK_LEFT, false, false, 1, 1},
        {L"abcd", 3, 1, VK_RIGHT, false, false, 3, 3},
        {L"abcd", 1, 3, VK_LEFT, false, true, 2, 1},  // Shift extends instead
        // Words.
        {L"foo   bar", 9, 9, VK_LEFT, true, false, 6, 6},
        {L"foo   bar", 6, 6, VK_LEFT, true, false, 0, 0},
        {L"foo   bar", 0, 0, VK_RIGHT, true, false, 6, 6},
        {L"foo   bar", 6, 6, VK_RIGHT, true, false, 9, 9},
        {L"a+=b", 3, 3, VK_LEFT, true, false, 2, 2},  // punctuation is one step
        {L"foo   bar", 0, 0, VK_RIGHT, true, true, 6, 0},
    });
}

TEST(TextViewCaret, LeftAndRightSkipHiddenLines)
{
    TextWindowFixture f;
    const auto lang = test::FoldingBraceLang();
    f.Show(L"a {\nb\nc\n}\nz", lang);
    f.View.Collapse(0);
    ASSERT_TRUE(f.View.IsLineHidden(2));
    f.View.SetCaret(f.Doc.LineStarts[4], false);
    EXPECT_TRUE(f.Key(VK_LEFT));
    EXPECT_EQ(Inside(f.View).Caret, 3u);  // the end of the header line
    EXPECT_TRUE(f.Key(VK_RIGHT));
    EXPECT_EQ(Inside(f.View).Caret, f.Doc.LineStarts[4]);
}

TEST(TextViewCaret, HomeEndAndTheirCtrlForms)
{
    TextWindowFixture f;
    RunKeys(f, {
        {L"    word", 6, 6, VK_HOME, false, false, 4, 4},
        {L"    word", 4, 4, VK_HOME, false, false, 0, 0},
        {L"    word", 0, 0, VK_HOME, false, false, 4, 4},
        {L"    ", 2, 2, VK_HOME, false, false, 0, 0},
        {L"    word", 1, 1, VK_END, false, false, 8, 8},
        {L"    word", 8, 8, VK_HOME, false, true, 4, 8},
        {L"ab\ncd\nef", 4, 4, VK_HOME, true, false, 0, 0},
        {L"ab\ncd\nef", 4, 4, VK_END, true, false, 8, 8},
        {L"ab\ncd\nef", 4, 4, VK_END, true, true, 8, 4},
    });
    f.Viewer.SmartHome = false;
    RunKeys(f, {{L"    word", 6, 6, VK_HOME, false, false, 0, 0}});
}

TEST(TextViewCaret, HomeAndEndByWrappedRow)
{
    TextWindowFixture f;
    f.Show(std::wstring(30, L'a') + L"\nb");
    f.WrapAt(10);
    f.View.SetCaret(3, false);
    ASSERT_TRUE(f.Key(VK_END));
    EXPECT_EQ(Inside(f.View).Caret, 10u);
    EXPECT_EQ(Inside(f.View).RowEndCaret, 10);
    const RowAndCol drawn = f.View.RowAndColumn(10);
    EXPECT_EQ(drawn.Row, 0);  // at the end of the first row, not the start of the second
    EXPECT_EQ(drawn.Column, 10);
    ASSERT_TRUE(f.Key(VK_END));
    EXPECT_EQ(Inside(f.View).Caret, 30u);  // the second End goes on to the line end

    f.View.SetCaret(15, false);
    ASSERT_TRUE(f.Key(VK_HOME));
    EXPECT_EQ(Inside(f.View).Caret, 10u);
    f.Viewer.WrapHomeEnd = false;
    ASSERT_TRUE(f.Key(VK_END));
    EXPECT_EQ(Inside(f.View).Caret, 30u);
}

TEST(TextViewCaret, UpAndDownKeepTheCellColumn)
{
    TextWindowFixture f;
    RunKeys(f, {
        {L"abcdefgh\nab\nabcdefgh", 6, 6, VK_DOWN, false, false, 11, 11},
        {L"\tx\nabcdefgh", 1, 1, VK_DOWN, false, false, 7, 7},
        {L"abcdefgh\n\tx", 3, 3, VK_DOWN, false, false, 10, 10},  // column 3 is nearer the tab's end
        {L"ab\ncd", 1, 1, VK_UP, false, false, 0, 0},          // above the first row: the text start
        {L"ab\ncd", 4, 4, VK_DOWN, false, true, 5, 4},         // below the last: the text end
    });
    // Through a short line and back.
    f.Show(L"abcdefgh\nab\nabcdefgh");
    f.View.SetCaret(6, false);
    f.Key(VK_DOWN);
    f.Key(VK_DOWN);
    EXPECT_EQ(Inside(f.View).Caret, 18u);
    f.Key(VK_UP);
    f.Key(VK_UP);
    EXPECT_EQ(Inside(f.View).Caret, 6u);
}

TEST(TextViewCaret, UpAndDownOverWideCharacters)
{
    TextWindowFixture f(test::kWideFont);
    const std::wstring wide = L"\x4E2D\x4E2D\x4E2D";
    RunKeys(f, {
        {(wide + L"\nabcdef").c_str(), 2, 2, VK_DOWN, false, false, 8, 8},       // column 4
        {(L"abcdef\n" + wide).c_str(), 3, 3, VK_DOWN, false, false, 9, 9},       // halfway: the later boundary
        {(L"abcdef\n" + wide).c_str(), 0, 0, VK_DOWN, false, false, 7, 7},
    });
}

TEST(TextViewCaret, DownStepsThroughWrappedRows)
{
    TextWindowFixture f;
    f.Show(std::wstring(30, L'a') + L"\nbbbbb");
    f.WrapAt(10);
    f.View.SetCaret(3, false);
    const std::uint64_t expected[] = {13, 23, 34, 36};
    for (const std::uint64_t e : expected) {
        ASSERT_TRUE(f.Key(VK_DOWN));
        EXPECT_EQ(Inside(f.View).Caret, e);
    }
    // And back up, row by row, keeping the column.
    const std::uint64_t up[] = {23, 13, 3};
    for (const std::uint64_t e : up) {
        f.Key(VK_UP);
        EXPECT_EQ(Inside(f.View).Caret, e);
    }
}

TEST(TextViewCaret, PageKeysAndKeysLeftAlone)
{
    TextWindowFixture f;
    std::wstring text;
    for (int i = 0; i < 100; ++i) text += L"line\n";
    f.Show(text);
    f.ResizeRows(20);
    ASSERT_TRUE(f.Key(VK_NEXT));
    EXPECT_EQ(f.View.CaretLine(), 19);
    EXPECT_EQ(Inside(f.View).TopRow, 19);
    ASSERT_TRUE(f.Key(VK_PRIOR));
    EXPECT_EQ(f.View.CaretLine(), 0);
    EXPECT_EQ(Inside(f.View).TopRow, 0);

    EXPECT_FALSE(f.Key(VK_DOWN, false, false, true));  // Alt
    EXPECT_FALSE(f.Key(VK_UP, true));                  // Ctrl+Up scrolls elsewhere
    EXPECT_FALSE(f.Key(VK_NEXT, true));
    EXPECT_FALSE(f.Key(VK_RETURN));
    EXPECT_EQ(Inside(f.View).Caret, 0u);
    f.View.SetDocument(nullptr, false);
    EXPECT_FALSE(f.Key(VK_DOWN));
}

TEST(TextViewCaret, CaretMovesRepaintTheStatusBar)
{
    TextWindowFixture f;
    f.Show(L"abc\ndef");
    ValidateRect(f.Viewer.MainWindow(), nullptr);
    f.View.SetCaret(2, false);
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(f.Viewer.MainWindow(), &dirty, FALSE));
    EXPECT_TRUE(EqualRect(&dirty, &f.Viewer.StatusBarRect()));
    ValidateRect(f.Viewer.MainWindow(), nullptr);
    f.Key(VK_DOWN);
    EXPECT_TRUE(GetUpdateRect(f.Viewer.MainWindow(), &dirty, FALSE));
}

// The order in which the caret's timer and two timers of the test's own first fire, pumped
// until all three have: 's' for the one of half the rate (started before the caret's), 'c' for
// the caret's, 'l' for the one of twice the rate (started after it). Each timer first fires in
// order of when it is due, however late a loaded machine delivers them, so a caret timer of the
// system's rate shows "scl". Each caret message also turns the caret.
std::string FirstTicks(TextWindowFixture& f, UINT rate)
{
    ScopedTimer shorter(nullptr, 0, rate / 2);
    f.View.RestartCaretBlink();
    ScopedTimer longer(nullptr, 0, rate * 2);
    std::string order;
    int ticks = 0, turned = 0;
    PumpUntil([&] { return order.size() >= 3; }, kLongDeadlineMs, [&](const MSG& m) {
        if (m.message != WM_TIMER) return true;
        const char tick = m.hwnd == f.View.Window() && m.wParam == kCaretBlinkTimer ? 'c'
                          : !m.hwnd && m.wParam == shorter.Id()                      ? 's'
                          : !m.hwnd && m.wParam == longer.Id()                       ? 'l'
                                                                                      : 0;
        if (tick && order.find(tick) == std::string::npos) order += tick;
        if (tick != 'c') return tick == 0;
        const bool before = Inside(f.View).CaretVisible;
        DispatchMessageW(&m);
        ++ticks;
        turned += Inside(f.View).CaretVisible != before;
        return false;
    });
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(turned, ticks) << "each caret tick turns the caret";
    return order;
}

TEST(TextViewCaret, TheCaretBlinksAtTheSystemRateOnlyWithTheCursorOn)
{
    TextWindowFixture f;
    f.Show(L"abc");
    SetFocus(f.View.Window());
    ASSERT_EQ(GetFocus(), f.View.Window());
    const UINT rate = GetCaretBlinkTime();
    ASSERT_NE(rate, INFINITE);
    EXPECT_EQ(FirstTicks(f, rate), "scl");

    f.Viewer.Cursor = false;
    f.View.UpdateCaretMode();
    f.View.SetCaret(1, false);  // moves restart nothing without the cursor
    EXPECT_FALSE(KillTimer(f.View.Window(), kCaretBlinkTimer)) << "the caret's timer runs without the cursor";
}

TEST(TextViewCommands, SelectAllGoToLineAndBrackets)
{
    TextWindowFixture f;
    const std::wstring text = test::NumberedLines(60) + L"f {\n  x\n}\nend";
    const auto lang = test::FoldingBraceLang();
    f.Show(text, lang);
    f.ResizeRows(9);

    f.View.SelectAll();
    EXPECT_EQ(Inside(f.View).Anchor, 0u);
    EXPECT_EQ(Inside(f.View).Caret, text.size());
    EXPECT_EQ(Inside(f.View).TopRow, 0);  // no scrolling

    const std::pair<std::int64_t, std::int32_t> lines[] = {{0, 0}, {-5, 0}, {1, 0}, {31, 30}, {9999, 63}};
    for (const auto& [number, line] : lines) {
        f.View.GoToLine(number);
        EXPECT_EQ(Inside(f.View).Caret, f.Doc.LineStarts[line]) << number;
        EXPECT_EQ(Inside(f.View).Anchor, Inside(f.View).Caret);
        EXPECT_EQ(Inside(f.View).ScrollX, 0);
    }
    // A line out of view lands a third of the way down.
    f.View.GoToLine(1);
    f.View.GoToLine(41);
    EXPECT_EQ(Inside(f.View).TopRow, 40 - 3);
    // Into a fold: revealed. And the column kept by vertical moves starts anew.
    f.View.Collapse(60);
    ASSERT_TRUE(f.View.IsLineHidden(61));
    f.View.SetCaret(f.Doc.LineStarts[10] + 4, false);
    f.Key(VK_DOWN);
    ASSERT_EQ(Inside(f.View).DesiredColumn, 4);
    f.View.GoToLine(62);
    EXPECT_FALSE(f.View.IsLineHidden(61));
    EXPECT_EQ(Inside(f.View).Caret, f.Doc.LineStarts[61]);
    EXPECT_EQ(Inside(f.View).DesiredColumn, -1);

    struct BracketCase {
        std::uint64_t caret;
        bool select;
        std::uint64_t anchor, expectCaret;
    };
    const BracketCase brackets[] = {{0, false, 3, 3}, {3, false, 0, 0}, {0, true, 0, 3}, {3, true, 3, 0}};
    for (const BracketCase& b : brackets) {
        f.Show(L"(a)", lang);
        f.View.SetCaret(b.caret, false);
        EXPECT_TRUE(b.select ? f.View.SelectToBracket() : f.View.GoToBracket());
        EXPECT_EQ(Inside(f.View).Anchor, b.anchor) << b.caret << b.select;
        EXPECT_EQ(Inside(f.View).Caret, b.expectCaret) << b.caret << b.select;
    }
    f.Show(L"(a) b", lang);
    f.View.SetCaret(5, false);
    EXPECT_FALSE(f.View.GoToBracket());
    EXPECT_EQ(Inside(f.View).Caret, 5u);
}

} // namespace
} // namespace orlix
