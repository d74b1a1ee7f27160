/*
 * Tests print jobs that a worker thread draws into a `RecordingPrintTarget`, which writes calls,
 * text runs, thread ids and page counts into a shared `PrintRecord`. The target waits at its first
 * page on the `gate` event after setting `reached`. A 10 ms thread timer runs the test's tick
 * function only once `reached` is set, so each test acts inside the print pump while the job is
 * held, then sets `gate` to let it go on. The tests check that the job runs off the UI thread and
 * reports its pages in the status bar. They also check that Esc or a vanished window stops it,
 * that a `WM_QUIT` survives, and that changes made during the job leave its pages as they were.
 */
#include "ContextMenuTestSupport.h"
#include "RecordingPrintTarget.h"
#include "SettingsTestSupport.h"
#include "TextWindowFixture.h"
#include "ViewerTestAccess.h"

#include "defs/DefinitionLoader.h"
#include "defs/DefinitionRegistry.h"
#include "engine/GlyphWidthCache.h"
#include "plugin/ContextMenu.h"
#include "plugin/Printing.h"
#include "plugin/Viewer.h"
#include "uilang/UiLanguageMenu.h"
#include "uilang/UiText.h"
#include "view/UiResources.h"
#include "view/WinHandles.h"
#include "view/WindowClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::PrintRecord;
using test::RecordingPrintTarget;

// Counts `CountedViewer` destructions; it is reset after setup.
int g_deleted = 0;

struct CountedViewer : Viewer {
    ~CountedViewer() override { ++g_deleted; }
};

// A thread timer calling the test's function on every tick while the print pump dispatches,
// from the tick on which the worker waits at its first page's gate.
std::function<void(int tick)> g_onTick;
// Numbers the ticks handed to `g_onTick`, from 1. It is reset for each print.
int g_tick = 0;
HANDLE g_reached = nullptr;
// `reached` is polled with a zero timeout. Ticks that come before the worker waits are dropped and
// not counted, so tick 1 is always the first tick with the job held. With `g_reached` null every
// tick passes.
void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_reached && WaitForSingleObject(g_reached, 0) != WAIT_OBJECT_0) return;
    if (g_onTick) g_onTick(++g_tick);
}

// A Lang with a formatter, so that the format switch acts on the printed text's viewer.
LangPtr FormattingLang()
{
    // `BeautifyStyle` is set so the Formatted switch has an effect. It is also the registry's only
    // Lang, which `menu_id::LangFirst` selects.
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Formatting";
    lang->BeautifyStyle = BeautifyLines;
    return lang;
}

