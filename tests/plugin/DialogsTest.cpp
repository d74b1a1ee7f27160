// The About and Go-to-line boxes on real windows: a host window with a main window and a text
// window inside, and a thread timer that answers each box from inside its modal loop.
#include "LoopAnswers.h"
#include "plugin/Dialogs.h"

#include "uilang/PluginModule.h"
#include "uilang/UiText.h"
#include "view/WindowClasses.h"

#include "ChildProcess.h"
#include "DibSurface.h"
#include "TempFolder.h"
#include "TestWindowClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orlix {
namespace {

// Two test window classes: the host's, whose procedure counts Escape presses, and the main
// window's, registered without a procedure given here.
constexpr wchar_t kHostClass[] = L"OrlixDialogsTestHost";
constexpr wchar_t kMainClass[] = L"OrlixDialogsTestMain";

// Reset in each SetUp. It counts Escape key-downs that reach the host, so a test can tell whether
// a box's loop handed another window's Escape on or kept it.
int g_hostEscapes = 0;

// Counts, then leaves every message to DefWindowProcW, so the host otherwise behaves as a plain
// overlapped window.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) ++g_hostEscapes;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Stands in for the viewer: bound to the main window, which frees it.
class StandInViewer : public WindowBase {
public:
    // Holds a reference to the fixture's counter and bumps it on destruction; TearDown expects 1,
    // which proves the viewer was deleted exactly once.
    explicit StandInViewer(int& destroyed) : destroyed_(destroyed) {}
    ~StandInViewer() override { ++destroyed_; }

private:
    // Refers to the fixture member viewerDestroyed_, which outlives the windows because TearDown
    // destroys them before the fixture goes.
    int& destroyed_;
};

// One step of the answer; it runs once the box exists, then the next one follows a tick later.
using Step = std::function<void(HWND box)>;

// Drains the thread's queue without blocking and without translating keys. A WM_QUIT it meets is
// posted again and the pump stops, so an outer loop still sees the quit.
void PumpIdle()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return;
        }
        DispatchMessageW(&msg);
    }
}

