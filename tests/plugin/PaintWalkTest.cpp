// What the viewer shows after any action of a user equals what a whole repaint of the same state
// draws. A seeded random walk drives a viewer made through the exports over real files: keys with
// Shift and Ctrl, clicks, double clicks and drags, the wheel, fold keys and fold-column clicks, the
// minimap, the host's search and F3, zoom, resizes, the host's commands and the vim keys. After
// every step the windows are read as they show, repainted whole and read again; any pixel that
// differs is a part of the window that the step changed without invalidating it.
//
// Each configuration runs in a child process of its own: the DPI is read at process start and
// the definitions once per process. ORLIX_PAINT_WALK_STEPS sets the steps per configuration (the
// suite runs a modest count), ORLIX_PAINT_WALK_SEED the first seed; scripts/paint-walk.sh runs a
// longer walk.
#include "ChildProcess.h"
#include "Png.h"
#include "PointerBack.h"
#include "ScopedLogPixels.h"
#include "SettingsTestSupport.h"
#include "TestFiles.h"
#include "TextWindowFixture.h"
#include "WindowCapture.h"

#include "plugin/ListerApi.h"
#include "plugin/Viewer.h"
#include "uilang/UiText.h"
#include "view/TextView.h"
#include "view/ViewTestSeams.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
// The plugin's exports, declared with C linkage so the walk reaches the viewer only through them:
// ListLoadW makes the window over a file, ListLoadNextW shows another file in that window,
// ListSearchTextW and ListSendCommand stand for the host's search and commands, and
// ListCloseWindow ends the walk.
HWND WINAPI ListLoadW(HWND parent, WCHAR* file, int showFlags);
int WINAPI ListLoadNextW(HWND parent, HWND pluginWindow, WCHAR* file, int showFlags);
void WINAPI ListCloseWindow(HWND pluginWindow);
int WINAPI ListSearchTextW(HWND pluginWindow, WCHAR* text, int flags);
int WINAPI ListSendCommand(HWND pluginWindow, int command, int parameter);
}