class PrintJobTest : public ::testing::Test {
protected:
    // The scheme names "Job Light" and "Job Dark" are the ones the menu cases check. Both events
    // are manual-reset and start unset, so once set they stay set for every wait.
    PrintJobTest()
        : registry({FormattingLang()}, {test::NamedScheme(L"Job Light", false), test::NamedScheme(L"Job Dark", true)}),
          host(400, 300), gate(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          reached(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        RegisterWindowClasses();
        viewer = new CountedViewer;
        test::Inside(*viewer).Ui.FontName = test::kMonoFont;
        viewer->Ui.Create(nullptr, false);
        std::wstring text;
        // 300 rows give the job more than one page.
        for (int i = 0; i < 300; ++i) text += L"row " + std::to_wstring(i) + L"\n";
        // On disk, so that an encoding switch reads it again.
        test::Inside(*viewer).FilePath = settings.Folder().Write(L"job.txt", std::string(text.begin(), text.end()));
        test::Inside(*viewer).ActiveLang = PlainTextLang();
        test::Inside(*viewer).PlainDocument->SetText(text, *viewer->ActiveLang, 4);
        test::Inside(viewer->View).Doc = test::Inside(*viewer).PlainDocument.get();
        main = viewer->CreateBound(0, kMainWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host.Window());
        g_deleted = 0;
        g_tick = 0;
    }
    ~PrintJobTest() override
    {
        // The timer is stopped and the globals cleared before the events are closed. Otherwise a
        // late tick could wait on a closed handle or call a lambda that captured this fixture.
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
    int PrintWithTicks(std::function<void(int)> onTick, int flags = 0, std::uint64_t selectionStart = 0,
                       std::uint64_t selectionEnd = 0)
    {
        // Manual-reset events stay set, so without these resets the worker would pass a gate left
        // open by the last job.
        ResetEvent(gate);
        ResetEvent(reached);
        g_reached = reached;
        g_tick = 0;
        g_onTick = std::move(onTick);
        record = std::make_shared<PrintRecord>();
        auto target = std::make_unique<RecordingPrintTarget>(record, PrinterMetrics{300, 300, 2400, 3000, 0, 0});
        target->Gate = gate;
        target->Reached = reached;
        // Started before `PrintTo`, which pumps messages until the job ends; the ticks are
        // dispatched from that pump.
        timer.Start(nullptr, 0, 10, &OnTick);
        const int result = viewer->PrintTo(std::move(target), flags, nullptr, selectionStart, selectionEnd);
        timer.Stop();
        return result;
    }

    void Gone(HWND destroyed)
    {
        // Tick 1 destroys the window. Tick 2 checks that the viewer still lives, since the job is
        // running on it, and then opens the gate.
        const int result = PrintWithTicks([&](int tick) {
            if (tick == 1) DestroyWindow(destroyed);
            if (tick == 2) {
                EXPECT_EQ(g_deleted, 0);  // kept while the job runs on it
                SetEvent(gate);
            }
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(g_deleted, 1);
        // The job stops after its first page: the document is aborted rather than ended.
        EXPECT_EQ(record->Calls, (std::vector<std::wstring>{L"StartDoc", L"StartPage", L"AbortDoc"}));
        test::PumpMessages();
        EXPECT_EQ(g_deleted, 1);
    }

    // The viewer's settings and the definitions it reloads are the test's own.
    test::SettingsScope settings;
    test::RegistryScope registry;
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
    // The gate opens on the first tick, so the job runs to its end.
    const int result = PrintWithTicks([&](int) { SetEvent(gate); });
    EXPECT_EQ(result, 0);
    ASSERT_FALSE(record->Texts.empty());
    // The pages are drawn on a thread other than the test's, and every text run comes from that
    // one thread.
    EXPECT_NE(record->Thread, GetCurrentThreadId());
    for (const auto& t : record->Texts) ASSERT_EQ(t.Thread, record->Thread);
    // The job is named by the file name alone, without its folder.
    EXPECT_EQ(record->DocumentName, L"job.txt");
    EXPECT_EQ(record->Calls.back(), L"EndDoc");
    // A second job while one runs prints the same pages.
    const auto expected = record->Texts;
    auto second = std::make_shared<PrintRecord>();
    int nested = -1;
    bool started = false;
    EXPECT_EQ(PrintWithTicks([&](int) {
                  // Ticks keep coming, including those from the nested job's own pump, which calls
                  // this same lambda. `started` lets only one nested job begin.
                  if (!started) {
                      started = true;
                      // The nested target gets no `Gate` from this code. Its pages must equal the
                      // first run's, and the outer job's text count must be unchanged.
                      nested = viewer->PrintTo(
                          std::make_unique<RecordingPrintTarget>(second, PrinterMetrics{300, 300, 2400, 3000, 0, 0}),
                          0, nullptr, 0, 0);
                  }
                  SetEvent(gate);
              }),
              0);
    EXPECT_EQ(nested, 0);
    ASSERT_EQ(second->Texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(second->Texts[i].Text, expected[i].Text) << i;
    EXPECT_EQ(record->Texts.size(), expected.size());
}

// While a job runs the status bar names the page being printed and the pages in all; Esc in the
// viewer stops the job before its next page, the document aborted and the job not printed.
TEST_F(PrintJobTest, TheStatusBarShowsThePageAndEscStopsTheJob)
{
    // A first, undisturbed run learns how many pages the job has.
    ASSERT_EQ(PrintWithTicks([&](int) { SetEvent(gate); }), 0);
    const int pages = record->Pages;
    ASSERT_GT(pages, 1);
    std::wstring shown;
    int escTick = 0;
    const int result = PrintWithTicks([&](int tick) {
        // Esc is posted the first time the activity reports Printing, and the status text is read
        // at that same moment.
        if (escTick == 0 && viewer->Activity().What == StatusActivity::Kind::Printing) {
            shown = viewer->LeftStatusText();
            PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
            escTick = tick;
        } else if (escTick != 0 && tick > escTick) {
            SetEvent(gate);  // the Esc, posted before this tick's timer, has been taken
        }
    });
    // `rfind` from offset 0 tests for a prefix.
    EXPECT_EQ(shown.rfind(L"Printing page 1 of " + std::to_wstring(pages), 0), 0u) << testing::PrintToString(shown);
    EXPECT_EQ(result, 1);
    // Only the first page was begun before the job stopped.
    EXPECT_EQ(record->Calls, (std::vector<std::wstring>{L"StartDoc", L"StartPage", L"AbortDoc"}));
    EXPECT_EQ(viewer->Activity().What, StatusActivity::Kind::PrintStopped);
    EXPECT_EQ(viewer->LeftStatusText().rfind(L"Printing stopped", 0), 0u);
    // A job that runs to its end leaves no notice behind.
    ASSERT_EQ(PrintWithTicks([&](int) { SetEvent(gate); }), 0);
    // A finished job replaces the PrintStopped notice with no activity.
    EXPECT_EQ(viewer->Activity().What, StatusActivity::Kind::None);
}

TEST_F(PrintJobTest, ThePagesInAllAreThePagesTheJobPrints)
{
    std::wstring text;
    for (int i = 0; i < 400; ++i) text += std::wstring(static_cast<std::size_t>(i % 7 == 0 ? 260 : i % 50), L'w') + L"\t|\n";
    test::Inside(*viewer).PlainDocument->SetText(text, *viewer->ActiveLang, 4);
    test::Inside(viewer->View).Doc = test::Inside(*viewer).PlainDocument.get();
    struct Case {
        const char* Name;
        int Flags;
        std::uint64_t SelectionStart, SelectionEnd;
    };
    // The selection starts 30 characters before the first line end at or after offset 1000, so in
    // mid-line, and ends 5000 characters before the text's end.
    const std::uint64_t mid = text.find(L'\n', 1000) - 30;
    for (const Case& c : {Case{"whole", 0, 0, 0}, Case{"wrapped", kPrintWrap, 0, 0},
                          Case{"wrapped selection", kPrintWrap, mid, text.size() - 5000},
                          Case{"selection", 0, mid, text.size() - 5000}}) {
        SCOPED_TRACE(c.Name);
        int announced = -1;
        ASSERT_EQ(PrintWithTicks(
                      [&](int) {
                          // Records the page total the first time Printing is reported, then opens
                          // the gate; later ticks do nothing.
                          if (viewer->Activity().What != StatusActivity::Kind::Printing || announced >= 0) return;
                          announced = viewer->Activity().Pages;
                          SetEvent(gate);
                      },
                      c.Flags, c.SelectionStart, c.SelectionEnd),
                  0);
        // The total announced in the status bar must equal the pages the job printed.
        EXPECT_EQ(announced, record->Pages);
    }
}

TEST_F(PrintJobTest, AQuitTakenByThePumpIsPostedAgain)
{
    const int result = PrintWithTicks([&](int tick) {
        // The quit is posted while the print pump runs. The job must still finish, and afterwards
        // `WM_QUIT` with code 7 must still be in the queue.
        if (tick == 1) PostQuitMessage(7);
        if (tick == 2) SetEvent(gate);
    });
    EXPECT_EQ(result, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

// The pages of the job, as the printer got them: text, place, colour and font.
void ExpectSamePages(const std::vector<test::PrintedText>& printed, const std::vector<test::PrintedText>& expected)
{
    // Each `ASSERT` ends only this helper at the first mismatch. Advances are not compared here.
    ASSERT_EQ(printed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(printed[i].Text, expected[i].Text) << i;
        ASSERT_EQ(printed[i].Page, expected[i].Page) << i;
        ASSERT_EQ(printed[i].X, expected[i].X) << i;
        ASSERT_EQ(printed[i].Y, expected[i].Y) << i;
        ASSERT_EQ(printed[i].Color, expected[i].Color) << i;
        ASSERT_EQ(std::wstring(printed[i].Font.lfFaceName), std::wstring(expected[i].Font.lfFaceName)) << i;
        ASSERT_EQ(printed[i].Font.lfHeight, expected[i].Font.lfHeight) << i;
    }
}

TEST_F(PrintJobTest, TheViewerChangesAtOnceWhileTheJobPrintsWhatWasShownWhenItStarted)
{
    const int undisturbed = PrintWithTicks([&](int) { SetEvent(gate); });
    ASSERT_EQ(undisturbed, 0);
    const auto expected = record->Texts;
    // Weak, so it watches the printed `Document` without keeping it alive.
    const std::weak_ptr<Document> printed = test::Inside(*viewer).PlainDocument;
    const bool hostDark = test::Inside(*viewer).HostDark;
    // A new syntax file, so the `LoadDefinitions` call during the job has a language to add.
    settings.Folder().Folder(L"Syntaxes");
    settings.Folder().Write(L"Syntaxes\\reloaded.syntax", "[Language]\nName = Reloaded\n");
    const int result = PrintWithTicks([&](int tick) {
        // All the changes happen once, on tick 1, while the job is held at its first page.
        if (tick != 1) return;
        viewer->SetZoom(200);
        EXPECT_EQ(viewer->Settings().Zoom, 200);
        viewer->SetLang(FormattingLang());
        EXPECT_EQ(viewer->ActiveLang->Name, L"Formatting");
        viewer->SetFormatted(!viewer->Settings().Formatted);
        EXPECT_TRUE(viewer->FormattedShown());
        viewer->ApplyAppearance(!hostDark);
        EXPECT_EQ(test::Inside(*viewer).HostDark, !hostDark);
        LoadedFile other;
        other.Text = L"another file";
        other.Lang = PlainTextLang();
        viewer->SetFile(std::move(other), L"C:\\work\\other.txt");
        EXPECT_EQ(test::Inside(*viewer).FilePath, L"C:\\work\\other.txt");
        EXPECT_EQ(test::Inside(viewer->View).Doc->Text, L"another file");
        LoadDefinitions();
        EXPECT_NE(FindLangByName(L"Reloaded"), nullptr);
        // The job holds the Document it prints; the viewer has let it go.
        EXPECT_FALSE(printed.expired());
        EXPECT_NE(test::Inside(*viewer).PlainDocument, printed.lock());
        SetEvent(gate);
    });
    ASSERT_EQ(result, 0);
    ExpectSamePages(record->Texts, expected);
    EXPECT_TRUE(printed.expired());  // freed with the job
    EXPECT_EQ(test::Inside(*viewer).FilePath, L"C:\\work\\other.txt");
    // Changes made during the job remain after it.
    EXPECT_EQ(viewer->Settings().Zoom, 200);
}

// The job measures cells as they were measured when it began: a font bound to the glyph-width
// cache meanwhile (a zoom, another viewer's resources) changes no advance it prints.
TEST_F(PrintJobTest, AFontBoundDuringTheJobChangesNoMeasure)
{
    // CJK, kana and Cyrillic characters, whose advances depend on the glyph-width cache.
    std::wstring text = L"row\n";
    for (int i = 0; i < 50; ++i) text += L"\x4E2D\x3042 b \x0416\n";
    test::Inside(*viewer).PlainDocument->SetText(text, *viewer->ActiveLang, 4);
    test::Inside(viewer->View).Doc = test::Inside(*viewer).PlainDocument.get();
    ASSERT_EQ(PrintWithTicks([&](int) { SetEvent(gate); }), 0);
    const auto expected = record->Texts;
    // With a cell of one pixel every character from U+0300 up measures four cells.
    UniqueFont other(CreateUiFont(test::kMonoFont, 100, FW_NORMAL, 96, false));
    ASSERT_TRUE(other.Valid());
    const int result = PrintWithTicks([&](int tick) {
        if (tick != 1) return;
        // Binds the other font with a cell of one pixel while the job is held.
        GlyphWidthCache::Instance().Bind(other.Get(), 1);
        SetEvent(gate);
    });
    // Unbound before the result is asserted, so the binding never outlives this test.
    GlyphWidthCache::Instance().Unbind(other.Get());
    ASSERT_EQ(result, 0);
    ExpectSamePages(record->Texts, expected);
    // Advances are compared here because `ExpectSamePages` leaves them out.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(record->Texts[i].Advances, expected[i].Advances) << i;
}

// Closes the dialogs of this thread (the font dialog the menu opens); answers how many it found.
int CancelThreadDialogs()
{
    int found = 0;
    // A lambda without captures converts to the callback; the count travels through the `LPARAM`.
    // Returning TRUE keeps the enumeration going.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM count) CALLBACK -> BOOL {
            if (!HasWindowClass(window, L"#32770")) return TRUE;
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(PrintJobTest, MenuCommandsThatChangeFontsTextsOrColoursActAtOnceWhileTheJobPrintsWhatWasShown)
{
    const int undisturbed = PrintWithTicks([&](int) { SetEvent(gate); });
    ASSERT_EQ(undisturbed, 0);
    const auto expected = record->Texts;
    // Kept so the UTF-16LE case can show the text changed and the Detect case can show it came
    // back.
    const std::wstring text = test::Inside(*viewer).PlainDocument->Text;
    const std::int32_t zoomDefault = viewer->Settings().ZoomDefault;
    const bool formatted = viewer->Settings().Formatted;
    int dialogs = 0;
    struct Case {
        UINT Id;
        std::function<bool()> TookEffect;
    };
    Viewer& v = *viewer;
    // Every id that rebuilds a Document or the fonts, or reloads the text.
    const std::vector<Case> cases = {
        {menu_id::TabWidth2, [&] { return v.Settings().TabWidth == 2; }},
        {menu_id::TabWidth8, [&] { return v.Settings().TabWidth == 8; }},
        {menu_id::SpacingFirst + 3, [&] { return v.Ui.LineSpacing == kLineSpacings[3]; }},
        {menu_id::SpacingLast, [&] { return v.Ui.LineSpacing == kLineSpacings[std::size(kLineSpacings) - 1]; }},
        {menu_id::ThemeDark, [&] { return v.Settings().Theme == ThemeChoice::Dark && v.Ui.Dark; }},
        {menu_id::ThemeLight, [&] { return v.Settings().Theme == ThemeChoice::Light && !v.Ui.Dark; }},
        {menu_id::ThemeAuto, [&] { return v.Settings().Theme == ThemeChoice::Automatic; }},
        {menu_id::ThemeLikeHost, [&] { return v.Settings().Theme == ThemeChoice::LikeHost; }},
        {menu_id::SchemeFirst, [&] { return v.Settings().LightScheme == L"Job Light" && v.ActiveScheme->Name == L"Job Light"; }},
        {menu_id::SchemeFirst + 1, [&] { return v.Settings().DarkScheme == L"Job Dark" && v.ActiveScheme->Name == L"Job Dark"; }},
        {menu_id::ZoomIn, [&] { return v.Settings().Zoom == zoomDefault + kZoomStepPercent; }},
        {menu_id::ZoomReset, [&] { return v.Settings().Zoom == zoomDefault; }},
        {menu_id::ZoomOut, [&] { return v.Settings().Zoom == zoomDefault - kZoomStepPercent; }},
        {menu_id::LangFirst, [&] { return v.ActiveLang->Name == L"Formatting"; }},
        {menu_id::Formatted, [&] { return v.Settings().Formatted != formatted && v.FormattedShown() == !formatted; }},
        {menu_id::EncodingUtf16Le, [&] { return test::Inside(v).ChosenCodePage == 1200 && test::Inside(v).PlainDocument->Text != text; }},
        {menu_id::EncodingDetect, [&] { return test::Inside(v).ChosenCodePage == 0 && test::Inside(v).PlainDocument->Text == text; }},
        {menu_id::PlainText, [&] { return v.ActiveLang == PlainTextLang(); }},
        {kUiLanguageLikeHost, [&] { return UiLanguageSetting() == L"tc"; }},
        {kUiLanguageAuto, [&] { return UiLanguageSetting().empty(); }},  // automatic: no setting
        {menu_id::Font, [&] { return dialogs > 0; }},  // the dialog opened (and was cancelled)
    };
    // Guards against a case being dropped from the list.
    ASSERT_EQ(cases.size(), 21u);
    std::vector<UINT> answered, acted;
    const int result = PrintWithTicks([&](int tick) {
        // `menu_id::Font` opens a modal dialog whose loop keeps dispatching ticks. Those ticks
        // enter here, cancel the dialog and return, so `dialogs` is already above 0 when that
        // case's check runs. Font comes last, so every other command runs before the dialog.
        dialogs += CancelThreadDialogs();
        if (tick != 1) return;
        for (const Case& c : cases) {
            // `OnCommand` returning true means the id was handled. Both lists must match all ids,
            // in order.
            if (viewer->OnCommand(static_cast<std::int32_t>(c.Id))) answered.push_back(c.Id);
            if (c.TookEffect()) acted.push_back(c.Id);
        }
        SetEvent(gate);
    });
    ASSERT_EQ(result, 0);
    std::vector<UINT> ids;
    for (const Case& c : cases) ids.push_back(c.Id);
    EXPECT_EQ(answered, ids);
    EXPECT_EQ(acted, ids);
    ExpectSamePages(record->Texts, expected);
}

// A tick in the pump destroys the host window (and so the plugin's) or just the plugin window.
TEST_F(PrintJobTest, APluginWindowGoneDuringTheJobStopsItAndFreesTheViewerOnce) { Gone(main); }

// Destroying the host window also destroys the plugin's child window.
TEST_F(PrintJobTest, AHostWindowGoneDuringTheJobStopsItAndFreesTheViewerOnce) { Gone(host.Window()); }

}  // namespace
}  // namespace orlix
