/*
 * Checks the WinHandles owners against the live counts that LiveHandles keeps per HandleKind. A
 * move transfers a handle without changing the count, Reset frees the old handle, and Release
 * hands the handle back uncounted and undeleted. SelectedObject puts the DC's previous object back
 * at scope end, and ScopedTimer kills its timer so that no stale WM_TIMER arrives later.
 */
#include "view/WinHandles.h"

#include <gtest/gtest.h>

#include <utility>

namespace orlix {
namespace {

// Each call makes a new font, which the tests hand straight to an owner or delete themselves.
HFONT AnyFont() { return CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"); }

TEST(WinHandlesTest, OwnersCountTheirHandlesAndFreeThemOnce)
{
    const int fonts = LiveHandles(HandleKind::Font);
    {
        UniqueFont a(AnyFont());
        ASSERT_TRUE(a.Valid());
        EXPECT_EQ(LiveHandles(HandleKind::Font), fonts + 1);
        UniqueFont b(std::move(a));
        EXPECT_FALSE(a.Valid());
        EXPECT_EQ(LiveHandles(HandleKind::Font), fonts + 1);
        b.Reset(AnyFont());  // the first is deleted
        EXPECT_EQ(LiveHandles(HandleKind::Font), fonts + 1);
        a = std::move(b);
        EXPECT_EQ(LiveHandles(HandleKind::Font), fonts + 1);
        const HFONT given = a.Release();
        EXPECT_EQ(LiveHandles(HandleKind::Font), fonts);
        // DeleteObject succeeding shows that Release left the handle alive.
        EXPECT_TRUE(DeleteObject(given));  // released, not deleted
    }
    EXPECT_EQ(LiveHandles(HandleKind::Font), fonts);

    const int memory = LiveHandles(HandleKind::GlobalMemory);
    {
        GlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, 16));
        EXPECT_EQ(LiveHandles(HandleKind::GlobalMemory), memory + 1);
    }
    EXPECT_EQ(LiveHandles(HandleKind::GlobalMemory), memory);
}

TEST(WinHandlesTest, ASelectionPutsThePreviousObjectBack)
{
    const int dcs = LiveHandles(HandleKind::WindowDc) + LiveHandles(HandleKind::MemoryDc);
    {
        WindowDc screen(nullptr);
        ASSERT_TRUE(screen.Valid());
        MemoryDc memory(CreateCompatibleDC(screen.Get()));
        ASSERT_TRUE(memory.Valid());
        UniqueFont font(AnyFont());
        const HGDIOBJ before = GetCurrentObject(memory.Get(), OBJ_FONT);
        {
            SelectedObject selected(memory.Get(), font.Get());
            EXPECT_EQ(GetCurrentObject(memory.Get(), OBJ_FONT), font.Get());
            EXPECT_EQ(LiveHandles(HandleKind::Selection), 1);
            // A null object selects nothing.
            SelectedObject none(memory.Get(), nullptr);
            EXPECT_EQ(GetCurrentObject(memory.Get(), OBJ_FONT), font.Get());
        }
        EXPECT_EQ(GetCurrentObject(memory.Get(), OBJ_FONT), before);
        EXPECT_EQ(LiveHandles(HandleKind::Selection), 0);
        // The screen DC and the memory DC stay counted until their own scope ends.
        EXPECT_EQ(LiveHandles(HandleKind::WindowDc) + LiveHandles(HandleKind::MemoryDc), dcs + 2);
    }
    EXPECT_EQ(LiveHandles(HandleKind::WindowDc) + LiveHandles(HandleKind::MemoryDc), dcs);
}

TEST(WinHandlesTest, ATimerStopsAtScopeEnd)
{
    const int timers = LiveHandles(HandleKind::Timer);
    UINT_PTR id = 0;
    {
        ScopedTimer timer(nullptr, 0, 10);  // a thread timer: the system picks its id
        ASSERT_TRUE(timer.Running());
        id = timer.Id();
        EXPECT_NE(id, 0u);
        EXPECT_EQ(LiveHandles(HandleKind::Timer), timers + 1);
    }
    EXPECT_EQ(LiveHandles(HandleKind::Timer), timers);
    EXPECT_FALSE(KillTimer(nullptr, id));  // already killed
    // Nothing fires once it is gone: not before a timer of the same period started after it.
    const UINT_PTR later = SetTimer(nullptr, 0, 10, nullptr);
    ASSERT_NE(later, 0u);
    int others = 0;
    MSG msg;
    for (;;) {
        // GetMessageW filtered to WM_TIMER blocks until a timer message arrives; -1 means an
        // error, not a message.
        ASSERT_NE(GetMessageW(&msg, nullptr, WM_TIMER, WM_TIMER), -1);
        // The first timer message must come from the later timer; any message before it is counted
        // as one from the killed timer.
        if (msg.wParam == later) break;
        ++others;
    }
    KillTimer(nullptr, later);
    EXPECT_EQ(others, 0);
}

}  // namespace
}  // namespace orlix
