/*
 * Tests the viewer's search field, an edit control, on a real window built by ViewerWindowFixture.
 * SearchField creates a 1280x800 viewer with Search=1, shows three lines, and sends keys and text
 * to the field. It pumps messages after each one so that the viewer's handlers have run before the
 * checks. OnDemandSearchField uses Search=2 and opens the field with FocusSearchBox. The offsets
 * refer to "alpha beta\ngamma beta\ndelta\n": "beta" lies at 6..10 and at 17..21, and "gamma" at
 * 11.
 */
#include "ViewerWindowFixture.h"

#include "uilang/UiText.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

using test::HeldKeys;
using test::ViewerWindowFixture;

class SearchField : public testing::Test {
protected:
    // The settings text goes to the fixture along with the window size. Search=1 is the mode the
    // save writes for SearchFieldMode::Always, the field that is always shown.
    explicit SearchField(const wchar_t* settings = L"Search=1\r\n") : f(1280, 800, 0, settings) {}

    void SetUp() override
    {
        ASSERT_TRUE(f.created);
        f.Show(L"alpha beta\ngamma beta\ndelta\n");
        ASSERT_NE(test::Inside(v()).SearchBox.Get(), nullptr);
        SetForegroundWindow(f.Host().Window());
    }

    Viewer& v() { return *f.viewer; }
    HWND box() { return test::Inside(v()).SearchBox.Get(); }
    void SetText(const wchar_t* text)
    {
        SetWindowTextW(box(), text);
        f.Pump();
    }
    // HeldKeys makes Ctrl and Shift read as held while the key-down is sent straight to the field,
    // so Key(VK_RETURN, true) acts as Shift+Enter.
    void Key(UINT vk, bool shift = false, bool ctrl = false)
    {
        HeldKeys keys(ctrl, shift);
        SendMessageW(box(), WM_KEYDOWN, vk, 0);
        f.Pump();
    }
    std::wstring Text()
    {
        // The field is limited to 200 characters, so a buffer of 256 units holds any text it can
        // contain.
        wchar_t text[256] = {};
        GetWindowTextW(box(), text, 256);
        return text;
    }

    ViewerWindowFixture f;
};

class OnDemandSearchField : public SearchField {
protected:
    OnDemandSearchField() : SearchField(L"Search=2\r\n") {}
    void SetUp() override
    {
        ASSERT_TRUE(f.created);
        f.Show(L"alpha beta\n");
        v().FocusSearchBox();
        ASSERT_NE(test::Inside(v()).SearchBox.Get(), nullptr);
    }
};

