// Text-view workloads on real windows: relayout of huge documents, the row and line mapping,
// caret keys, vim motions, hit tests and links on one line of 10 Mi characters, and full-screen
// paints. Each figure is printed next to its target; they need the display that scripts/bench.sh
// starts.
#include "ViewBench.h"

#include "BenchLangs.h"
#include "BenchTiming.h"
#include "Generators.h"
#include "TextViewTestAccess.h"
#include "engine/Document.h"
#include "engine/Tokenizer.h"
#include "uilang/PluginModule.h"
#include "view/TextView.h"
#include "view/ViewerBase.h"
#include "view/WindowClasses.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace orlix::bench {

using test::Inside;

namespace {

constexpr wchar_t kBenchMainClass[] = L"OrlixBenchMain";
constexpr int kRepeats = 21;  // timed calls per operation after the first
constexpr size_t kMiB = 1024 * 1024;
std::uint64_t g_sink = 0;  // keeps the measured results alive, printed at the end

// Settings returns the object itself through its ViewSettings base, so the viewer supplies its own
// settings without a separate object.
struct BenchViewer : ViewerBase, ViewSettings {
    const ViewSettings& Settings() const override { return *this; }
};

// A stand-in main window with a text window, as the viewer makes them.
class ViewWindows {
public:
    // Registers the shared window classes plus a main class routed through WindowBase::Procedure.
    // It then creates a visible 1000 × 800 popup, the viewer's UI inside it, and a 1000 × 780 text
    // child with both scroll bars. The font name is set before any of these windows exists.
    ViewWindows()
    {
        RegisterWindowClasses();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &WindowBase::Procedure;
        wc.hInstance = static_cast<HINSTANCE>(PluginModuleHandle());
        wc.lpszClassName = kBenchMainClass;
        RegisterClassExW(&wc);
        Viewer.Ui.FontName = L"DejaVu Sans Mono";
        Viewer.CreateBound(0, kBenchMainClass, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1000, 800, nullptr);
        Viewer.Ui.Create(Viewer.MainWindow(), false);
        View.CreateBound(0, kTextWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 1000, 780,
                         Viewer.MainWindow());
    }
    ~ViewWindows()
    {
        // The text window is destroyed before the main window that is its parent.
        DestroyWindow(View.Window());
        DestroyWindow(Viewer.Window());
    }

    // Sets the viewer's lang and wrap before the view is handed the document. Workloads call this
    // again after changing Minimap or wrap, so each measurement starts from a fresh SetDocument.
    void Show(Document& doc, const LangPtr& lang, bool wrap)
    {
        Viewer.ActiveLang = lang;
        Viewer.Wrap = wrap;
        View.SetDocument(&doc, false);
    }

    // Owned by its main window, kept until the windows are gone.
    BenchViewer& Viewer = *new BenchViewer;
    // Declared between Viewer and View, so the BusyScope is built before the TextView and outlives
    // it, since members are destroyed in reverse order.
    BusyScope keepViewer{Viewer};
    TextView View{Viewer};
};

// A brace-folding, C-like Lang with its own http, https and www link prefixes, so the long-line
// and paint workloads have links to find.
LangPtr LinkedBraceLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"C with links";
    lang->LineComment = {L"//"};
    lang->String = L"\"";
    lang->Escape = L'\\';
    lang->Operators = L"+-*/%=<>!&|^~?:";
    lang->Folding = L"braces";
    lang->Links = {L"http://", L"https://", L"www."};
    lang->HasOwnLinks = true;
    return lang;
}