// Integer midpoint, e.g. RECT{100, 94, 196, 126} gives (148, 110).
POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// Packs a client point into the LPARAM form mouse messages carry.
LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
// Scales each edge on its own with ScaleForDpi, so the rectangle matches a layout drawn at that
// dpi.
RECT Scaled(RECT r, int dpi)
{
    return RECT{ScaleForDpi(r.left, dpi), ScaleForDpi(r.top, dpi), ScaleForDpi(r.right, dpi), ScaleForDpi(r.bottom, dpi)};
}
// The first EDIT child of the box (the Go-to-line entry field), or null when the box has none.
HWND EditOf(HWND box) { return FindWindowExW(box, nullptr, L"EDIT", nullptr); }
// Reads at most 255 characters; longer titles are cut.
std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class DialogsTest : public ::testing::Test {
protected:
    // Runs once per suite: the product's own window classes, then the two test classes above.
    static void SetUpTestSuite()
    {
        RegisterWindowClasses();
        test::RegisterTestWindowClass(kHostClass, HostProc);
        test::RegisterTestWindowClass(kMainClass);
    }

    void SetUp() override
    {
        g_hostEscapes = 0;
        host_ = CreateWindowExW(0, kHostClass, L"host", WS_OVERLAPPEDWINDOW, 100, 100, 700, 500, nullptr, nullptr,
                                static_cast<HINSTANCE>(PluginModuleHandle()), nullptr);
        // A failed assertion here ends SetUp, and the test body is then skipped.
        ASSERT_TRUE(host_);
        ShowWindow(host_, SW_SHOWNOACTIVATE);
        // Raw new: from here on, the main window owns and deletes the viewer, so the fixture never
        // deletes it.
        viewer_ = new StandInViewer(viewerDestroyed_);
        main_ = viewer_->CreateBound(0, kMainClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, host_);
        ASSERT_TRUE(main_);
        // A plain STATIC standing in for the text window; the tests expect the focus to return
        // here once a box closes.
        text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 500, 300, main_, nullptr,
                                static_cast<HINSTANCE>(PluginModuleHandle()), nullptr);
        ui_.Create(main_, false);
        PumpIdle();
    }

    void TearDown() override
    {
        // Some tests destroy the host or main window themselves, so only a live host is destroyed.
        // Destroying the host takes its children with it, and the viewer goes with the main
        // window.
        if (IsWindow(host_)) DestroyWindow(host_);
        PumpIdle();
        // Removes any recording DWM attribute hook a test installed, so later tests are not
        // affected.
        SetDwmAttributeFunction(nullptr);
        EXPECT_EQ(viewerDestroyed_, 1);  // freed exactly once, with or without a box running
    }

    DialogContext Context() { return DialogContext{main_, text_, &ui_, viewer_}; }

    // Runs the steps from a thread timer while the box's loop runs.
    void Answering(const wchar_t* boxClass, std::vector<Step> steps, const std::function<void()>& show)
    {
        // Each step is wrapped to act on the thread's window of the box's class. RunAnswering then
        // runs `show` while a timer feeds the steps in order.
        std::vector<test::AnswerStep> onBox;
        for (Step& step : steps) onBox.push_back(test::OnWindow(boxClass, std::move(step), false));
        const test::AnswerResult answer = test::RunAnswering(std::move(onBox), show);
        EXPECT_FALSE(answer.Forced) << "the box had to be closed by force";
        // Only the elements of `steps` were moved from, so its size still counts the steps that
        // had to run.
        EXPECT_EQ(answer.Done, steps.size()) << "steps left undone";
        // Once `show` has returned, no window of the box's class may be left on this thread.
        EXPECT_FALSE(test::ThreadWindow(boxClass, false)) << "the box outlived its loop";
    }

    GoToLineChoice GoTo(int lines, int caretLine, std::vector<Step> steps)
    {
        GoToLineChoice choice;
        Answering(kGoToLineWindowClass, std::move(steps), [&] { choice = ShowGoToLineBox(Context(), lines, caretLine); });
        return choice;
    }
    // Returns what ShowAboutBox returns, which is false in the test that destroys the host under
    // the box.
    bool About(std::vector<Step> steps)
    {
        bool alive = false;
        Answering(kAboutWindowClass, std::move(steps), [&] { alive = ShowAboutBox(Context()); });
        return alive;
    }

    HWND host_ = nullptr, main_ = nullptr, text_ = nullptr;
    StandInViewer* viewer_ = nullptr;
    int viewerDestroyed_ = 0;
    // Recreated by tests through Create (light or dark), and its Dpi is changed directly to test
    // scaling.
    UiResources ui_;
};

// Sets the field's text directly rather than typing it, so the ES_NUMBER filter does not stop
// entries like "-5" or "  42x". The literal pointer it captures outlives the step.
Step Type(const wchar_t* entry)
{
    return [entry](HWND box) { SetWindowTextW(EditOf(box), entry); };
}
// Posted, not sent, so the key arrives through the box's own modal loop. It goes to the entry
// field by default, or to the box itself.
Step Key(WPARAM key, bool toEdit = true)
{
    return [key, toEdit](HWND box) { PostMessageW(toEdit ? EditOf(box) : box, WM_KEYDOWN, key, 0); };
}
// Posts to the box with wParam 0, so no button or modifier is held.
Step Mouse(UINT message, POINT p)
{
    return [message, p](HWND box) { PostMessageW(box, message, 0, At(p)); };
}

