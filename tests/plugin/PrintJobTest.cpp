#include "RecordingPrintTarget.h"
#include "TextWindowFixture.h"

#include "defs/DefinitionLoader.h"
#include "defs/DefinitionRegistry.h"
#include "plugin/Printing.h"
#include "plugin/Viewer.h"
#include "view/WindowClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace orlix {
namespace {

using test::PrintRecord;
using test::RecordingPrintTarget;

int g_deleted = 0;

struct CountedViewer : Viewer {
    ~CountedViewer() override { ++g_deleted; }
};

// A thread timer calling the test's function on every tick, while the print pump dispatches.
std::function<void(int tick)> g_onTick;
int g_tick = 0;
void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_onTick) g_onTick(++g_tick);
}

class PrintJobTest : public ::testing::Test {
protected:
    PrintJobTest() : host(400, 300), gate(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        RegisterWindowClasses();
        viewer = new CountedViewer;
        viewer->Ui.FontName = test::kMonoFont;
        viewer->Ui.Create(nullptr, false);
        viewer->FilePath = L"C:\\work\\job.txt";
        viewer->ActiveLang = PlainTextLang();
        std::wstring text;
        for (int i = 0; i < 300; ++i) text += L"row " + std::to_wstring(i) + L"\n";
        viewer->PlainDocument.SetText(text, *viewer->ActiveLang, 4);
        viewer->View.Doc = &viewer->PlainDocument;
        main = viewer->CreateBound(0, kMainWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host.Window());
        g_deleted = 0;
        g_tick = 0;
    }
    ~PrintJobTest() override
    {
        timer.Stop();
        g_onTick = nullptr;
        if (IsWindow(main)) DestroyWindow(main);
        CloseHandle(gate);
        test::PumpMessages();
    }

    // Prints on the viewer with the test's ticks running every 10 ms.
    int PrintWithTicks(std::function<void(int)> onTick)
    {
        ResetEvent(gate);
        g_tick = 0;
        g_onTick = std::move(onTick);
        record = std::make_shared<PrintRecord>();
        auto target = std::make_unique<RecordingPrintTarget>(record, PrinterMetrics{300, 300, 2400, 3000, 0, 0});
        target->Gate = gate;
        timer.Start(nullptr, 0, 10, &OnTick);
        const int result = viewer->PrintTo(std::move(target), 0, nullptr, 0, 0);
        timer.Stop();
        return result;
    }

    void Gone(HWND destroyed)
    {
        const int result = PrintWithTicks([&](int tick) {
            if (tick == 1) DestroyWindow(destroyed);
            if (tick == 2) {
                EXPECT_EQ(g_deleted, 0);  // kept while the job runs on it
                SetEvent(gate);
            }
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(g_deleted, 1);
        EXPECT_EQ(record->Calls, (std::vector<std::wstring>{L"StartDoc", L"StartPage", L"AbortDoc"}));
        test::PumpMessages();
        EXPECT_EQ(g_deleted, 1);
    }

    test::ListerWindow host;
    HANDLE gate;
    CountedViewer* viewer = nullptr;
    HWND main = nullptr;
    ScopedTimer timer;
    std::shared_ptr<PrintRecord> record;
};

TEST_F(PrintJobTest, PagesAreDrawnOnAWorkerWhileMessagesAreDispatched)
{
    bool printing = false, pinned = false;
    const int result = PrintWithTicks([&](int) {
        printing = viewer->Printing;
        pinned = RegistryPinned();
        SetEvent(gate);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(printing);
    EXPECT_TRUE(pinned);
    EXPECT_FALSE(viewer->Printing);
    EXPECT_FALSE(RegistryPinned());
    ASSERT_FALSE(record->Texts.empty());
    EXPECT_NE(record->Thread, GetCurrentThreadId());
    for (const auto& t : record->Texts) ASSERT_EQ(t.Thread, record->Thread);
    EXPECT_EQ(record->DocumentName, L"job.txt");
    EXPECT_EQ(record->Calls.back(), L"EndDoc");
    // A second job while one runs is refused.
    int nested = -1;
    PrintWithTicks([&](int) {
        if (nested < 0) nested = viewer->Print(0, nullptr);
        SetEvent(gate);
    });
    EXPECT_EQ(nested, 1);
}

TEST_F(PrintJobTest, AQuitTakenByThePumpIsPostedAgain)
{
    const int result = PrintWithTicks([&](int tick) {
        if (tick == 1) PostQuitMessage(7);
        if (tick == 2) SetEvent(gate);
    });
    EXPECT_EQ(result, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(PrintJobTest, PagesPrintedWhileTheViewerIsAskedToChangeEqualAnUndisturbedJob)
{
    const int undisturbed = PrintWithTicks([&](int) { SetEvent(gate); });
    ASSERT_EQ(undisturbed, 0);
    const auto expected = record->Texts;
    const Document* shown = viewer->View.Doc;
    const bool hostDark = viewer->HostDark;
    const int result = PrintWithTicks([&](int tick) {
        if (tick != 1) return;
        viewer->SetZoom(200);
        viewer->SetFormatted(!viewer->Formatted);
        viewer->SetLang(test::FoldingBraceLang());
        viewer->ApplyTheme(!hostDark);
        LoadedFile other;
        other.Text = L"another file";
        other.Lang = PlainTextLang();
        viewer->SetFile(std::move(other), L"C:\\work\\other.txt");
        LoadDefinitions();
        SetEvent(gate);
    });
    ASSERT_EQ(result, 0);
    ASSERT_EQ(record->Texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(record->Texts[i].Text, expected[i].Text) << i;
        ASSERT_EQ(record->Texts[i].Y, expected[i].Y) << i;
    }
    EXPECT_EQ(viewer->View.Doc, shown);
    EXPECT_EQ(viewer->Zoom, 100);
    EXPECT_EQ(viewer->FilePath, L"C:\\work\\job.txt");
    // The theme the host asked for meanwhile applies once the job has ended.
    EXPECT_EQ(viewer->HostDark, !hostDark);
}

// A tick in the pump destroys the host window (and so the plugin's) or just the plugin window.
TEST_F(PrintJobTest, APluginWindowGoneDuringTheJobStopsItAndFreesTheViewerOnce) { Gone(main); }

TEST_F(PrintJobTest, AHostWindowGoneDuringTheJobStopsItAndFreesTheViewerOnce) { Gone(host.Window()); }

}  // namespace
}  // namespace orlix
