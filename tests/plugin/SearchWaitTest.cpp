// Searches over large texts on real windows: the matching runs on a worker while the window
// thread dispatches timers and paints, the status bar tells how far it got, and Esc, a newer
// search or the window going stops it. Each test drives the wait from a thread timer.
#include "ViewerWindowFixture.h"

#include "plugin/ListerApi.h"
#include "plugin/Viewer.h"
#include "uilang/PluginModule.h"
#include "view/WinHandles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

extern "C" {
int WINAPI ListSearchTextW(HWND pluginWindow, WCHAR* text, int flags);
void WINAPI ListCloseWindow(HWND pluginWindow);
}

namespace orlix {
namespace {

using test::Inside;
using test::ViewerWindowFixture;

constexpr std::uint32_t kFirst = SearchFindFirst;
constexpr std::uint32_t kCase = SearchMatchCase;
constexpr std::uint32_t kRegex = SearchRegex;
// An expression that reads every unit of the text a few times and matches nowhere in it, so
// that a search over the large text below runs for seconds, within its budget.
constexpr wchar_t kSlowPattern[] = L"[A-Z]\\w*Exception";
// The one match, at the very end of the large text.
constexpr wchar_t kLastWord[] = L"ZebraException";

// Lines of words, 48 MiB of text, with kLastWord only at its end.
const std::wstring& LargeText()
{
    static const std::wstring text = [] {
        std::wstring t;
        const std::wstring line = L"static int count_of_things = first_value + second_value * 3; // no match\n";
        t.reserve((24u << 20) + 64);
        while (t.size() < (24u << 20)) t += line;
        return t + kLastWord + L"\n";
    }();
    return text;
}

// Runs the test's function on every tick of a thread timer while run runs.
std::function<void(int tick)> g_onTick;
int g_tick = 0;
void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_onTick) g_onTick(++g_tick);
}

template <typename Run>
auto WithTicks(std::function<void(int)> onTick, Run&& run)
{
    g_tick = 0;
    g_onTick = std::move(onTick);
    ScopedTimer timer(nullptr, 0, 20, &OnTick);
    auto result = run();
    timer.Stop();
    g_onTick = nullptr;
    return result;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) { return text.rfind(prefix, 0) == 0; }

class SearchWait : public ::testing::Test {
protected:
    SearchWait() : f(800, 600, 0, L"Search=1\r\nSearchRegex=1\r\n")
    {
        if (f.created) f.Show(LargeText());
    }
    Viewer& V() { return *f.viewer; }
    HWND Field() { return Inside(V()).SearchBox.Get(); }
    HWND TextWindow() { return V().TextWindow(); }

    ViewerWindowFixture f;
};