TEST_F(DialogsTest, GoToLineEntries)
{
    // OK and Cancel in layout units: their centres are (148, 110) and (252, 110).
    const POINT ok = Center(RECT{100, 94, 196, 126}), cancel = Center(RECT{204, 94, 300, 126});
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        int Line;
    };
    // 250 and 99999999999 clamp to the 100 lines, "  42x" reads as 42, and any cancel, zero,
    // negative or empty entry gives 0. Enter accepts even while the pointer hovers Cancel.
    const Case cases[] = {
        {"past the end", {Type(L"250"), Key(VK_RETURN)}, 100},
        {"zero", {Type(L"0"), Key(VK_RETURN)}, 0},
        {"empty", {Type(L""), Key(VK_RETURN)}, 0},
        {"negative", {Type(L"-5"), Key(VK_RETURN)}, 0},
        {"blanks and trailing text", {Type(L"  42x"), Key(VK_RETURN)}, 42},
        {"beyond 32 bits", {Type(L"99999999999"), Key(VK_RETURN)}, 100},
        {"the caret's line as given", {Key(VK_RETURN)}, 8},
        {"Enter while Cancel is hovered", {Type(L"12"), Mouse(WM_MOUSEMOVE, cancel), Key(VK_RETURN)}, 12},
        {"Esc from the field", {Type(L"12"), Key(VK_ESCAPE)}, 0},
        {"Esc to the box", {Type(L"12"), Key(VK_ESCAPE, false)}, 0},
        {"OK clicked", {Type(L"33"), Mouse(WM_LBUTTONUP, ok)}, 33},
        {"Cancel clicked", {Type(L"33"), Mouse(WM_LBUTTONUP, cancel)}, 0},
        {"closed by its title bar", {Type(L"33"), [](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); }}, 0},
    };
    // Each case shows a fresh box over the same fixture windows. The owner must survive every
    // case.
    for (const Case& c : cases) {
        const GoToLineChoice choice = GoTo(100, 7, c.Steps);
        EXPECT_EQ(choice.Line, c.Line) << c.Name;
        EXPECT_FALSE(choice.OwnerGone) << c.Name;
    }
}

TEST_F(DialogsTest, GoToLineShowsTheCaretLineSelectedAndTheCount)
{
    std::wstring entry, title;
    // Starts from values the expected ones differ from, so a failed EM_GETSEL cannot pass
    // unnoticed.
    DWORD selStart = 1, selEnd = 0;
    SIZE client{};
    RECT boxRect{};
    LONG_PTR editStyle = 0;
    GoTo(12000, 4566, {[&](HWND box) {
                           entry = TextOf(EditOf(box));
                           title = TextOf(box);
                           SendMessageW(EditOf(box), EM_GETSEL, WPARAM(&selStart), LPARAM(&selEnd));
                           RECT r{};
                           GetClientRect(box, &r);
                           client = {r.right, r.bottom};
                           GetWindowRect(box, &boxRect);
                           editStyle = GetWindowLongPtrW(EditOf(box), GWL_STYLE);
                       },
                       Key(VK_ESCAPE)});
    EXPECT_TRUE(editStyle & ES_NUMBER);  // the field takes digits only
    // Centred on its owner, the host's window.
    RECT owner{};
    GetWindowRect(host_, &owner);
    // Centred on the host's window rectangle: left = (owner.left + owner.right − box width) / 2,
    // and the same vertically.
    EXPECT_EQ(boxRect.left, (owner.left + owner.right - (boxRect.right - boxRect.left)) / 2);
    EXPECT_EQ(boxRect.top, (owner.top + owner.bottom - (boxRect.bottom - boxRect.top)) / 2);
    EXPECT_EQ(entry, L"4567");
    EXPECT_EQ(selStart, 0u);
    EXPECT_EQ(selEnd, 4u);
    EXPECT_EQ(title, L"Go to line");
    EXPECT_EQ(client.cx, 320);
    EXPECT_EQ(client.cy, 146);
    // The range uses an en dash, and a count of 0 is shown as 1.
    EXPECT_EQ(GoToLineLabel(12000), L"Line number (1\u201312000):");
    EXPECT_EQ(GoToLineLabel(1), L"Line number (1\u20131):");
    EXPECT_EQ(GoToLineLabel(0), L"Line number (1\u20131):");  // an empty text has one line

    // At 144 dpi the client grows by 1.5: 320 × 146 becomes 480 × 219.
    ui_.Dpi = 144;
    GoTo(10, 0, {[&](HWND box) {
                     RECT r{};
                     GetClientRect(box, &r);
                     client = {r.right, r.bottom};
                 },
                 Key(VK_ESCAPE)});
    EXPECT_EQ(client.cx, 480);
    EXPECT_EQ(client.cy, 219);
}