// One line of code-like text with links and tabs, chars long.
std::wstring LongLine(size_t chars)
{
    static const wchar_t* const kPieces[] = {L"call(value, 12); ", L"see https://example.org/path?q=1 here ",
                                             L"\tindex[offset] = 0x7f; ", L"/* www.example.com/docs */ ",
                                             L"result = left + right * 2.5; "};
    std::wstring line;
    line.reserve(chars + 64);
    // The index (i*7 + i/5) % 5 varies the order of pieces: i = 0 to 4 give 0, 2, 4, 1, 3, and i =
    // 5 gives 36 % 5 = 1.
    for (size_t i = 0; line.size() < chars; ++i) line += kPieces[(i * 7 + i / 5) % 5];
    // Cut to exactly chars, which may split the last piece; the 64 spare units reserved cover the
    // overshoot of any one piece.
    line.resize(chars);
    return line;
}

// Times RelayoutAndInvalidateAll with wrap on for a large source and for 20 M empty lines, then
// row and line mapping under folds, then FoldAll. Each first call is reported apart from the
// median of the later ones.
void RelayoutWorkloads(ViewWindows& w)
{
    const LangPtr lang = BraceLang();
    Document doc;
    {
        // The block frees the narrow source before any timing; each byte is widened on its own
        // into the wide text.
        const std::string source = BraceSource(100 * kMiB, "\n");
        doc.SetText(std::wstring(source.begin(), source.end()), *lang, 4);
    }
    // The line count is shown in thousands, so 2,345,678 lines read as 2345k.
    const std::string name = "8 view, 100 MiB C (" + std::to_string(doc.LineCount() / 1000) + "k lines)";
    w.Show(doc, lang, true);
    std::vector<double> runs;
    double first = Ms([&] { w.View.RelayoutAndInvalidateAll(); });
    for (int i = 0; i < 5; ++i) runs.push_back(Ms([&] { w.View.RelayoutAndInvalidateAll(); }));
    Report(name, "Relayout with wrap", first, Median(runs), "<= 20 ms");

    // Assigning a fresh Document drops the previous text and tables before the next text is built;
    // Show hands the view the same doc again.
    doc = Document();
    doc.SetText(std::wstring(20'000'000, L'\n'), *lang, 4);
    w.Show(doc, lang, true);
    runs.clear();
    first = Ms([&] { w.View.RelayoutAndInvalidateAll(); });
    for (int i = 0; i < 5; ++i) runs.push_back(Ms([&] { w.View.RelayoutAndInvalidateAll(); }));
    Report("8 view, 20 M lines", "Relayout with wrap", first, Median(runs), "<= 60 ms");

    // Rows and lines with wrap and folds: a collapsed fold every 1000 lines.
    doc = Document();
    {
        std::wstring text;
        text.reserve(20'000'000 * 3);
        for (int i = 0; i < 20'000'000; ++i) text += (i % 1000 == 0) ? L"{\n" : (i % 1000 == 10 ? L"}\n" : L"x\n");
        doc.SetText(std::move(text), *lang, 4);
    }
    w.Show(doc, LinkedBraceLang(), true);
    // Folds are pushed straight into the view's collapsed list as {line, line + 10}, matching the
    // braces above. RebuildHidden runs afterwards so that rows account for them before any query.
    std::vector<FoldRange>& collapsed = Inside(w.View).CollapsedFolds;
    for (std::int32_t line = 0; line < doc.LineCount(); line += 1000) collapsed.push_back({line, line + 10});
    w.View.RebuildHidden();
    // The fixed seed repeats the query sequence between runs. One generator feeds both loops, so
    // RowOfLine continues the sequence rather than restarting it.
    std::mt19937 random(7);
    const std::int32_t rows = w.View.RowCount();
    const int queries = 1'000'000;
    std::int64_t sink = 0;
    // The per-call cost printed below is the total ms × 1000 / queries; for example, 500 ms over
    // 1,000,000 calls gives 0.5 us.
    const double lineOfRow = Ms([&] {
        for (int i = 0; i < queries; ++i) sink += w.View.LineOfRow(std::int32_t(random() % rows)).Line;
    });
    const double rowOfLine = Ms([&] {
        for (int i = 0; i < queries; ++i) sink += w.View.RowOfLine(std::int32_t(random() % doc.LineCount()));
    });
    std::printf("%-28s %-26s %8.3f us per call   target <= 1 us\n", "8 view, 20 M lines, folds", "LineOfRow",
                lineOfRow * 1000 / queries);
    std::printf("%-28s %-26s %8.3f us per call   target <= 1 us\n", "", "RowOfLine", rowOfLine * 1000 / queries);
    g_sink += static_cast<std::uint64_t>(sink);
    std::fflush(stdout);

    // Collapse-all on 2.4 M lines of brace folds: every one of the 800,000 regions.
    doc = Document();
    {
        std::wstring text;
        text.reserve(800'000 * 12);
        // Each copy is 3 lines and 11 characters, so 800,000 copies give 2.4 M lines with one fold
        // each.
        for (int i = 0; i < 800'000; ++i) text += L"f {\n  x;\n}\n";
        doc.SetText(std::move(text), *lang, 4);
    }
    w.Show(doc, lang, false);
    runs.clear();
    // The first FoldAll is timed alone. Each later FoldAll follows an untimed UnfoldAll, so it
    // starts with nothing collapsed.
    first = Ms([&] { w.View.RunFold(FoldAction::FoldAll); });
    const size_t folds = Inside(w.View).CollapsedFolds.size();
    for (int i = 0; i < 3; ++i) {
        w.View.RunFold(FoldAction::UnfoldAll);
        runs.push_back(Ms([&] { w.View.RunFold(FoldAction::FoldAll); }));
    }
    Report("8 view, 2.4 M lines, folds", "collapse all", first, Median(runs), "every fold, <= 1000 ms");
    std::printf("%-28s %-26s %zu of 800000 folds collapsed\n", "", "", folds);
    // Everything is left unfolded for the workloads that follow.
    w.View.RunFold(FoldAction::UnfoldAll);
    std::fflush(stdout);
}

void LongLineWorkloads(ViewWindows& w)
{
    const LangPtr lang = LinkedBraceLang();
    Document doc;
    doc.SetText(L"int before;\n" + LongLine(10 * kMiB) + L"\nint after;\n", *lang, 4);
    const std::uint64_t start = doc.LineStarts[1];
    const std::int32_t length = doc.LineLength(1);
    const int cell = w.Viewer.Ui.CellWidth;
    const int lh = w.Viewer.Ui.LineHeight;
    {
        // For scale: colouring the whole line once, what the first LinkAt far into it costs.
        std::vector<std::uint8_t> styles(static_cast<size_t>(length));
        // TokenizeLineWithRules takes a copy of the line's start state, so the document's stored
        // state is not advanced.
        LineState state = doc.LineStates[1];
        const double ms = Ms([&] { TokenizeLineWithRules(*lang, doc.LineText(1), length, state, styles.data()); });
        std::printf("%-28s %-26s %8.2f ms\n", "9 10 Mi line", "tokenize the whole line", ms);
    }

    for (const bool wrap : {false, true}) {
        const std::string name = std::string("9 10 Mi line, wrap ") + (wrap ? "on" : "off");
        std::mt19937 random(11);
        // A caret somewhere in the line; without wrap within what can be scrolled into view.
        const auto place = [&] {
            const std::int32_t span = wrap ? length : std::min(length, 900'000);
            const std::uint64_t at = start + random() % static_cast<std::uint32_t>(span);
            Inside(w.View).Place(at);
            // Both values are reset to -1, so nothing the previous key left behind carries into
            // the next timed key.
            Inside(w.View).DesiredColumn = -1;
            Inside(w.View).RowEndCaret = -1;
        };
        // A point on the line, found from rows and pixels alone (no column lookup that would warm
        // the caches): the view scrolled to a random part of the line, a random cell of its row.
        const auto point = [&](int& x, int& y, bool atEnd) {
            const int cellsInView = (w.View.TextRight() - w.View.TextLeft()) / cell;
            if (wrap) {
                const std::int32_t rows = w.View.RowsOfLine(1);
                const std::int32_t row = w.View.RowOfLine(1) + (atEnd ? rows - 2 : std::int32_t(random() % rows));
                w.View.ScrollTo(0, row);
                y = (row - Inside(w.View).TopRow) * lh + lh / 2;
            } else {
                w.View.ScrollTo(std::int32_t(random() % 800'000) * cell, 0);
                y = (w.View.RowOfLine(1) - Inside(w.View).TopRow) * lh + lh / 2;
            }
            // x is the centre of a random cell within the text area, e.g. cell 3 at width 8 is
            // TextLeft + 28.
            x = w.View.TextLeft() + std::int32_t(random() % cellsInView) * cell + cell / 2;
        };
        struct Op {
            const char* name;
            std::function<void()> run;
        };
        // Sets or clears both the generic and left Control bytes in the thread's keyboard state
        // around HandleNavKey, then clears them, so no Control state leaks into the next key.
        const auto key = [&](UINT vk, bool ctrl) {
            BYTE state[256];
            GetKeyboardState(state);
            state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
            SetKeyboardState(state);
            w.View.HandleNavKey(vk);
            state[VK_CONTROL] = state[VK_LCONTROL] = 0;
            SetKeyboardState(state);
        };
        // The point operations have empty bodies; once recognises them by name and times HitTest
        // or LinkAt itself.
        const Op ops[] = {
            {"Right", [&] { key(VK_RIGHT, false); }},
            {"Ctrl+Right", [&] { key(VK_RIGHT, true); }},
            {"End", [&] { key(VK_END, false); }},
            {"Down", [&] { key(VK_DOWN, false); }},
            {"PageDown", [&] { key(VK_NEXT, false); }},
            {"HitTest", [&] {}},
            {"LinkAt", [&] {}},
            {"LinkAt, at the line end", [&] {}},
        };
        for (const Op& op : ops) {
            // Show runs before every operation, so each one starts from a freshly set document.
            w.Show(doc, lang, wrap);
            const std::string opName = op.name;
            // rfind with position 0 tests for a prefix, so both LinkAt entries count as point
            // operations.
            const bool pointOp = opName.rfind("HitTest", 0) == 0 || opName.rfind("LinkAt", 0) == 0;
            const bool atEnd = opName == "LinkAt, at the line end";
            if (atEnd && !wrap) continue;  // past the million cells that can be scrolled to
            // Caret operations place a random caret untimed and time only the key. Point
            // operations find a point untimed and time only the lookup, adding its result to
            // g_sink.
            const auto once = [&]() -> double {
                if (!pointOp) {
                    place();
                    return Ms(op.run);
                }
                int x = 0, y = 0;
                point(x, y, atEnd);
                return Ms([&] {
                    if (opName == "HitTest")
                        g_sink += w.View.HitTest(x, y);
                    else
                        g_sink += w.View.LinkAt(x, y).size();
                });
            };
            // The first call is kept apart from the median of the kRepeats calls that follow.
            const double first = once();
            std::vector<double> runs;
            for (int i = 0; i < kRepeats; ++i) runs.push_back(once());
            Report(name, op.name, first, Median(runs), "<= 2 ms median, <= 50 ms first");
        }
    }
}

// Vim motions on two lines of 10 Mi characters, each typed as the system delivers it, the
// scroll to the new cursor included.
void VimWorkloads(ViewWindows& w)
{
    const LangPtr lang = LinkedBraceLang();
    Document doc;
    doc.SetText(L"int before;\n" + LongLine(10 * kMiB) + L"\n" + LongLine(10 * kMiB) + L"\nint after;\n", *lang, 4);
    const std::uint64_t start = doc.LineStarts[1];
    const std::int32_t length = doc.LineLength(1);
    // Turns on vim mode and the cursor; only VimMode is turned off again at the end.
    w.Viewer.VimMode = w.Viewer.Cursor = true;
    const auto type = [&](const wchar_t* keys) {
        for (const wchar_t* k = keys; *k; ++k) {
            // Each character arrives as the key-down of its virtual key (the low byte of
            // VkKeyScanW) followed by the character itself, so "fx" is two such pairs.
            w.View.VimKeyDown(LOBYTE(VkKeyScanW(*k)));
            w.View.VimChar(*k);
        }
    };
    for (const bool wrap : {false, true}) {
        const std::string name = std::string("10 vim, 10 Mi line, wrap ") + (wrap ? "on" : "off");
        std::mt19937 random(13);
        for (const wchar_t* keys : {L"l", L"w", L"e", L"$", L"fx", L"j"}) {
            w.Show(doc, lang, wrap);
            const auto once = [&] {
                // Without wrap within what can be scrolled into view.
                const std::int32_t span = wrap ? length : std::min(length, 900'000);
                Inside(w.View).Place(start + random() % static_cast<std::uint32_t>(span));
                // VimReset follows Place, so no state left by the previous motion affects the next
                // one.
                w.View.VimReset();
                const double ms = Ms([&] { type(keys); });
                g_sink += Inside(w.View).Vim.Cursor;
                return ms;
            };
            const double first = once();
            std::vector<double> runs;
            for (int i = 0; i < kRepeats; ++i) runs.push_back(once());
            const std::wstring wide = keys;
            // The key string is narrowed character by character for the report; every key in the
            // list is ASCII.
            Report(name, std::string(wide.begin(), wide.end()), first, Median(runs), "<= 16 ms");
        }
    }
    w.Viewer.VimMode = false;
}

// A 1280 × 1024 client, the 10 pt editor font (the default size).
constexpr int kPaintWidth = 1280;
constexpr int kPaintHeight = 1024;

// Paints the text window now, as WM_PAINT does, and returns the milliseconds.
double PaintOnce(ViewWindows& w)
{
    // Invalidating the whole client area without erasing, then calling UpdateWindow, sends
    // WM_PAINT straight to the window procedure, so the timer spans one synchronous paint.
    return Ms([&] {
        InvalidateRect(w.View.Window(), nullptr, FALSE);
        UpdateWindow(w.View.Window());
    });
}

void ReportPaint(const std::string& workload, const std::string& phase, double first, std::vector<double> runs,
                 const char* target)
{
    // The worst run is reported beside the median because the paint targets bound the maximum as
    // well.
    const double worst = *std::max_element(runs.begin(), runs.end());
    std::printf("%-28s %-26s first %8.2f ms  median %8.3f ms  max %8.3f ms   target %s\n", workload.c_str(),
                phase.c_str(), first, Median(runs), worst, target);
    std::fflush(stdout);
}

void SizeForPaint(ViewWindows& w)
{
    // The main window is made 64 pixels larger each way, so the text child can grow to the paint
    // size inside it.
    MoveWindow(w.Viewer.Window(), 0, 0, kPaintWidth + 64, kPaintHeight + 64, TRUE);
    // Each round adds the gap between the client area and 1280 × 1024 to the window size. For
    // example, a 1263-wide client in a 1280-wide window gives 1297. Repeating lets scroll bars
    // that appear or vanish after a resize be accounted for.
    for (int round = 0; round < 3; ++round) {
        RECT window{}, client{};
        GetWindowRect(w.View.Window(), &window);
        GetClientRect(w.View.Window(), &client);
        MoveWindow(w.View.Window(), 0, 0, (window.right - window.left) + kPaintWidth - client.right,
                   (window.bottom - window.top) + kPaintHeight - client.bottom, TRUE);
    }
    // Focus goes to the text window so it owns the caret while painting.
    SetFocus(w.View.Window());
}

void PaintWorkloads(ViewWindows& w)
{
    SizeForPaint(w);
    const LangPtr lang = BraceLang();
    Document doc;
    {
        const std::string source = BraceSource(100 * kMiB, "\n");
        doc.SetText(std::wstring(source.begin(), source.end()), *lang, 4);
    }
    // All four combinations of minimap and wrap, each shown afresh.
    for (const bool minimap : {false, true}) {
        for (const bool wrap : {false, true}) {
            w.Viewer.Minimap = minimap;
            w.Show(doc, lang, wrap);
            const std::int32_t rows = w.View.RowCount();
            const struct {
                const char* name;
                std::int32_t row;
            } places[] = {{"top", 0}, {"middle", rows / 2}, {"end", rows}};
            for (const auto& place : places) {
                w.View.ScrollTo(0, place.row);
                // The caret goes to the start of the line three rows below the top, so it lies on
                // screen during the paints.
                const std::int32_t line = w.View.LineOfRow(Inside(w.View).TopRow + 3).Line;
                const std::uint64_t caret = doc.LineStarts[static_cast<size_t>(line)];
                Inside(w.View).Place(caret);
                const double first = PaintOnce(w);
                std::vector<double> runs;
                for (int i = 0; i < kRepeats; ++i) {
                    // Toggling CaretVisible before each paint makes consecutive paints alternate
                    // between drawing and hiding the caret.
                    Inside(w.View).CaretVisible = !Inside(w.View).CaretVisible;
                    runs.push_back(PaintOnce(w));
                }
                const std::string name = std::string("11 paint 100 MiB C") + (minimap ? ", minimap" : "");
                ReportPaint(name, std::string(place.name) + (wrap ? ", wrap on" : ", wrap off"), first, runs,
                            minimap ? "<= 16 ms" : "<= 8 ms median, <= 16 ms max");
            }
        }
    }
    w.Viewer.Minimap = false;

    // The end of one line of 10 Mi characters, with wrap.
    Document longDoc;
    const LangPtr linked = LinkedBraceLang();
    longDoc.SetText(L"int before;\n" + LongLine(10 * kMiB) + L"\nint after;\n", *linked, 4);
    for (const bool minimap : {false, true}) {
        w.Viewer.Minimap = minimap;
        w.Show(longDoc, linked, true);
        const std::int32_t lastRow = w.View.RowOfLine(1) + w.View.RowsOfLine(1) - 1;
        w.View.ScrollTo(0, lastRow - w.View.VisibleRows() / 2);
        Inside(w.View).Place(longDoc.LineStarts[1] + static_cast<std::uint64_t>(longDoc.LineLength(1)));
        const double first = PaintOnce(w);
        std::vector<double> blink, scroll;
        for (int i = 0; i < kRepeats; ++i) {
            Inside(w.View).CaretVisible = !Inside(w.View).CaretVisible;
            blink.push_back(PaintOnce(w));
        }
        for (int i = 0; i < kRepeats; ++i) {
            // The scroll alternates: i = 0 moves up a row and i = 1 moves back down, so the top
            // row stays within one row.
            w.View.ScrollTo(0, Inside(w.View).TopRow + (i % 2 ? 1 : -1));
            scroll.push_back(PaintOnce(w));
        }
        const std::string name = std::string("11 paint 10 Mi line end") + (minimap ? ", minimap" : "");
        ReportPaint(name, "blink", first, blink, "first <= 250 ms, <= 16 ms");
        ReportPaint(name, "one-row scroll", first, scroll, "<= 16 ms");
    }
    w.Viewer.Minimap = false;
}

// What one paint costs for what changed, against a full repaint of the same 1280 × 1024 window:
// a caret blink, a caret move by one row and a scroll by one row, each as its message arrives.
void PaintChangeWorkloads(ViewWindows& w)
{
    // Single paints of a few rows are near the clock's noise on a busy machine: more of them.
    constexpr int kChangeRepeats = 101;
    SizeForPaint(w);
    const LangPtr lang = BraceLang();
    Document doc;
    {
        // A 4 MiB source is enough for one screen of rows and keeps the setup short.
        const std::string source = BraceSource(4 * kMiB, "\n");
        doc.SetText(std::wstring(source.begin(), source.end()), *lang, 4);
    }
    const HWND window = w.View.Window();
    // Each measurement first repaints everything untimed so the window starts clean. It then times
    // kChangeRepeats rounds of a change followed by UpdateWindow and returns their median.
    const auto timed = [&](const std::function<void(int)>& change) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        std::vector<double> runs;
        for (int i = 0; i < kChangeRepeats; ++i)
            runs.push_back(Ms([&] {
                change(i);
                UpdateWindow(window);
            }));
        return Median(runs);
    };
    for (const bool minimap : {false, true}) {
        w.Viewer.Minimap = minimap;
        w.Show(doc, lang, false);
        w.View.ScrollTo(0, w.View.RowCount() / 2);
        Inside(w.View).Place(doc.LineStarts[static_cast<size_t>(Inside(w.View).TopRow + 10)]);
        // Invalidating the whole client area measures a full repaint, the base the other figures
        // are divided by.
        const double full = timed([&](int) { InvalidateRect(window, nullptr, FALSE); });
        // What any paint costs, whatever it draws.
        const double pixel = timed([&](int) {
            const RECT one{0, 0, 1, 1};
            InvalidateRect(window, &one, FALSE);
        });
        // The blink arrives as the view's own WM_TIMER with the caret blink timer's id.
        const double blink = timed([&](int) { SendMessageW(window, WM_TIMER, kCaretBlinkTimer, 0); });
        // Down and Up alternate, so the caret moves one row and returns, staying inside the
        // screen.
        const double move = timed([&](int i) { SendMessageW(window, WM_KEYDOWN, i % 2 ? VK_UP : VK_DOWN, 0); });
        const double scroll = timed([&](int i) { SendMessageW(window, WM_VSCROLL, i % 2 ? SB_LINEUP : SB_LINEDOWN, 0); });
        const std::string name = std::string("15 paint what changed") + (minimap ? ", minimap" : "");
        const auto report = [&](const char* phase, double ms, const char* target) {
            // The share printed is 100 × ms / full; for example, a 0.6 ms blink against an 8 ms
            // repaint is 7.5%.
            std::printf("%-28s %-26s median %8.3f ms  %5.1f%% of a full repaint   target %s\n", name.c_str(), phase,
                        ms, 100.0 * ms / std::max(full, 1e-9), target);
        };
        report("full repaint", full, "<= 8 ms");
        report("one pixel (any paint's floor)", pixel, "for scale");
        report("caret blink", blink, "<= 10% of a full repaint");
        report("caret move by one row", move, "<= 10% of a full repaint");
        report("one-row scroll", scroll, "below a full repaint");
        std::fflush(stdout);
    }
    w.Viewer.Minimap = false;
    w.View.SetDocument(nullptr, false);  // the Document goes with this scope
}

} // namespace

// Each group runs when its name is selected. The windows are created only when at least one group
// is selected, and are shared by all groups in the order below.
void ViewWorkloads(bool (*selected)(const char*))
{
    const bool relayout = selected("8 view");
    const bool longLine = selected("9 10 Mi line");
    const bool vim = selected("10 vim");
    const bool paint = selected("11 paint");
    const bool changes = selected("15 paint what changed");
    if (!relayout && !longLine && !vim && !paint && !changes) return;
    ViewWindows windows;
    // Without a created text window there is nothing to measure, so the run prints a note and
    // stops.
    if (!windows.View.Window()) {
        std::printf("view workloads: no text window (is there a display?)\n");
        return;
    }
    if (relayout) RelayoutWorkloads(windows);
    if (longLine) LongLineWorkloads(windows);
    if (vim) VimWorkloads(windows);
    if (paint) PaintWorkloads(windows);
    if (changes) PaintChangeWorkloads(windows);
    // Printing g_sink keeps the measured results in use; only its last three digits are shown.
    std::printf("%-28s (checksum %llu)\n", "", static_cast<unsigned long long>(g_sink % 1000));
}

} // namespace orlix::bench
