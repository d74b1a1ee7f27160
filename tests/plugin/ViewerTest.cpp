/*
 * Checks the viewer's lifetime rules: its starting state, the order in which destruction releases
 * the scheme, the language and the glyph-width cache, which windows ViewerFromWindow accepts, and
 * how a BusyScope holds off deletion when the main window is destroyed mid-call. Private state is
 * reached through test::Inside, and main windows are made as children of one shared host window.
 */
#include "TextWindowFixture.h"
#include "ViewerTestAccess.h"

#include "defs/Scheme.h"
#include "engine/GlyphWidthCache.h"
#include "plugin/PluginTestSeams.h"
#include "plugin/Settings.h"
#include "plugin/Viewer.h"
#include "view/WindowClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace orlix {
namespace {

// One character that the wide test font draws two cells wide while the glyph cache is bound to it,
// and one cell wide otherwise; the destruction test tells the binding apart by that width.
constexpr wchar_t kIdeograph[] = L"\x4E2D";

int IdeographCells() { return GlyphCells(kIdeograph, 0, 1); }

// A main window bound to a new viewer, as the viewer makes it (child of the host window).
HWND MakeMainWindow(Viewer& viewer, HWND host)
{
    // The classes are registered first so the call still works after a test has unregistered them.
    RegisterWindowClasses();
    return viewer.CreateBound(0, kMainWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 200,
                              host);
}

HWND Host()
{
    // Made once, on the first call, and kept for the program, so every test parents its windows to
    // the same host.
    static test::ListerWindow host(400, 300);
    return host.Window();
}

TEST(Viewer, StartsWithTheDefaultsOfTheKeyTable)
{
    ResetSettingsPathForTesting();
    const Viewer viewer;
    // Until a document and input arrive, every tracked index and position below starts at -1 and
    // the view holds no document.
    EXPECT_EQ(viewer.Settings(), ReadViewerSettings());
    EXPECT_EQ(viewer.Ui.FontName, RowOf(SettingId::Font).Default);
    EXPECT_EQ(viewer.Ui.LineSpacing, 4);
    EXPECT_EQ(viewer.Ui.EffectiveFontSize, 100);
    EXPECT_EQ(viewer.Ui.LineHeight, 18);
    EXPECT_EQ(viewer.Ui.CellWidth, 8);
    EXPECT_EQ(test::Inside(viewer).HotItem, -1);
    EXPECT_EQ(test::Inside(viewer).PressedItem, -1);
    EXPECT_EQ(test::Inside(viewer.View).Owner, &viewer);
    EXPECT_EQ(test::Inside(viewer.View).Doc, nullptr);
    EXPECT_EQ(test::Inside(viewer.View).LastPercent, -1);
    EXPECT_EQ(test::Inside(viewer.View).RowEndCaret, -1);
    EXPECT_EQ(test::Inside(viewer.View).DesiredColumn, -1);
    EXPECT_EQ(test::Inside(viewer.View).BracketStart, -1);
    EXPECT_EQ(test::Inside(viewer.View).BracketMatch, -1);
    EXPECT_EQ(test::Inside(viewer.View).Vim.SyncedAnchor, -1);
    EXPECT_EQ(test::Inside(viewer.View).Vim.DesiredColumn, -1);
    EXPECT_TRUE(test::Inside(viewer.View).CaretVisible);
}

TEST(Viewer, DestructionDropsSchemeAndLangWhileTheGlyphCacheIsStillBound)
{
    int cellsWhenLangWent = -1;
    int cellsWhenSchemeWent = -1;
    // The viewer only gets its UI resources and is never bound to a window, so deleting it
    // directly runs the destructor under test.
    auto* viewer = new Viewer;
    test::Inside(*viewer).Ui.FontName = test::kWideFont;
    viewer->Ui.Create(nullptr, false);
    ASSERT_EQ(IdeographCells(), 2);
    // Each deleter records the glyph width at the moment its resource is released; a width of 2
    // shows that the cache was still bound to the wide font then.
    test::Inside(*viewer).ActiveLang = std::shared_ptr<const Lang>(new Lang, [&](const Lang* lang) {
        cellsWhenLangWent = IdeographCells();
        delete lang;
    });
    const SchemePtr builtin = BuiltinScheme(false);
    // Aliases the builtin scheme with a deleter that frees nothing; capturing builtin by value
    // keeps the scheme alive until the deleter itself is destroyed.
    test::Inside(*viewer).ActiveScheme = std::shared_ptr<const Scheme>(builtin.get(), [&, builtin](const Scheme*) {
        cellsWhenSchemeWent = IdeographCells();
    });
    delete viewer;  // never bound to a window: still its maker's
    EXPECT_EQ(cellsWhenLangWent, 2);
    EXPECT_EQ(cellsWhenSchemeWent, 2);
    EXPECT_EQ(IdeographCells(), 1);  // the resources went last and unbound the cache
}

TEST(Viewer, FromWindowFindsOnlyALiveMainWindow)
{
    auto* viewer = new Viewer;
    const HWND main = MakeMainWindow(*viewer, Host());
    ASSERT_TRUE(main);
    EXPECT_EQ(viewer->MainWindow(), main);
    viewer->View.CreateBound(0, kTextWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main);
    ASSERT_TRUE(viewer->View.Window());

    EXPECT_EQ(ViewerFromWindow(main), viewer);
    EXPECT_EQ(ViewerFromWindow(nullptr), nullptr);
    // Neither the host nor the text window, a child of the main window, maps to a viewer.
    EXPECT_EQ(ViewerFromWindow(Host()), nullptr);
    EXPECT_EQ(ViewerFromWindow(viewer->View.Window()), nullptr);
    DestroyWindow(main);  // frees the viewer
    EXPECT_EQ(ViewerFromWindow(main), nullptr);

    // A class whose name differs only in case is another window's.
    UnregisterWindowClasses();
    // Win32 compares class names without regard to case, so the real classes had to be
    // unregistered first; while they are registered, this registration would fail.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &WindowBase::Procedure;
    wc.hInstance = static_cast<HINSTANCE>(PluginModuleHandle());
    wc.lpszClassName = L"orlixMAIN";
    ASSERT_TRUE(RegisterClassExW(&wc));
    auto* other = new Viewer;
    const HWND lookalike = other->CreateBound(0, L"orlixMAIN", L"", WS_CHILD, 0, 0, 10, 10, Host());
    ASSERT_TRUE(lookalike);
    // Only the exact class counts, even though the lookalike is bound to a viewer through the same
    // window procedure.
    EXPECT_EQ(ViewerFromWindow(lookalike), nullptr);
    DestroyWindow(lookalike);
    UnregisterClassW(L"orlixMAIN", wc.hInstance);
    // Restores the real classes for the tests that follow.
    RegisterWindowClasses();
}

TEST(Viewer, ABusyViewerOutlivesItsWindowUntilTheLastScopeEnds)
{
    int deleted = 0;
    auto* viewer = new Viewer;
    test::Inside(*viewer).ActiveLang = std::shared_ptr<const Lang>(new Lang, [&](const Lang* lang) {
        ++deleted;
        delete lang;
    });
    const HWND main = MakeMainWindow(*viewer, Host());
    ASSERT_TRUE(main);
    {
        // With the scopes nested, a deletion asked for while either one is open waits until the
        // outermost closes.
        BusyScope outer(*viewer);
        {
            BusyScope inner(*viewer);  // a dialog inside a menu, say
            DestroyWindow(main);        // the host closes the window meanwhile
            EXPECT_TRUE(inner.DeletePending());
            EXPECT_EQ(deleted, 0);
            // The destroyed window no longer finds the viewer, although the viewer still exists.
            EXPECT_EQ(ViewerFromWindow(main), nullptr);
        }
        EXPECT_TRUE(outer.DeletePending());  // the caller returns at once
        EXPECT_EQ(deleted, 0);
    }
    // The language is released exactly once, when the outer scope ends.
    EXPECT_EQ(deleted, 1);
}

} // namespace
} // namespace orlix