TEST_F(DialogsTest, AboutClosesEveryWay)
{
    // Measured with the same text the box shows, so the box's real client size must equal this
    // layout for every way of closing.
    const AboutLayout layout = MeasureAboutBox(main_, ui_, AboutText());
    const std::vector<std::pair<const char*, Step>> ways = {
        {"OK", Mouse(WM_LBUTTONUP, Center(layout.Ok))},
        {"Esc", Key(VK_ESCAPE, false)},
        {"Enter", Key(VK_RETURN, false)},
        {"WM_CLOSE", [](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); }},
    };
    for (const auto& [name, way] : ways) {
        std::wstring title;
        SIZE client{};
        EXPECT_TRUE(About({[&](HWND box) {
                               title = TextOf(box);
                               RECT r{};
                               GetClientRect(box, &r);
                               client = {r.right, r.bottom};
                           },
                           way}))
            << name;
        EXPECT_EQ(title, L"About Orlix") << name;
        EXPECT_EQ(client.cx, layout.Client.cx) << name;
        EXPECT_EQ(client.cy, layout.Client.cy) << name;
    }
    // A click beside OK does not close it.
    About({Mouse(WM_LBUTTONUP, POINT{5, 5}), [](HWND box) { EXPECT_TRUE(IsWindowVisible(box)); },
           Key(VK_ESCAPE, false)});
}

TEST_F(DialogsTest, AboutGrowsWithItsDescription)
{
    // Width stays 440 and only the height follows the description. OK sits 24 from the right and
    // 20 above the bottom, 32 high, with its top at 212 + DescriptionHeight.
    const AboutLayout shortOne = MeasureAboutBox(main_, ui_, AboutText());
    const AboutLayout longOne = MeasureAboutBox(main_, ui_, std::wstring(AboutText()) + L" " + AboutText());
    EXPECT_EQ(shortOne.Client.cx, 440);
    EXPECT_GT(longOne.Client.cy, shortOne.Client.cy);
    for (const AboutLayout& l : {shortOne, longOne}) {
        EXPECT_EQ(l.Client.cy - l.Ok.bottom, 20);
        EXPECT_EQ(l.Ok.bottom - l.Ok.top, 32);
        EXPECT_EQ(l.Ok.right, 440 - 24);
        EXPECT_EQ(l.Ok.top, 88 + 88 + 20 + 16 + l.DescriptionHeight);
    }
}

TEST_F(DialogsTest, TheHostIsDisabledMeanwhileAndTheFocusComesBack)
{
    bool enabledInLoop = true;
    // The first step samples the host's state while the box's loop runs; afterwards the host must
    // be enabled again and the focus back on the text window.
    GoTo(5, 0, {[&](HWND) { enabledInLoop = IsWindowEnabled(host_); }, Key(VK_RETURN)});
    EXPECT_FALSE(enabledInLoop);
    EXPECT_TRUE(IsWindowEnabled(host_));
    EXPECT_EQ(GetFocus(), text_);

    enabledInLoop = true;
    About({[&](HWND) { enabledInLoop = IsWindowEnabled(host_); }, Key(VK_ESCAPE, false)});
    EXPECT_FALSE(enabledInLoop);
    EXPECT_TRUE(IsWindowEnabled(host_));
    EXPECT_EQ(GetFocus(), text_);
}