namespace orlix {
namespace {

// The parent puts a configuration's name in the first variable for its child. The parent reads the
// step count to size the child's time limit, and the child reads it to know how many steps to
// walk. Only the child reads the seed.
constexpr wchar_t kConfigVariable[] = L"ORLIX_PAINT_WALK_CONFIG";
constexpr wchar_t kStepsVariable[] = L"ORLIX_PAINT_WALK_STEPS";
constexpr wchar_t kSeedVariable[] = L"ORLIX_PAINT_WALK_SEED";
// Steps per configuration in the suite.
constexpr int kSuiteSteps = 120;
// Differences described in full per configuration; the rest are counted.
constexpr int kDescribedDifferences = 5;
// A child's failure limit grows with its steps: a loaded machine takes its time.
constexpr DWORD kChildMsPerStep = 1500;
// Starts the child's line that the parent passes on: the steps walked and the differences.
constexpr char kSummaryMark[] = "walked";

// One configuration the walk runs under. Its Name is the test parameter and the key the child
// looks up.
struct WalkConfig {
    const char* Name;
    // The parent sets this DPI for the child's screen, and the child asserts that the viewer took
    // it.
    DWORD Dpi;
    // Turned into kShowFlagDarkMode in the show flags of every load, the first one and the
    // next-file ones alike.
    bool DarkHost;
    const wchar_t* Settings;  // Orlix.ini lines
    // Scaled by Dpi/96 and capped at 1270 x 1000. For example, 820 x 700 at 144 DPI becomes 1230 x
    // 1050 and is then capped to 1230 x 1000.
    int Width, Height;        // the host's client at 96 DPI
    // The walk opens the first file. Each next-file step moves on to the following one and wraps
    // back to the first after the last.
    std::vector<const wchar_t*> Files;  // relative to the repository root
};

// Names must stay unique and fit as gtest parameter names, because kConfigName passes them through
// unchanged.
const std::vector<WalkConfig>& Configs()
{
    // Each configuration sets Theme=3 and picks a scheme. The other lines turn on the features
    // whose painting the walk exercises: wrap, minimap, vim keys, relative numbers, guides, fold
    // counts and occurrences.
    static const std::vector<WalkConfig> configs = {
        {"LightNumbers", 96, false,
         L"Theme=3\r\nLightScheme=Ayu Light\r\nColumnGuide=1\r\nIndentGuides=1\r\nOccurrences=1\r\nSearch=1\r\n",
         1000, 880, {L"src\\view\\TextViewPaint.cpp", L"README.md", L"tests\\defs\\data\\samples\\sample.cpp"}},
        {"DarkRelativeWrapMinimap", 96, true,
         L"Theme=3\r\nDarkScheme=Orlix Midnight\r\nRelativeNumbers=1\r\nWrap=1\r\nMinimap=1\r\nAlternateRows=1\r\n"
         L"LineBackground=1\r\nFoldCount=1\r\nLinkUnderline=1\r\nOccurrences=1\r\n",
         900, 860, {L"src\\plugin\\Viewer.h", L"scripts\\test.sh", L"tests\\defs\\data\\samples\\sample.md"}},
        {"VimLight144", 144, false,
         L"Theme=3\r\nLightScheme=Orlix Paper\r\nVimMode=1\r\nRelativeNumbers=1\r\nIndentGuides=1\r\n"
         L"Occurrences=1\r\n",
         820, 700, {L"src\\view\\TextViewVim.cpp", L"tests\\defs\\data\\samples\\sample.py"}},
        {"VimDarkWrap144", 144, true,
         L"Theme=3\r\nDarkScheme=Ayu Dark\r\nVimMode=1\r\nWrap=1\r\nMinimap=1\r\nColumnGuide=1\r\nFoldCount=1\r\n"
         L"AlternateRows=1\r\nOccurrences=1\r\n",
         760, 640, {L"src\\view\\TextViewLayout.cpp", L"CMakeLists.txt"}},
        {"NarrowMinimap", 96, false,
         L"Theme=3\r\nLightScheme=Orlix Paper\r\nMinimap=1\r\nLinkUnderline=1\r\nLineBackground=1\r\n",
         640, 720, {L"src\\view\\TextViewPaint.cpp", L"tests\\defs\\data\\samples\\sample.cpp"}},
    };
    return configs;
}

// Keeps ASCII and turns every other character into '?'. That is enough for paths in messages and
// for the configuration names, which are ASCII.
std::string Narrow(std::wstring_view s)
{
    std::string out;
    for (const wchar_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Returns the variable as an int. An unset or empty variable gives the fallback, and so does one
// that std::stoi rejects. A value such as "12abc" still gives 12, because stoi reads the leading
// digits.
int EnvNumber(const wchar_t* name, int fallback)
{
    const std::wstring value = test::EnvValue(name);
    if (value.empty()) return fallback;
    try {
        return std::stoi(value);
    } catch (...) {
        return fallback;
    }
}

// The same numbers from a seed in every build.
class Random {
public:
    // Next depends only on state_, so one seed always gives one sequence. A failure report names
    // the seed, so the same walk can be run again.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Each call adds a fixed constant to the state, then mixes a copy of it with xor-shifts and
    // multiplications. Only the addition changes state_.
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [lo, hi]
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    // True for percent of the hundred values 0 to 99. For example, Chance(35) holds when Between
    // returns 0 to 34.
    bool Chance(int percent) { return Between(0, 99) < percent; }

private:
    std::uint64_t state_;
};

// What the viewer shows: the text window with its scroll bars, and the main window's own parts
// (the bars) with its children's places left out.
struct Shot {
    // Captured with its frame, so the text window's scroll bars count too.
    test::WindowPixels Text;
    // The main window's picture. TakeShot blanks the visible children in it, so only what the main
    // window paints itself is compared.
    test::WindowPixels Main;
};

// Both pictures are taken one right after the other, with no pumping between them.
Shot TakeShot(HWND main, HWND text)
{
    Shot shot{test::CaptureWindowWithFrame(text), test::CaptureWindow(main)};
    // Children draw themselves (the search field blinks its own caret): only the bars count.
    test::WindowPixels& m = shot.Main;
    // Visits only the main window's direct children, in z-order. Hidden children are skipped
    // because they draw nothing.
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT r{};
        GetWindowRect(child, &r);
        // Passing the RECT as two POINTs converts both corners from screen coordinates into the
        // main window's coordinates.
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
        // The loops are clipped to the picture, so a child partly outside it blanks only the part
        // that lies inside. The blanked pixels are 0 in both shots and therefore always compare
        // equal.
        for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, m.Height); ++y)
            for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, m.Width); ++x)
                m.Pixels[static_cast<size_t>(y) * m.Width + x] = 0;
    }
    return shot;
}