TEST_F(SearchWait, ARegexSearchFromTheFieldPaintsShowsItsProgressAndStopsAtEsc)
{
    ASSERT_TRUE(f.created);
    ASSERT_NE(Field(), nullptr);
    SetWindowTextW(Field(), kSlowPattern);
    bool invalidated = false, painted = false, escPosted = false;
    std::wstring progress;
    WithTicks(
        [&](int) {
            if (!invalidated) {
                InvalidateRect(TextWindow(), nullptr, FALSE);
                invalidated = true;
                return;
            }
            if (!painted) painted = !GetUpdateRect(TextWindow(), nullptr, FALSE);
            const std::wstring left = V().LeftStatusText();
            if (painted && !escPosted && StartsWith(left, L"Searching\u2026 ")) {
                progress = left;
                PostMessageW(TextWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
                escPosted = true;
            }
        },
        [&] { return SendMessageW(Field(), WM_KEYDOWN, VK_RETURN, 0); });
    EXPECT_GT(g_tick, 2);  // timers ran while the search waited
    EXPECT_TRUE(painted);
    ASSERT_TRUE(escPosted) << "the search ended before its progress showed";
    // "Searching… 12 %": the place it had come to, in percent of the text.
    EXPECT_NE(progress.find(L" %"), std::wstring::npos) << testing::PrintToString(progress);
    EXPECT_EQ(V().LastSearchStop(), ViewerBase::SearchStop::ByUser);
    EXPECT_TRUE(StartsWith(V().LeftStatusText(), L"Search stopped")) << testing::PrintToString(V().LeftStatusText());
    // A stop is not a miss: no red frame, no error, the selection as it was.
    EXPECT_FALSE(Inside(V()).NotFound);
    EXPECT_FALSE(Inside(V()).RegexError);
    EXPECT_EQ(V().View.SelectionStart(), V().View.SelectionEnd());
    // The Esc stopped the search and reached nobody else.
    f.Host().Posted.clear();
    f.Pump();
    for (const auto& m : f.Host().Posted) EXPECT_FALSE(m.Message == WM_KEYDOWN && m.WParam == VK_ESCAPE);
    // The next search clears the notice and finds what the stopped one would have.
    ASSERT_TRUE(V().RunSearch(kLastWord, kFirst | kCase));
    EXPECT_EQ(V().View.SelectionStart(), LargeText().size() - 1 - std::wstring(kLastWord).size());
    EXPECT_FALSE(StartsWith(V().LeftStatusText(), L"Search"));
}

TEST_F(SearchWait, ANewSearchStopsTheOneThatWaitsAndTakesItsPlace)
{
    ASSERT_TRUE(f.created);
    bool inner = false;
    const bool found = WithTicks(
        [&](int tick) {
            if (tick < 3 || inner) return;
            inner = true;
            EXPECT_TRUE(V().RunSearch(L"second_value", kFirst | kCase));
        },
        [&] { return V().RunSearch(kSlowPattern, kFirst | kCase | kRegex); });
    ASSERT_TRUE(inner) << "the search ended before a tick";
    EXPECT_FALSE(found);
    EXPECT_EQ(V().LastSearchStop(), ViewerBase::SearchStop::Replaced);
    // The newer search's hit stays, and so does the search it made the last one.
    const std::wstring& text = LargeText();
    EXPECT_EQ(V().View.SelectionStart(), text.find(L"second_value"));
    std::wstring last;
    std::uint32_t flags = 0;
    ASSERT_TRUE(V().LastSearch(last, flags));
    EXPECT_EQ(last, L"second_value");
}

TEST_F(SearchWait, TheHostsSearchAnswersWithTheResultOfASearchThatWaited)
{
    ASSERT_TRUE(f.created);
    // Far beyond what a plain search looks at before it hands the text to a worker.
    std::wstring word = kLastWord;
    const int answer = WithTicks([](int) {}, [&] { return ListSearchTextW(V().MainWindow(), word.data(), kCase); });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(V().View.SelectionStart(), LargeText().size() - 1 - word.size());
    std::wstring absent = L"NotInTheText";
    EXPECT_EQ(ListSearchTextW(V().MainWindow(), absent.data(), kFirst), 1);
}

// A viewer in a host window of its own, counting how often it is freed.
int g_freed = 0;
struct CountedViewer : Viewer {
    ~CountedViewer() override { ++g_freed; }
};

TEST(SearchWaitGone, ClosingOrDestroyingTheWindowStopsTheSearchAndFreesTheViewerOnce)
{
    const std::string bytes = test::SettingsScope::Lines(L"Font=" + std::wstring(test::kMonoFont) + L"\r\n");
    test::SettingsScope settings(&bytes);
    struct Case {
        const char* Name;
        bool Host;  // the host destroys its window, else ListCloseWindow
    };
    for (const Case c : {Case{"closed", false}, Case{"host destroyed", true}}) {
        SCOPED_TRACE(c.Name);
        g_freed = 0;
        const HWND host = CreateWindowExW(0, test::kListerClass, L"Lister", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400,
                                          nullptr, nullptr, static_cast<HINSTANCE>(PluginModuleHandle()), nullptr);
        auto* viewer = new CountedViewer;
        ASSERT_TRUE(viewer->Create(host, 0));
        viewer->SetFile(test::MakeLoadedFile(LargeText()), L"C:\\x\\large.txt");
        test::PumpMessages();
        const HWND main = viewer->MainWindow();
        bool destroyed = false;
        const bool found = WithTicks(
            [&](int) {
                if (destroyed) return;
                destroyed = true;
                if (c.Host) DestroyWindow(host);
                else ListCloseWindow(main);
            },
            [&] { return viewer->RunSearch(kSlowPattern, kFirst | kCase | kRegex); });
        ASSERT_TRUE(destroyed) << "the search ended before a tick";
        // Not found: the window went before the search came to the match at the end.
        EXPECT_FALSE(found);
        EXPECT_FALSE(IsWindow(main));
        EXPECT_EQ(g_freed, 1);
        test::PumpMessages();
        EXPECT_EQ(g_freed, 1);
        if (IsWindow(host)) DestroyWindow(host);
    }
}

TEST_F(SearchWait, AnExpressionOverItsBudgetIsAbandonedAndSaysSo)
{
    ASSERT_TRUE(f.created);
    // Each line backtracks a few thousand reads per unit: far over the budget for the text.
    std::wstring text;
    while (text.size() < (1u << 20)) text += std::wstring(120, L'a') + L"\n";
    f.Show(text);
    SetWindowTextW(Field(), L"a*a*z");
    SendMessageW(Field(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(V().LastSearchStop(), ViewerBase::SearchStop::None);
    EXPECT_TRUE(Inside(V()).NotFound);
    EXPECT_TRUE(Inside(V()).RegexError);
    EXPECT_TRUE(StartsWith(V().LeftStatusText(), L"Search abandoned")) << testing::PrintToString(V().LeftStatusText());
}

}  // namespace
}  // namespace orlix