TEST_F(DialogsTest, EscapeForAnotherWindowIsNotTheBoxs)
{
    // The host's Escape must reach HostProc while the box stays open (checked by the second step);
    // only the third Escape, aimed at the field, closes it.
    GoTo(5, 0, {[&](HWND) { PostMessageW(host_, WM_KEYDOWN, VK_ESCAPE, 0); },
                [&](HWND box) { EXPECT_TRUE(IsWindow(box)); }, Key(VK_ESCAPE)});
    EXPECT_EQ(g_hostEscapes, 1);
}

TEST_F(DialogsTest, AQuitMessageClosesTheBoxAndStaysForTheOuterLoop)
{
    for (bool about : {false, true}) {
        const Step quit = [](HWND) { PostQuitMessage(7); };
        if (about)
            EXPECT_TRUE(About({quit}));
        else
            EXPECT_EQ(GoTo(5, 0, {Type(L"3"), quit}).Line, 0);
        EXPECT_TRUE(IsWindowEnabled(host_));
        MSG msg{};
        // Removes the quit, so the next round and the next test start with an empty queue.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << about;
        EXPECT_EQ(msg.wParam, 7u);
    }
}

TEST_F(DialogsTest, ALoopEndsWhenItsBoxOrTheMainWindowGoes)
{
    // The box destroyed from outside.
    const GoToLineChoice destroyed = GoTo(5, 0, {Type(L"3"), [](HWND box) { DestroyWindow(box); }});
    EXPECT_EQ(destroyed.Line, 0);
    EXPECT_FALSE(destroyed.OwnerGone);
    EXPECT_TRUE(IsWindowEnabled(host_));

    // The main window destroyed: the viewer's delete waits for the box.
    int destroyedInLoop = -1;
    // The main window goes mid-loop. The viewer is not deleted until the box's loop ends (0
    // inside, 1 after), and the choice reports the owner gone.
    const GoToLineChoice gone = GoTo(5, 0, {Type(L"3"), [&](HWND) {
                                                DestroyWindow(main_);
                                                destroyedInLoop = viewerDestroyed_;
                                            }});
    EXPECT_EQ(destroyedInLoop, 0);
    EXPECT_TRUE(gone.OwnerGone);
    EXPECT_EQ(gone.Line, 0);
    EXPECT_EQ(viewerDestroyed_, 1);
    EXPECT_TRUE(IsWindowEnabled(host_));
}

TEST_F(DialogsTest, TheHostDestroyedUnderTheAboutBox)
{
    // Destroying the host also takes the main window; the About box then reports false, and the
    // viewer is still freed once.
    EXPECT_FALSE(About({[&](HWND) { DestroyWindow(host_); }}));
    EXPECT_EQ(viewerDestroyed_, 1);
}

struct AttributeCall {
    DWORD Attribute;
    BOOL Value;
};
std::vector<AttributeCall> g_attributeCalls;
bool g_refuse20 = false;
HRESULT WINAPI RecordAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    // Keeps the attribute and its BOOL value, or −1 when the size is not that of a BOOL.
    g_attributeCalls.push_back({attribute, size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1});
    // Refuses attribute 20 only while g_refuse20 is set, so a test can watch the fallback.
    return g_refuse20 && attribute == 20 ? E_INVALIDARG : S_OK;
}

TEST_F(DialogsTest, TheTitleBarFollowsTheViewersMode)
{
    SetDwmAttributeFunction(RecordAttribute);
    struct Case {
        bool Dark, Refuse20;
        std::vector<DWORD> Attributes;
    };
    // A box always sends attribute 20 with the mode's flag. When 20 is refused, it also sends 19
    // with the same flag. Light mode sends 20 with FALSE.
    for (const Case& c : {Case{true, false, {20}}, Case{true, true, {20, 19}}, Case{false, false, {20}}}) {
        g_attributeCalls.clear();
        g_refuse20 = c.Refuse20;
        ui_.Create(main_, c.Dark);
        GoTo(5, 0, {Key(VK_ESCAPE)});
        ASSERT_EQ(g_attributeCalls.size(), c.Attributes.size());
        for (size_t i = 0; i < c.Attributes.size(); ++i) {
            EXPECT_EQ(g_attributeCalls[i].Attribute, c.Attributes[i]);
            EXPECT_EQ(g_attributeCalls[i].Value, c.Dark ? TRUE : FALSE);
        }
    }
    g_attributeCalls.clear();
    g_refuse20 = false;
    // The last case recreated ui_ in light mode, so the About box's one call carries FALSE.
    About({Key(VK_ESCAPE, false)});
    ASSERT_EQ(g_attributeCalls.size(), 1u);
    EXPECT_EQ(g_attributeCalls[0].Value, FALSE);
}