// Where two pictures of one window differ.
struct Difference {
    // -1 means the two pictures differ in size; any other value is the count of differing pixels.
    int Pixels = 0;
    // Starts inverted, so the first differing pixel sets all four edges. Right and bottom are
    // exclusive: a lone differing pixel at (5, 7) gives the box (5, 7)-(6, 8).
    RECT Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

Difference Compare(const test::WindowPixels& a, const test::WindowPixels& b)
{
    Difference d;
    // Pictures of different sizes are not compared pixel by pixel. The -1 still counts as a
    // difference in Check, because Check tests Pixels != 0.
    if (a.Width != b.Width || a.Height != b.Height) {
        d.Pixels = -1;
        return d;
    }
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x) {
            const size_t i = static_cast<size_t>(y) * a.Width + x;
            if (a.Pixels[i] == b.Pixels[i]) continue;
            ++d.Pixels;
            d.Box.left = std::min<LONG>(d.Box.left, x);
            d.Box.top = std::min<LONG>(d.Box.top, y);
            d.Box.right = std::max<LONG>(d.Box.right, x + 1);
            d.Box.bottom = std::max<LONG>(d.Box.bottom, y + 1);
        }
    return d;
}

// Copies the shipped definition folders beside the plugin module of the settings scope.
void CopyFolder(const std::wstring& from, const std::wstring& to)
{
    // Copies the top level only: subfolders are skipped, and existing files are overwritten. The
    // return of CreateDirectoryW is ignored, so a target that already exists is fine. A missing
    // source leaves the target empty.
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        CopyFileW((from + L"\\" + found.cFileName).c_str(), (to + L"\\" + found.cFileName).c_str(), FALSE);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Given to SetBlinkTimeSourceForTesting as the caret blink time. INFINITE stands for no blinking,
// so the caret cannot change between the two shots of a step.
UINT SteadyCaret() { return INFINITE; }

// One walk over the files of a configuration.
class Walk {
public:
    // The walk's choices come from random_ alone, seeded with the seed that every report prints.
    Walk(const WalkConfig& config, std::uint64_t seed) : config_(config), seed_(seed), random_(seed) {}

    void Run(int steps)
    {
        const std::wstring root = test::RepositoryRoot();
        // The definitions are copied before the first load. If they were not found, the assertion
        // below sees the Text language.
        CopyFolder(root + L"\\Syntaxes", scope_.Folder().Path() + L"\\Syntaxes");
        CopyFolder(root + L"\\Themes", scope_.Folder().Path() + L"\\Themes");
        for (const wchar_t* file : config_.Files) files_.push_back(root + L"\\" + file);
        // The host's size at the configuration's DPI, for example 1000 x 880 at 96 DPI as it
        // stands.
        const int width = MulDiv(config_.Width, static_cast<int>(config_.Dpi), 96);
        const int height = MulDiv(config_.Height, static_cast<int>(config_.Dpi), 96);
        host_ = std::make_unique<test::ListerWindow>(std::min(width, 1270), std::min(height, 1000));
        SetForegroundWindow(host_->Window());
        // files_ owns the path strings, so data() yields the writable WCHAR* that the export
        // takes.
        plugin_ = ListLoadW(host_->Window(), files_[0].data(), Flags());
        ASSERT_NE(plugin_, nullptr) << Narrow(files_[0]);
        viewer_ = ViewerFromWindow(plugin_);
        ASSERT_NE(viewer_, nullptr);
        ASSERT_EQ(viewer_->Ui.Dpi, static_cast<int>(config_.Dpi));
        ASSERT_NE(viewer_->ActiveLang->Name, L"Text") << "the shipped definitions are not loaded";
        SetFocus(viewer_->TextWindow());
        // Both the system pointer and the view's last mouse position start in the middle of the
        // text before the first picture is taken.
        MoveTo(POINT{Client().right / 2, Client().bottom / 2});
        Settle();
        // Nothing done: two pictures agree, or the method cannot tell anything.
        Check(-1, "nothing, before the walk");
        // An ASSERT inside a helper returns only from that helper, so the loop checks
        // HasFatalFailure to stop the walk after one.
        for (int step = 0; step < steps && !HasFatalFailure(); ++step) {
            const std::string action = Act();
            Check(step, action);
        }
        // The window is closed and its messages handled before the summary is printed.
        ListCloseWindow(plugin_);
        host_->Pump();
        // The parent looks for the line that starts with kSummaryMark. The fflush puts it into the
        // captured output right away.
        std::printf("%s %s, seed %llu: %d steps, %d unlike a whole repaint\n", kSummaryMark, config_.Name,
                    static_cast<unsigned long long>(seed_), steps, differences_);
        std::fflush(stdout);
        // A single failure reports the total. Each described difference has already failed on its
        // own in Check.
        if (differences_ > 0)
            ADD_FAILURE() << config_.Name << ", seed " << seed_ << ": " << differences_ << " of " << steps
                          << " steps left the window unlike a whole repaint";
    }

private:
    static bool HasFatalFailure() { return ::testing::Test::HasFatalFailure(); }
    int Flags() const { return config_.DarkHost ? kShowFlagDarkMode : 0; }
    HWND Text() const { return viewer_->TextWindow(); }
    TextView& View() const { return viewer_->View; }
    // At least 1, so the row numbers in Check never divide by zero.
    int LineHeight() const { return std::max(1, viewer_->Ui.LineHeight); }
    RECT Client() const
    {
        RECT c{};
        GetClientRect(Text(), &c);
        return c;
    }

    // Every message handled and every paint done.
    void Settle()
    {
        // Pumps and updates three times, so that work posted while one round was handled gets
        // handled and painted in a later round.
        for (int round = 0; round < 3; ++round) {
            host_->Pump();
            UpdateWindow(viewer_->MainWindow());
            UpdateWindow(Text());
        }
    }

    // Takes what is shown, then forces a whole repaint of the main window, its frame and all of
    // its children, and takes the windows again. The two agree when the step invalidated
    // everything it changed.
    void Check(int step, const std::string& action)
    {
        Settle();
        const Shot shown = TakeShot(viewer_->MainWindow(), Text());
        RedrawWindow(viewer_->MainWindow(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Settle();
        const Shot whole = TakeShot(viewer_->MainWindow(), Text());
        const Difference text = Compare(shown.Text, whole.Text);
        const Difference main = Compare(shown.Main, whole.Main);
        if (text.Pixels == 0 && main.Pixels == 0) return;
        // Only the first kDescribedDifferences are described and saved. Later ones only raise the
        // count that the summary and the closing failure report.
        if (++differences_ > kDescribedDifferences) return;
        // In client coordinates of the text window, where its rows are.
        RECT outer{};
        GetWindowRect(Text(), &outer);
        POINT origin{0, 0};
        ClientToScreen(Text(), &origin);
        // The text picture includes the frame, so subtracting the client origin's offset inside
        // the window rectangle gives client coordinates. With a 2-pixel border, a box left edge of
        // 12 becomes client x 10.
        const int dx = origin.x - outer.left, dy = origin.y - outer.top;
        std::ostringstream where;
        where << config_.Name << ", seed " << seed_ << ", step " << step << " (" << action << "): ";
        if (text.Pixels != 0) {
            // Rows come from dividing by the line height, with the exclusive bottom taken back by
            // one. For example, y 45 to 61 at height 20 gives rows 2 to 3.
            const int top = text.Box.top - dy, bottom = text.Box.bottom - dy;
            where << text.Pixels << " pixels of the text window differ in client (" << text.Box.left - dx << ", "
                  << top << ")-(" << text.Box.right - dx << ", " << bottom << "), rows " << top / LineHeight()
                  << " to " << (bottom - 1) / LineHeight() << "; ";
        }
        if (main.Pixels != 0)
            where << main.Pixels << " pixels of the bars differ in (" << main.Box.left << ", " << main.Box.top
                  << ")-(" << main.Box.right << ", " << main.Box.bottom << "); ";
        where << "file " << Narrow(files_[file_]) << ", top row " << test::Inside(View()).TopRow << ", caret "
              << View().CaretOffset();
        ADD_FAILURE() << where.str();
        SaveShots(step, shown, whole);
    }

    // For a person: the two pictures of the text window and of the bars under build/paint-walk.
    void SaveShots(int step, const Shot& shown, const Shot& whole) const
    {
        const std::wstring folder = test::RepositoryRoot() + L"\\build\\paint-walk";
        // CreateDirectoryW makes one level at a time, so build is created before build\paint-walk.
        CreateDirectoryW((test::RepositoryRoot() + L"\\build").c_str(), nullptr);
        CreateDirectoryW(folder.c_str(), nullptr);
        // Files are named by configuration, seed and step. The baseline check's step -1 gives a
        // name ending in "--1".
        const std::string name = std::string(config_.Name) + "-" + std::to_string(seed_) + "-" + std::to_string(step);
        // A byte-by-byte widening, which works because config names and numbers are ASCII.
        const std::wstring base = folder + L"\\" + std::wstring(name.begin(), name.end());
        const auto save = [&](const wchar_t* suffix, const test::WindowPixels& p) {
            host::WritePng(base + suffix, p.Width, p.Height, p.Pixels);
        };
        save(L"-shown.png", shown.Text);
        save(L"-whole.png", whole.Text);
        save(L"-bars-shown.png", shown.Main);
        save(L"-bars-whole.png", whole.Main);
    }

    // A random point of the client: on text, right of a line's end, in the gutter or the minimap.
    POINT TextPoint()
    {
        const RECT c = Client();
        // Any pixel of the client. The max with 0 keeps Between's range valid when the client is
        // empty.
        return POINT{random_.Between(0, std::max<LONG>(c.right - 1, 0)), random_.Between(0, std::max<LONG>(c.bottom - 1, 0))};
    }
    // The SHORT casts keep the sign of negative coordinates in the 16-bit halves.
    static LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)); }

    void KeyDown(UINT key, bool ctrl = false, bool shift = false, bool alt = false)
    {
        // The modifiers are held by HeldKeys while both messages are handled.
        test::HeldKeys held(ctrl, shift, alt);
        // SendMessageW runs the handler before it returns. The key-up lParam 0xC0000001 sets the
        // previous-state and transition bits, with a repeat count of 1.
        SendMessageW(Text(), WM_KEYDOWN, key, 1);
        SendMessageW(Text(), WM_KEYUP, key, 0xC0000001);
    }

    // A typed character, as its key and the character the key makes.
    void Type(wchar_t c)
    {
        // VkKeyScanW returns -1 when no key makes the character. In that case only WM_CHAR is
        // sent. Otherwise bit 0 of the high byte asks for Shift.
        const SHORT scan = VkKeyScanW(c);
        const UINT key = scan == -1 ? 0 : LOBYTE(scan);
        test::HeldKeys held(false, scan != -1 && (HIBYTE(scan) & 1));
        if (key) SendMessageW(Text(), WM_KEYDOWN, key, 1);
        SendMessageW(Text(), WM_CHAR, c, 1);
        if (key) SendMessageW(Text(), WM_KEYUP, key, 0xC0000001);
    }

    // MK_LBUTTON is always set. Callers add MK_SHIFT for a Shift-click.
    void Press(POINT p, WPARAM flags, bool dbl)
    {
        SendMessageW(Text(), dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON | flags, PointParam(p));
    }
    void Release(POINT p) { SendMessageW(Text(), WM_LBUTTONUP, 0, PointParam(p)); }

    // The pointer where a drag reads it.
    void MoveTo(POINT p)
    {
        POINT screen = p;
        ClientToScreen(Text(), &screen);
        SetCursorPos(screen.x, screen.y);
        SendMessageW(Text(), WM_MOUSEMOVE, MK_LBUTTON, PointParam(p));
    }

    // A word of the shown text near a random place, for the searches.
    std::wstring SomeWord()
    {
        // Starts at a random offset, skips forward to the first letter, digit or underscore, and
        // takes at most 12 such characters. For example, landing on the space before "return x"
        // gives "return". An empty document gives "a", and running off the end gives "if".
        const Document* doc = View().ViewedDocument();
        if (!doc || doc->Text.empty()) return L"a";
        size_t at = static_cast<size_t>(random_.Next() % doc->Text.size());
        const auto word = [](wchar_t c) { return std::iswalnum(c) || c == L'_'; };
        while (at < doc->Text.size() && !word(doc->Text[at])) ++at;
        size_t end = at;
        while (end < doc->Text.size() && word(doc->Text[end]) && end - at < 12) ++end;
        return end > at ? doc->Text.substr(at, end - at) : std::wstring(L"if");
    }

    // Splits 0 to 99 into cumulative ranges. With vim mode on, 0 to 29 go to vim keys, which
    // leaves plain keys only 30 to 41, so 12 percent instead of 42. Picks 98 and 99 do nothing.
    std::string Act()
    {
        const bool vim = viewer_->Settings().VimMode;
        const int pick = random_.Between(0, 99);
        if (vim && pick < 30) return VimAction();
        if (pick < 42) return KeyAction();
        if (pick < 52) return ClickAction(false);
        if (pick < 56) return ClickAction(true);
        if (pick < 62) return DragAction();
        if (pick < 70) return WheelAction();
        if (pick < 75) return FoldAction();
        if (pick < 79) return MinimapAction();
        if (pick < 83) return SearchAction();
        if (pick < 85) return ZoomAction();
        if (pick < 89) return ResizeAction();
        if (pick < 95) return HostCommandAction();
        if (pick < 97) return CaretAtRowEdgeAction();
        if (pick < 98) return NextFileAction();
        return "nothing";
    }

    std::string KeyAction()
    {
        // keys and names are parallel arrays: k indexes both.
        static const UINT keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT};
        static const char* const names[] = {"Up", "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown"};
        const int k = random_.Between(0, 7);
        // Ctrl and Shift are drawn independently, so Ctrl+Shift happens too.
        const bool ctrl = random_.Chance(35), shift = random_.Chance(30);
        KeyDown(keys[k], ctrl, shift);
        return std::string(ctrl ? "Ctrl+" : "") + (shift ? "Shift+" : "") + names[k];
    }

    // Within a vim step, 8 percent is a Ctrl key, 8 percent is Esc, and the rest is a command
    // typed one character at a time. For example, "3j" sends '3' and then 'j'.
    std::string VimAction()
    {
        static const wchar_t* const commands[] = {
            L"h", L"j", L"k", L"l", L"w", L"b", L"e", L"W", L"B", L"E", L"0", L"$", L"^", L"G", L"gg", L"{", L"}",
            L"%", L"v", L"V", L"o", L"H", L"M", L"L", L"n", L"N", L"*", L"#", L"zt", L"zz", L"zb", L"zc", L"zo",
            L"za", L"zM", L"zR", L"fa", L"t(", L"Fe", L";", L",", L"3j", L"5k", L"2w", L"ma", L"'a", L"`a", L"gj",
            L"+", L"-", L"g_", L"12l", L"4}",
        };
        const int pick = random_.Between(0, 99);
        if (pick < 8) {
            static const UINT ctrlKeys[] = {'D', 'U', 'E', 'Y'};
            const UINT key = ctrlKeys[random_.Between(0, 3)];
            KeyDown(key, true);
            return std::string("vim Ctrl+") + static_cast<char>(key);
        }
        if (pick < 16) {
            KeyDown(VK_ESCAPE);
            return "vim Esc";
        }
        const wchar_t* command = commands[random_.Between(0, static_cast<int>(std::size(commands)) - 1)];
        for (const wchar_t* c = command; *c; ++c) Type(*c);
        return "vim " + Narrow(command);
    }

    // A double click is sent as Windows delivers one: a press and release, then WM_LBUTTONDBLCLK
    // and a release. Shift is used only on single clicks, at 20 percent.
    std::string ClickAction(bool dbl)
    {
        const POINT p = TextPoint();
        const bool shift = !dbl && random_.Chance(20);
        test::HeldKeys held(false, shift);
        Press(p, shift ? MK_SHIFT : 0, false);
        Release(p);
        if (dbl) {
            Press(p, 0, true);
            Release(p);
        }
        std::ostringstream s;
        s << (dbl ? "double click" : shift ? "Shift+click" : "click") << " at (" << p.x << ", " << p.y << ")";
        return s.str();
    }

    // The pointer stays inside the text window's client: over a bar or a button the system would
    // track it on its own time (a hot button, a hot scroll bar), which no step waits for.
    std::string DragAction()
    {
        // A quarter of drags start with a double click, so they extend by words. The pointer
        // passes through the midpoint before it reaches the end.
        const POINT from = TextPoint();
        const POINT to = TextPoint();
        const bool words = random_.Chance(25);
        Press(from, 0, false);
        if (words) {
            Release(from);
            Press(from, 0, true);
        }
        MoveTo(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        MoveTo(to);
        Release(to);
        std::ostringstream s;
        s << (words ? "word drag" : "drag") << " (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y
          << ")";
        return s.str();
    }

    std::string WheelAction()
    {
        // Deltas include 60, a half notch, and up to three notches either way.
        static const int deltas[] = {120, -120, 240, -240, 60, -60, 360, -360};
        const int delta = deltas[random_.Between(0, 7)];
        const bool shift = random_.Chance(15);
        POINT p = TextPoint();
        ClientToScreen(Text(), &p);
        // The wheel message carries screen coordinates, hence the conversion above.
        SendMessageW(Text(), WM_MOUSEWHEEL, MAKEWPARAM(shift ? MK_SHIFT : 0, delta), MAKELPARAM(p.x, p.y));
        return std::string(shift ? "Shift+" : "") + "wheel " + std::to_string(delta);
    }

    std::string FoldAction()
    {
        // Half of the fold steps click the fold column when there are folds. The others press a
        // fold key: Ctrl always, plus Shift or Alt.
        if (random_.Chance(50) && View().Folds()) {
            const int fold = View().Px(kFoldColumn);
            // x is half a fold column left of the gutter's right edge. For example, a gutter of 60
            // with a fold column of 14 gives x 53.
            const POINT p{View().GutterWidth() - fold / 2, random_.Between(0, std::max<LONG>(Client().bottom - 1, 0))};
            Press(p, 0, false);
            Release(p);
            std::ostringstream s;
            s << "fold column click at (" << p.x << ", " << p.y << ")";
            return s.str();
        }
        struct FoldKey {
            UINT Key;
            bool Shift, Alt;
            const char* Name;
        };
        static const FoldKey keys[] = {
            {VK_SUBTRACT, true, false, "Ctrl+Shift+NumMinus"}, {VK_ADD, true, false, "Ctrl+Shift+NumPlus"},
            {VK_OEM_2, true, false, "Ctrl+Shift+/"},           {VK_SUBTRACT, false, true, "Ctrl+Alt+NumMinus"},
            {VK_ADD, false, true, "Ctrl+Alt+NumPlus"},         {VK_OEM_2, false, true, "Ctrl+Alt+/"},
        };
        const FoldKey& k = keys[random_.Between(0, 5)];
        KeyDown(k.Key, true, k.Shift, k.Alt);
        return k.Name;
    }

    std::string MinimapAction()
    {
        const RECT c = Client();
        // Falls back to the wheel when the minimap is off or there is no room right of the text.
        if (!viewer_->Settings().Minimap || View().TextRight() >= c.right) return WheelAction();
        const POINT p{random_.Between(View().TextRight(), c.right - 1), random_.Between(0, std::max<LONG>(c.bottom - 1, 0))};
        Press(p, 0, false);
        std::ostringstream s;
        s << "minimap click at (" << p.x << ", " << p.y << ")";
        // When the drag happens, the release still comes at the press point p, not at the
        // dragged-to y.
        if (random_.Chance(40)) {
            const POINT to{p.x, random_.Between(0, std::max<LONG>(c.bottom - 1, 0))};
            SendMessageW(Text(), WM_MOUSEMOVE, MK_LBUTTON, PointParam(to));
            s << ", dragged to y " << to.y;
        }
        Release(p);
        return s.str();
    }

    std::string SearchAction()
    {
        // F3 is used only once a host search has set searched_.
        if (random_.Chance(50) && !searched_.empty()) {
            const bool back = random_.Chance(30);
            KeyDown(VK_F3, false, back);
            return back ? "Shift+F3" : "F3";
        }
        std::wstring word = SomeWord();
        // Each Chance is 0 or 1, so every flag is multiplied in or out independently.
        int flags = kListSearchFindFirst * random_.Chance(30) | kListSearchMatchCase * random_.Chance(50) |
                    kListSearchWholeWords * random_.Chance(30) | kListSearchBackwards * random_.Chance(20);
        ListSearchTextW(plugin_, word.data(), flags);
        searched_ = word;
        return "host search for \"" + Narrow(word) + "\", flags " + std::to_string(flags);
    }

    std::string ZoomAction()
    {
        const std::int32_t zoom = viewer_->Settings().Zoom;
        // Zoom outside 70 to 160 resets with Ctrl+0, which keeps the walk's zoom within bounds.
        if (zoom > 160 || zoom < 70) {
            KeyDown('0', true);
            return "Ctrl+0";
        }
        if (random_.Chance(50)) {
            const int delta = random_.Chance(50) ? 120 : -120;
            POINT p = TextPoint();
            ClientToScreen(Text(), &p);
            SendMessageW(Text(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, delta), MAKELPARAM(p.x, p.y));
            return "Ctrl+wheel " + std::to_string(delta);
        }
        const bool in = random_.Chance(50);
        KeyDown(in ? VK_OEM_PLUS : VK_OEM_MINUS, true);
        return in ? "Ctrl+=" : "Ctrl+-";
    }

    std::string ResizeAction()
    {
        const int scale = static_cast<int>(config_.Dpi);
        // Scaled as in Run and capped the same way. For example, 1100 at 144 DPI gives 1650, which
        // is capped to 1270.
        const int width = std::min(MulDiv(random_.Between(520, 1100), scale, 96), 1270);
        const int height = std::min(MulDiv(random_.Between(320, 900), scale, 96), 1000);
        SetWindowPos(host_->Window(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        // The plugin window is given the same size as the host, at the host client's origin.
        MoveWindow(plugin_, 0, 0, width, height, TRUE);
        return "resize to " + std::to_string(width) + " x " + std::to_string(height);
    }

    std::string HostCommandAction()
    {
        // Four in five host commands set a percent from 0 to 100. The rest select all.
        if (random_.Chance(80)) {
            const int percent = random_.Between(0, 100);
            ListSendCommand(plugin_, kListCommandSetPercent, percent);
            return "ListSendCommand set percent " + std::to_string(percent);
        }
        ListSendCommand(plugin_, kListCommandSelectAll, 0);
        return "ListSendCommand select all";
    }

    // The caret onto the last whole row, then a scroll by one row either way: the case where a
    // row is cut by the window's bottom edge.
    std::string CaretAtRowEdgeAction()
    {
        const std::int32_t rows = View().VisibleRows();
        const std::int32_t row = test::Inside(View()).TopRow + rows - 1;
        // A few cells right of the text's left edge, in the middle of the last visible row.
        const POINT p{View().TextLeft() + random_.Between(0, 6) * viewer_->Ui.CellWidth,
                      (rows - 1) * LineHeight() + LineHeight() / 2};
        Press(p, 0, false);
        Release(p);
        // The click is handled and painted before the Ctrl+arrow, so the scroll starts from the
        // new caret.
        Settle();
        const bool up = random_.Chance(60);
        KeyDown(up ? VK_UP : VK_DOWN, true);
        return "click on row " + std::to_string(row) + ", then Ctrl+" + (up ? "Up" : "Down");
    }

    std::string NextFileAction()
    {
        // Wraps around. With three files, index 2 goes back to 0.
        file_ = (file_ + 1) % files_.size();
        ListLoadNextW(host_->Window(), plugin_, files_[file_].data(), Flags());
        return "next file " + Narrow(files_[file_]);
    }

    // Refers into the static list from Configs, which outlives every walk.
    const WalkConfig& config_;
    std::uint64_t seed_;
    Random random_;
    // Must be declared after config_ and before scope_, since members are initialized in
    // declaration order. It is built from config_, and scope_ takes its address. The Font line
    // comes first, then the configuration's lines.
    const std::string bytes_ = test::SettingsScope::Lines(L"Font=" + std::wstring(test::kMonoFont) + L"\r\n" +
                                                          config_.Settings);
    test::SettingsScope scope_{&bytes_};
    std::vector<std::wstring> files_;
    // Index in files_ of the file currently shown.
    size_t file_ = 0;
    std::unique_ptr<test::ListerWindow> host_;
    HWND plugin_ = nullptr;
    // Set in Run from the plugin's window. Null until then.
    Viewer* viewer_ = nullptr;
    std::wstring searched_;
    // Counts every step unlike a whole repaint, including those past the described ones.
    int differences_ = 0;
};

// Returns null for an unknown name, which both tests assert against.
const WalkConfig* ConfigNamed(const std::string& name)
{
    for (const WalkConfig& c : Configs())
        if (name == c.Name) return &c;
    return nullptr;
}

// Runs in the child: one configuration, named by the parent.
TEST(PaintWalkChild, DISABLED_Walk)
{
    // Runs in the child only. The parent sets the variable that names the configuration.
    const std::wstring name = test::EnvValue(kConfigVariable);
    const WalkConfig* config = ConfigNamed(Narrow(name));
    ASSERT_NE(config, nullptr) << Narrow(name);
    SetUserUiLanguageOverride(0x0409);
    // The caret stays steady for the whole walk, and the source is cleared once the walk is over.
    SetBlinkTimeSourceForTesting(&SteadyCaret);
    const int steps = EnvNumber(kStepsVariable, kSuiteSteps);
    const auto index = static_cast<std::uint64_t>(config - Configs().data());
    // Env seed times 1000 plus the configuration's index. For example, seed 1 for VimLight144
    // (index 2) gives 1002.
    const auto seed = static_cast<std::uint64_t>(EnvNumber(kSeedVariable, 1)) * 1000 + index;
    Walk(*config, seed).Run(steps);
    // The Walk is a temporary, destroyed at the end of the line above, so its window is closed
    // before the blink source is cleared.
    SetBlinkTimeSourceForTesting(nullptr);
}

// The parameter is a configuration's name.
class PaintWalk : public ::testing::TestWithParam<std::string> {};

TEST_P(PaintWalk, EveryStepShowsWhatAWholeRepaintShows)
{
    const WalkConfig* config = ConfigNamed(GetParam());
    ASSERT_NE(config, nullptr);
    // The DPI is read at process start, so it must be set here, before the child starts, and held
    // for the child's whole run.
    const test::ScopedLogPixels screen(config->Dpi);
    ASSERT_TRUE(screen.Set());
    const int steps = EnvNumber(kStepsVariable, kSuiteSteps);
    const test::ChildResult child =
        test::RunChildTest("PaintWalkChild.DISABLED_Walk", {{kConfigVariable, std::wstring(GetParam().begin(), GetParam().end())}},
                           test::kChildTimeoutMs + static_cast<DWORD>(steps) * kChildMsPerStep);
    EXPECT_TRUE(child.Passed()) << child.Output;
    // Copies the child's summary line into the parent's output. Without a following newline,
    // substr takes the rest of the output.
    const size_t summary = child.Output.find(kSummaryMark);
    if (summary != std::string::npos)
        std::printf("%s\n", child.Output.substr(summary, child.Output.find('\n', summary) - summary).c_str());
}

std::vector<std::string> ConfigNames()
{
    std::vector<std::string> names;
    for (const WalkConfig& c : Configs()) names.emplace_back(c.Name);
    return names;
}

// Uses the configuration's name as the test's suffix, so the gtest output names the configuration
// directly.
const auto kConfigName = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(Configurations, PaintWalk, ::testing::ValuesIn(ConfigNames()), kConfigName);

}  // namespace
}  // namespace orlix