TEST_F(SearchField, IsAnEditWithLimitMarginsAndCueBanner)
{
    EXPECT_EQ(SendMessageW(box(), EM_GETLIMITTEXT, 0, 0), 200);
    const LRESULT margins = SendMessageW(box(), EM_GETMARGINS, 0, 0);
    // The margins scale with the DPI: 4 pixels at 96 DPI and MulDiv(4, 144, 96) = 6 at 144 DPI.
    EXPECT_EQ(LOWORD(margins), MulDiv(4, v().Ui.Dpi, 96));
    EXPECT_EQ(HIWORD(margins), MulDiv(4, v().Ui.Dpi, 96));
    wchar_t cue[64] = {};
    ASSERT_TRUE(SendMessageW(box(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 64));
    // The cue banner follows the UI language; the next line checks that UiText picks the German or
    // the English text by GermanUi().
    EXPECT_STREQ(cue, UiText(L"Suchen", L"Search"));
    EXPECT_STREQ(UiText(L"Suchen", L"Search"), GermanUi() ? L"Suchen" : L"Search");
}

TEST_F(SearchField, EnterAndF3SearchForwardShiftBackwardAndWrapOnce)
{
    SetText(L"beta");
    // Enter selects the first "beta", with anchor 6 and caret 10; F3 then goes on to the second
    // one at 17.
    Key(VK_RETURN);
    EXPECT_EQ(test::Inside(v().View).Anchor, 6u);
    EXPECT_EQ(test::Inside(v().View).Caret, 10u);
    Key(VK_F3);
    EXPECT_EQ(test::Inside(v().View).Anchor, 17u);
    // Nothing ahead: the search starts over from the top.
    Key(VK_RETURN);
    EXPECT_EQ(test::Inside(v().View).Anchor, 6u);
    // Starting over is not a miss, so NotFound stays false.
    EXPECT_FALSE(test::Inside(v()).NotFound);
    Key(VK_RETURN, true);  // backward from the first: wraps to the last
    EXPECT_EQ(test::Inside(v().View).Anchor, 17u);
    // Shift+F3 searches backwards from 17 and reaches 6.
    Key(VK_F3, true);
    EXPECT_EQ(test::Inside(v().View).Anchor, 6u);
    EXPECT_EQ(test::Inside(v()).LastSearchText, L"beta");
}

TEST_F(SearchField, AMissOrABadExpressionTurnsTheFrameRedUntilTheTextChanges)
{
    SetText(L"omega");
    Key(VK_RETURN);
    EXPECT_TRUE(test::Inside(v()).NotFound);
    // Typing a single character clears NotFound, with no new search.
    SendMessageW(box(), WM_CHAR, L'x', 0);
    f.Pump();
    EXPECT_FALSE(test::Inside(v()).NotFound);

    // Setting SearchRegex directly makes Enter run regular-expression searches. "(" cannot be
    // compiled and counts as a miss, while "gam+a" finds "gamma" at 11.
    test::Inside(v()).Settings.SearchRegex = true;
    SetText(L"(");
    Key(VK_RETURN);
    EXPECT_TRUE(test::Inside(v()).NotFound);
    SetText(L"gam+a");
    Key(VK_RETURN);
    EXPECT_FALSE(test::Inside(v()).NotFound);
    EXPECT_EQ(test::Inside(v().View).Anchor, 11u);
}

TEST_F(SearchField, AnEmptyEnterChangesNothing)
{
    SetText(L"");
    // NotFound and the caret at 3 are set by hand so that the test can see that Enter on an empty
    // field leaves both as they are.
    test::Inside(v()).NotFound = true;
    test::Inside(v().View).Place(3);
    Key(VK_RETURN);
    EXPECT_TRUE(test::Inside(v()).NotFound);
    EXPECT_EQ(test::Inside(v().View).Caret, 3u);
}

TEST_F(SearchField, CtrlASelectsAllAndControlCharactersAreSwallowed)
{
    SetText(L"beta");
    SendMessageW(box(), EM_SETSEL, 1, 1);
    Key('A', false, true);
    // Start and end begin at 9, a value that EM_GETSEL has to overwrite for the check to pass.
    DWORD start = 9, end = 9;
    SendMessageW(box(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    SendMessageW(box(), EM_SETSEL, 4, 4);
    // These are the characters Ctrl+A, Enter and Esc send as WM_CHAR (1, 13 and 27); none of them
    // may go into the text.
    for (const WPARAM c : {1, 13, 27}) SendMessageW(box(), WM_CHAR, c, 0);
    f.Pump();
    EXPECT_EQ(Text(), L"beta");
}

TEST_F(SearchField, EscapeOnlyMovesTheFocusWhenTheFieldIsAlwaysShown)
{
    SetFocus(box());
    ASSERT_EQ(GetFocus(), box());
    Key(VK_ESCAPE);
    // In always-shown mode, Escape gives the focus to the text window and leaves the field
    // visible.
    EXPECT_EQ(GetFocus(), v().TextWindow());
    EXPECT_TRUE(IsWindowVisible(box()));
}

TEST_F(SearchField, ALayoutThatHidesTheFocusedFieldGivesTheFocusToTheText)
{
    SetFocus(box());
    ASSERT_EQ(GetFocus(), box());
    // Once the mode is None, Layout hides the field, and because the field held the focus, the
    // focus passes to the text window.
    test::Inside(v()).Settings.Search = SearchFieldMode::None;
    v().Layout();
    EXPECT_FALSE(IsWindowVisible(box()));
    EXPECT_EQ(GetFocus(), v().TextWindow());
}

TEST_F(SearchField, TheFieldAndTheRegexToggleKeepTheFocusOtherItemsGiveItToTheText)
{
    // The search-field item puts the focus in the field.
    v().OnToolbarItem(kItemSearchField);
    EXPECT_EQ(GetFocus(), box());
    const bool regex = v().Settings().SearchRegex;
    test::Inside(v()).NotFound = true;
    // The regex toggle flips the setting, clears NotFound and leaves the focus in the field.
    v().OnToolbarItem(kItemRegex);
    EXPECT_EQ(v().Settings().SearchRegex, !regex);
    EXPECT_FALSE(test::Inside(v()).NotFound);
    EXPECT_EQ(GetFocus(), box());
    const bool wrap = v().Settings().Wrap;
    // Wrap and Next give the focus to the text window; Next searches for the field's text, so
    // "gamma" lands at 11.
    v().OnToolbarItem(kItemWrap);
    EXPECT_EQ(v().Settings().Wrap, !wrap);
    EXPECT_EQ(GetFocus(), v().TextWindow());
    SetText(L"gamma");
    v().OnToolbarItem(kItemNext);
    EXPECT_EQ(test::Inside(v().View).Anchor, 11u);
    EXPECT_EQ(GetFocus(), v().TextWindow());
}

TEST_F(OnDemandSearchField, EscapeHidesTheOnDemandField)
{
    ASSERT_TRUE(test::Inside(v()).SearchShown);
    ASSERT_EQ(GetFocus(), box());
    Key(VK_ESCAPE);
    EXPECT_FALSE(test::Inside(v()).SearchShown);
    EXPECT_FALSE(IsWindowVisible(box()));
    // After Escape the field item is gone from the toolbar, so IndexOf returns -1.
    EXPECT_EQ(f.IndexOf(kItemSearchField), -1);
    EXPECT_EQ(GetFocus(), v().TextWindow());
}

TEST(SearchFieldRoom, FocusWithoutRoomOnlyOpensTheOnDemandField)
{
    // A 500x300 window leaves no room for the field. FocusSearchBox then only marks the on-demand
    // field as shown, and the box, if it exists at all, is neither visible nor focused.
    ViewerWindowFixture f(500, 300, 0, L"Search=2\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    Viewer& v = *f.viewer;
    ASSERT_FALSE(test::Inside(v).SearchShown);
    v.FocusSearchBox();
    EXPECT_TRUE(test::Inside(v).SearchShown);
    EXPECT_EQ(f.IndexOf(kItemSearchField), -1);
    EXPECT_TRUE(!test::Inside(v).SearchBox.Get() || !IsWindowVisible(test::Inside(v).SearchBox.Get()));
    EXPECT_TRUE(!test::Inside(v).SearchBox.Get() || GetFocus() != test::Inside(v).SearchBox.Get());
}

}  // namespace
}  // namespace orlix
