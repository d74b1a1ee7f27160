// One box or menu of a real viewer at a time: the keys and commands that open a box or a menu do
// nothing while one of the viewer's boxes or menus runs its loop, however they arrive.
#include "LoopAnswers.h"
#include "ViewerWindowFixture.h"

#include "view/WindowClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

std::wstring Lines(int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i) text += L"line " + std::to_wstring(i) + L"\n";
    return text;
}

// The thread's visible top-level windows of a class.
std::vector<HWND> ThreadWindows(const wchar_t* className)
{
    struct Search {
        const wchar_t* Name;
        std::vector<HWND> Found;
    } search{className, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (HasWindowClass(window, s.Name) && IsWindowVisible(window)) s.Found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

bool MenuOpen()
{
    const HWND popup = PopupMenuWindow();
    return popup && IsWindowVisible(popup);
}

// Posted as the host or a busy user would: twelve box keys in a row.
constexpr int kPostedOpeners = 11;

struct Seen {
    std::size_t GoToBoxes = 0, AboutBoxes = 0;
    bool Menu = false;
};

class ViewerBoxes : public ::testing::Test {
protected:
    ViewerWindowFixture fixture{800, 600, 0, L"Cursor=1\r\nVimMode=1\r\n"};
    Viewer& viewer() { return *fixture.viewer; }
    HWND text() { return viewer().TextWindow(); }

    // Opens the outer box with open; once it shows, posts to the text window every key and
    // message that opens a box or a menu; once they are dispatched (a thread timer's tick comes
    // only when no posted message waits), records what is open and closes the outer box with a
    // posted Esc. Whatever opened inside is closed too.
    Seen PostOpenersWhile(const wchar_t* outerClass, const std::function<void()>& open)
    {
        Seen seen;
        HWND outer = nullptr;
        HeldKeys ctrl(true);
        Answering(
            {
                [&] {
                    const std::vector<HWND> boxes = ThreadWindows(outerClass);
                    if (boxes.empty()) return false;
                    outer = boxes.front();
                    for (int i = 0; i < kPostedOpeners; ++i) PostMessageW(text(), WM_KEYDOWN, 'G', 0);
                    PostMessageW(text(), WM_CHAR, L':', 0);  // the vim command of the Go-to-line box
                    PostMessageW(text(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(text()), MAKELPARAM(-1, -1));
                    return true;
                },
                [&] {
                    seen.GoToBoxes = ThreadWindows(kGoToLineWindowClass).size();
                    seen.AboutBoxes = ThreadWindows(kAboutWindowClass).size();
                    seen.Menu = MenuOpen();
                    if (seen.Menu) EndMenu();
                    bool inner = false;
                    for (const wchar_t* name : {kGoToLineWindowClass, kAboutWindowClass})
                        for (HWND box : ThreadWindows(name))
                            if (box != outer) {
                                inner = true;
                                PostMessageW(box, WM_CLOSE, 0, 0);
                            }
                    PostMessageW(outer, WM_KEYDOWN, VK_ESCAPE, 0);
                    // A loop inside takes that Esc and dispatches it: the outer box has to be
                    // closed another way.
                    if (inner) PostMessageW(outer, WM_CLOSE, 0, 0);
                    return true;
                },
            },
            open);
        fixture.Pump();
        EXPECT_FALSE(IsWindow(outer)) << "the Esc posted to the box closed it";
        return seen;
    }
};

TEST_F(ViewerBoxes, KeysPostedWhileABoxIsOpenOpenNoOther)
{
    ASSERT_TRUE(fixture.created);
    fixture.Show(Lines(50));
    viewer().View.SetCaret(test::Inside(viewer()).PlainDocument->LineStarts[7], false);
    struct Case {
        const char* Name;
        const wchar_t* OuterClass;
        std::function<void()> Open;
    };
    const Case cases[] = {
        {"Go to line by Ctrl+G", kGoToLineWindowClass,
         [&] {
             PostMessageW(text(), WM_KEYDOWN, 'G', 0);
             fixture.Pump();
         }},
        {"About", kAboutWindowClass, [&] { viewer().ShowAbout(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Seen seen = PostOpenersWhile(c.OuterClass, c.Open);
        const bool outerIsGoTo = c.OuterClass == kGoToLineWindowClass;
        EXPECT_EQ(seen.GoToBoxes, outerIsGoTo ? 1u : 0u);
        EXPECT_EQ(seen.AboutBoxes, outerIsGoTo ? 0u : 1u);
        EXPECT_FALSE(seen.Menu);
        EXPECT_FALSE(test::Inside(viewer()).BoxOpen);
        // The caret stayed: no box chose a line.
        EXPECT_EQ(viewer().View.CaretLine(), 7);
    }
    // Once the box is closed the key opens one again.
    bool opened = false;
    HeldKeys ctrl(true);
    Answering({[&] {
                   const std::vector<HWND> boxes = ThreadWindows(kGoToLineWindowClass);
                   if (boxes.empty()) return false;
                   opened = boxes.size() == 1;
                   PostMessageW(boxes.front(), WM_KEYDOWN, VK_ESCAPE, 0);
                   return true;
               }},
              [&] {
                  PostMessageW(text(), WM_KEYDOWN, 'G', 0);
                  fixture.Pump();
              });
    EXPECT_TRUE(opened);
}

TEST_F(ViewerBoxes, WhileTheContextMenuIsOpenNoBoxOpens)
{
    ASSERT_TRUE(fixture.created);
    fixture.Show(Lines(50));
    bool called = false, returned = false, sawBox = false;
    Answering({[&] {
                   // On a box opened from here this tick runs again inside the box's loop.
                   for (HWND box : ThreadWindows(kGoToLineWindowClass)) {
                       sawBox = true;
                       PostMessageW(box, WM_CLOSE, 0, 0);
                   }
                   if (called || !MenuOpen()) return false;
                   called = true;
                   viewer().ShowGoToLine();
                   returned = true;
                   PostMessageW(PopupMenuWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
                   return true;
               }},
              [&] { viewer().ShowContextMenu(10, 10); });
    EXPECT_TRUE(returned);
    EXPECT_FALSE(sawBox);
    EXPECT_FALSE(test::Inside(viewer()).BoxOpen);
}

}  // namespace
}  // namespace orlix::test