TEST_F(DialogsTest, PixelsOfOkAndTheFocusLine)
{
    for (bool dark : {false, true}) {
        ui_.Create(main_, dark);
        const int dpi = ui_.Dpi;
        // The OK and entry-frame rectangles in layout units, scaled to the resources' dpi.
        const RECT ok = Scaled(RECT{100, 94, 196, 126}, dpi), frame = Scaled(RECT{20, 42, 300, 74}, dpi);
        const POINT okSample{ok.left + ScaleForDpi(6, dpi), (ok.top + ok.bottom) / 2};
        const int lineX = frame.left + ScaleForDpi(4, dpi);
        Color okIdle = 0, okHovered = 0, focusTop = 0, focusBottom = 0, idleTop = 0, idleBottom = 0;
        // UpdateWindow forces the pending paint before the box is copied into a 480 × 240 surface
        // and one pixel is read.
        auto read = [](HWND box, int x, int y) {
            UpdateWindow(box);
            test::DibSurface surface(480, 240);
            surface.CopyFromWindow(box);
            return surface.Pixel(x, y);
        };
        GoTo(5, 0, {[&](HWND box) {
                        // Invalidating without erasing makes the read below repaint the whole box.
                        InvalidateRect(box, nullptr, FALSE);
                        okIdle = read(box, okSample.x, okSample.y);
                        focusTop = read(box, lineX, frame.bottom - 2);
                        focusBottom = read(box, lineX, frame.bottom - 1);
                        // Sent, not posted, so the hover state is set before the pixel is read
                        // again.
                        SendMessageW(box, WM_MOUSEMOVE, 0, At(Center(ok)));
                        okHovered = read(box, okSample.x, okSample.y);
                        // Moves the focus to the box itself, so the entry field's focus line is
                        // drawn in its idle form.
                        SetFocus(box);  // the field loses the focus
                        idleTop = read(box, lineX, frame.bottom - 2);
                        idleBottom = read(box, lineX, frame.bottom - 1);
                    },
                    Key(VK_ESCAPE, false)});
        EXPECT_EQ(okIdle, ui_.AccentColor) << dark;
        EXPECT_EQ(okHovered, BlendColor(ui_.AccentColor, ui_.BarBackground, 0.12)) << dark;
        EXPECT_EQ(focusTop, ui_.AccentColor) << dark;
        EXPECT_EQ(focusBottom, ui_.AccentColor) << dark;
        EXPECT_EQ(idleTop, ui_.ControlBackground) << dark;
        // Focused, the field's bottom two rows are the accent. Idle, the row above the last is
        // plain background and only the last row keeps a line, blended 40 % toward the text
        // colour.
        EXPECT_EQ(idleBottom, BlendColor(ui_.ControlBackground, ui_.TextColor, 0.4)) << dark;
        // The About box's icon: a rounded square filled with the accent, left of its glyph.
        Color iconFill = 0, beside = 0;
        // The icon's left edge is 24 units in, and its vertical middle is 48 units down. The
        // samples sit 3 units inside it and 3 units left of it.
        const int iconLeft = ScaleForDpi(24, dpi), iconMiddle = ScaleForDpi(24 + 24, dpi);
        About({[&](HWND box) {
                   InvalidateRect(box, nullptr, FALSE);
                   iconFill = read(box, iconLeft + ScaleForDpi(3, dpi), iconMiddle);
                   beside = read(box, iconLeft - ScaleForDpi(3, dpi), iconMiddle);
               },
               Key(VK_ESCAPE, false)});
        EXPECT_EQ(iconFill, ui_.AccentColor) << dark;
        EXPECT_NE(beside, ui_.AccentColor) << dark;
    }
}

