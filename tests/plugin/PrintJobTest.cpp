#include "RecordingPrintTarget.h"
#include "TextWindowFixture.h"

#include "defs/DefinitionLoader.h"
#include "defs/DefinitionRegistry.h"
#include "plugin/ContextMenu.h"
#include "plugin/Printing.h"
#include "plugin/Viewer.h"
#include "uilang/UiLanguageMenu.h"
#include "uilang/UiText.h"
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

// A thread timer calling the test's function on every tick while the print pump dispatches,
// from the tick on which the worker waits at its first page's gate.
std::function<void(int tick)> g_onTick;
int g_tick = 0;
HANDLE g_reached = nullptr;
void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_reached && WaitForSingleObject(g_reached, 0) != WAIT_OBJECT_0) return;
    if (g_onTick) g_onTick(++g_tick);
}

class PrintJobTest : public ::testing::Test {
protected:
    PrintJobTest()
        : host(400, 300), gate(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          reached(CreateEventW(nullptr, TRUE, FALSE, nullptr))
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
        g_reached = nullptr;
        if (IsWindow(main)) DestroyWindow(main);
        CloseHandle(gate);
        CloseHandle(reached);
        test::PumpMessages();
    }

    // Prints on the viewer with the test's ticks running every 10 ms once the worker waits at
    // the first page.
    int PrintWithTicks(std::function<void(int)> onTick)
    {
        ResetEvent(gate);
        ResetEvent(reached);
        g_reached = reached;
        g_tick = 0;
        g_onTick = std::move(onTick);
        record = std::make_shared<PrintRecord>();
        auto target = std::make_unique<RecordingPrintTarget>(record, PrinterMetrics{300, 300, 2400, 3000, 0, 0});
        target->Gate = gate;
        target->Reached = reached;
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
    HANDLE reached;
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

// Closes the dialogs of this thread (a font dialog the viewer should not have opened).
void CancelThreadDialogs()
{
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (std::wstring(name) == L"#32770") PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        },
        0);
}

TEST_F(PrintJobTest, PagesPrintedWhileTheMenuAsksForOtherFontsTextsOrColoursEqualAnUndisturbedJob)
{
    const int undisturbed = PrintWithTicks([&](int) { SetEvent(gate); });
    ASSERT_EQ(undisturbed, 0);
    const auto expected = record->Texts;
    const Document* shown = viewer->View.Doc;
    const std::wstring text = viewer->PlainDocument.Text;
    const HFONT font = viewer->Ui.EditorFonts[0].Get();
    const int tabWidth = viewer->TabWidth, spacing = viewer->Ui.LineSpacing, theme = viewer->Theme;
    const int zoom = viewer->Zoom, fontSize = viewer->FontSize;
    const std::wstring faceName = viewer->Ui.FontName, light = viewer->LightScheme, dark = viewer->DarkScheme;
    const std::wstring uiLanguage = UiLanguageSetting();
    const bool formatted = viewer->Formatted;
    const auto lang = viewer->ActiveLang;
    // Every id that would rebuild a Document or the fonts, or reload the text.
    const std::vector<UINT> ids = {
        menu_id::TabWidth2, menu_id::TabWidth8, menu_id::SpacingFirst + 3, menu_id::SpacingLast,
        menu_id::ThemeDark, menu_id::ThemeLight, menu_id::ThemeAuto, menu_id::ThemeLikeHost,
        menu_id::SchemeFirst, menu_id::SchemeFirst + 1, menu_id::ZoomIn, menu_id::ZoomOut,
        menu_id::ZoomReset, menu_id::Formatted, menu_id::EncodingUtf16Le, menu_id::EncodingDetect,
        menu_id::PlainText, menu_id::LangFirst, kUiLanguageLikeHost, kUiLanguageAuto,
        menu_id::Font,
    };
    std::vector<UINT> answered;
    const int result = PrintWithTicks([&](int tick) {
        CancelThreadDialogs();
        if (tick != 1) return;
        for (const UINT id : ids)
            if (viewer->OnCommand(static_cast<std::int32_t>(id))) answered.push_back(id);
        SetEvent(gate);
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(answered, ids);  // taken as the menu's, and let go
    ASSERT_EQ(record->Texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(record->Texts[i].Text, expected[i].Text) << i;
        ASSERT_EQ(record->Texts[i].Y, expected[i].Y) << i;
    }
    // Nothing of it waits to apply afterwards either.
    test::PumpMessages();
    EXPECT_EQ(viewer->View.Doc, shown);
    EXPECT_EQ(viewer->PlainDocument.Text, text);
    EXPECT_EQ(viewer->Ui.EditorFonts[0].Get(), font);
    EXPECT_EQ(viewer->TabWidth, tabWidth);
    EXPECT_EQ(viewer->Ui.LineSpacing, spacing);
    EXPECT_EQ(viewer->Theme, theme);
    EXPECT_EQ(viewer->Zoom, zoom);
    EXPECT_EQ(viewer->FontSize, fontSize);
    EXPECT_EQ(viewer->Ui.FontName, faceName);
    EXPECT_EQ(viewer->LightScheme, light);
    EXPECT_EQ(viewer->DarkScheme, dark);
    EXPECT_EQ(viewer->Formatted, formatted);
    EXPECT_EQ(viewer->ActiveLang, lang);
    EXPECT_EQ(UiLanguageSetting(), uiLanguage);
    EXPECT_FALSE(viewer->PendingTheme);
    // Once the job has ended the same commands apply.
    ASSERT_TRUE(viewer->OnCommand(static_cast<std::int32_t>(menu_id::TabWidth8)));
    EXPECT_EQ(viewer->TabWidth, 8);
    ASSERT_TRUE(viewer->OnCommand(static_cast<std::int32_t>(menu_id::SpacingLast)));
    EXPECT_NE(viewer->Ui.LineSpacing, spacing);
}

// A tick in the pump destroys the host window (and so the plugin's) or just the plugin window.
TEST_F(PrintJobTest, APluginWindowGoneDuringTheJobStopsItAndFreesTheViewerOnce) { Gone(main); }

TEST_F(PrintJobTest, AHostWindowGoneDuringTheJobStopsItAndFreesTheViewerOnce) { Gone(host.Window()); }

}  // namespace
}  // namespace orlix