// Tells the child process where the translated plugin's module file lies.
constexpr wchar_t kTranslatedPluginVar[] = L"ORLIX_TEST_TRANSLATED_PLUGIN";

// The About description translated into a text three times as long.
TEST(DialogTexts, ALongerTranslationMakesTheAboutBoxTaller)
{
    // The child runs this same binary, so this test skips itself there.
    if (test::InChildProcess()) GTEST_SKIP();
    test::TempFolder root;
    root.Folder(L"plugin\\Languages");
    const std::string english =
        "Shows source code in Total Commander's Lister with syntax highlighting, formatted on request. Languages "
        "and color schemes are text files in the \"Syntaxes\" and \"Themes\" folders and can be extended.";
    const std::string longer = english + " " + english + " " + english;
    // A language file that maps the English description to a text three times as long; the ini
    // selects that language by its code.
    root.Write(L"plugin\\Languages\\long.lng", "[info]\ncode=xx\nlanguage=Long\n[strings]\n" + english + "=" + longer + "\n");
    root.Write(L"plugin\\Orlix.ini", "[Orlix]\nLanguage=xx\n");
    const auto child = test::RunChildTest("DialogsTest.DISABLED_LongerTranslation",
                                          {{kTranslatedPluginVar, root.Path() + L"\\plugin\\Orlix.wlx64"}});
    EXPECT_TRUE(child.Passed()) << child.Output;
}

// Disabled, so it runs only when the parent test starts it in a child with the path set.
TEST_F(DialogsTest, DISABLED_LongerTranslation)
{
    SetPluginModuleFile(test::EnvValue(kTranslatedPluginVar));
    const std::wstring english = L"Shows source code in Total Commander's Lister with syntax highlighting, formatted on "
                                 L"request. Languages and color schemes are text files in the \"Syntaxes\" and "
                                 L"\"Themes\" folders and can be extended.";
    // Proves the translation was picked up before any layout is compared.
    ASSERT_EQ(std::wstring(AboutText()), english + L" " + english + L" " + english);
    const AboutLayout englishLayout = MeasureAboutBox(main_, ui_, english);
    SIZE client{};
    About({[&](HWND box) {
               RECT r{};
               GetClientRect(box, &r);
               client = {r.right, r.bottom};
           },
           Key(VK_RETURN, false)});
    // A longer translation keeps the width and adds height, exactly as much as measuring the
    // translated text gives.
    EXPECT_EQ(client.cx, englishLayout.Client.cx);
    EXPECT_GT(client.cy, englishLayout.Client.cy);
    EXPECT_EQ(client.cy, MeasureAboutBox(main_, ui_, AboutText()).Client.cy);
}

TEST(DialogTexts, GermanInAChild)
{
    if (test::InChildProcess()) GTEST_SKIP();
    // Runs in a child, so the language override does not reach other tests in this process.
    const auto child = test::RunChildTest("DialogTexts.DISABLED_German", {});
    EXPECT_TRUE(child.Passed()) << child.Output;
}

TEST(DialogTexts, DISABLED_German)
{
    SetUserUiLanguageOverride(0x0407);
    EXPECT_EQ(AboutTitle(), L"\u00DCber Orlix");
    EXPECT_EQ(std::wstring(GoToLineTitle()), L"Gehe zu Zeile");
    EXPECT_EQ(GoToLineLabel(12000), L"Zeilennummer (1\u201312000):");
    EXPECT_EQ(std::wstring(AboutText()).substr(0, 16), L"Zeigt Quelltext ");
    EXPECT_EQ(std::wstring(kProductVersion), L"1.24.1");
}

}  // namespace
}  // namespace orlix
