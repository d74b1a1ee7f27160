// Printing and copying on a viewer in a TLister parent. A print job runs as the host's print
// export runs it, minus the dialog: onto a stand-in printer whose pages are only counted, or
// drawn into one DIB section, on the job's worker while this thread pumps. Figures are medians
// of several runs, at two sizes, with the time ratio full/half (2.0 is linear).
#include "PrintBench.h"

#include "BenchLangs.h"
#include "BenchTiming.h"
#include "Generators.h"
#include "HostedViewer.h"
#include "TextViewTestAccess.h"
#include "engine/Tokenizer.h"
#include "plugin/CopyText.h"
#include "plugin/HostIntegration.h"
#include "plugin/LoadFile.h"
#include "plugin/PrintTarget.h"
#include "plugin/Viewer.h"
#include "uilang/PluginModule.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orlix::bench {

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr int kRuns = 3;
// A 300 dpi A4 printer: its printable area and the offset of that area from the paper's edge.
constexpr PrinterMetrics kA4{300, 300, 2480, 3508, 50, 50};

struct PrintCounts {
    std::uint64_t Pages = 0;
    std::uint64_t Runs = 0;
    std::uint64_t Characters = 0;
    int FirstAdvance = 0;
};

// A printer stand-in. Its pages are counted; with pixels, every run is drawn into one DIB
// section of the printable area, kept for the whole job and never cleared, so that the time is
// the renderer's and the text drawing's, not a page fill's.
class BenchPrinter final : public PrintTarget {
public:
    BenchPrinter(PrinterMetrics metrics, bool pixels, PrintCounts& counts)
        : metrics_(metrics), pixels_(pixels), counts_(counts), dc_(CreateCompatibleDC(nullptr))
    {
        if (!pixels_) return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = metrics.Width;
        info.bmiHeader.biHeight = -metrics.Height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        page_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (page_) previous_ = SelectObject(dc_, page_);
    }
    ~BenchPrinter() override
    {
        if (page_) {
            SelectObject(dc_, previous_);
            DeleteObject(page_);
        }
        DeleteDC(dc_);
    }
    BenchPrinter(const BenchPrinter&) = delete;
    BenchPrinter& operator=(const BenchPrinter&) = delete;

    PrinterMetrics Metrics() override { return metrics_; }
    HDC Dc() override { return dc_; }
    int StartDocument(const wchar_t*) override { return 1; }
    int StartPage() override
    {
        ++counts_.Pages;
        return 1;
    }
    int EndPage() override { return 1; }
    int EndDocument() override { return 1; }
    void AbortDocument() override {}
    void DrawRun(int x, int y, const wchar_t* text, int count, const int* advances) override
    {
        if (!counts_.FirstAdvance && count > 0) counts_.FirstAdvance = advances[0];
        ++counts_.Runs;
        counts_.Characters += static_cast<std::uint64_t>(count);
        if (pixels_) ExtTextOutW(dc_, x, y, 0, nullptr, text, static_cast<UINT>(count), advances);
    }
    void DrawNumber(const RECT& box, const wchar_t* text, int count) override
    {
        if (!pixels_) return;
        RECT r = box;
        DrawTextW(dc_, text, count, &r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    }

private:
    PrinterMetrics metrics_;
    bool pixels_;
    PrintCounts& counts_;
    HDC dc_;
    HBITMAP page_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// The whole shown text onto a stand-in; the job's answer.
int Print(HostedViewer& h, PrinterMetrics metrics, bool pixels, int flags, const RECT* margins, PrintCounts& counts,
          std::uint64_t from = 0, std::uint64_t to = 0)
{
    counts = PrintCounts{};
    return h.viewer->PrintTo(std::make_unique<BenchPrinter>(metrics, pixels, counts), flags, margins, from, to);
}

void Line(const char* workload, const std::string& phase, double mb, double ms, double ratio, const std::string& target)
{
    char full[16] = "     ";
    if (ratio > 0) std::snprintf(full, sizeof(full), "x%.2f", ratio);
    std::printf("%-28s %-30s %8.1f MB %9.1f ms %9.1f MB/s  %s   target %s\n", workload, phase.c_str(), mb, ms,
                mb / std::max(ms / 1000, 1e-9), full, target.c_str());
    std::fflush(stdout);
}

double MedianOf(int runs, const std::function<void()>& setup, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        setup();
        ms.push_back(Ms(work));
    }
    return Median(ms);
}

// Prints the shown text kRuns times; the median in ms.
double TimePrint(HostedViewer& h, PrinterMetrics metrics, bool pixels, int flags, const RECT* margins, PrintCounts& counts)
{
    int failed = 0;
    const double ms = MedianOf(kRuns, [] {}, [&] { failed += Print(h, metrics, pixels, flags, margins, counts) != 0; });
    if (failed) std::printf("%-28s %d of %d jobs failed\n", "", failed, kRuns);
    return ms;
}

void PrintSourceWorkload(HostedViewer& h, double scale)
{
    const char* name = "13 print, C source";
    const LangPtr lang = BraceLang();
    PrintCounts counts;
    for (const bool pixels : {false, true}) {
        // Text drawn into a DIB costs far more under Wine than the layout: smaller inputs.
        const size_t full = static_cast<size_t>((pixels ? 2 : 100) * kMiB * scale);
        double ms[2] = {0, 0};
        for (int s = 0; s < 2; ++s) {
            h.Show(BraceSourceWide(s == 0 ? full / 2 : full, "\n"), lang, L"C:\\bench\\print.c");
            ms[s] = TimePrint(h, kA4, pixels, 0, nullptr, counts);
        }
        Line(name, pixels ? "pages drawn into a DIB" : "pages recorded", full / 1e6, ms[1], ms[1] / std::max(ms[0], 1e-9),
             pixels ? "(drawing under Wine, no target)" : ">= 40 MB/s");
        if (pixels) continue;
        // The job's share that is the tokenizer's: every line styled, as the worker styles it.
        const Document& doc = *test::Inside(*h.viewer).PlainDocument;
        std::vector<std::uint8_t> styles;
        const double styled = MedianOf(kRuns, [] {}, [&] {
            for (std::int32_t line = 0; line < doc.LineCount(); ++line) {
                styles.assign(static_cast<size_t>(doc.LineLength(line)), 0);
                LineState state = doc.LineStates[line];
                TokenizeLineWithRules(*lang, doc.LineText(line), doc.LineLength(line), state, styles.data());
            }
        });
        std::printf("%-28s styled pass alone %.0f ms: %.0f%% of the job\n", "", styled, 100 * styled / std::max(ms[1], 1e-9));
    }
    std::printf("%-28s %llu pages, %llu runs of %llu characters\n", "",
                static_cast<unsigned long long>(counts.Pages), static_cast<unsigned long long>(counts.Runs),
                static_cast<unsigned long long>(counts.Characters));
}

void PrintLongLineWorkload(HostedViewer& h, double scale)
{
    const char* name = "13 print, one JSON line";
    const LangPtr lang = JsonLang();
    test::Inside(*h.viewer).Settings.Formatted = false;
    // The cell width of the printer font, from one character printed: a page 100 cells wide.
    h.Show(L"x", lang, L"C:\\bench\\line.json");
    PrintCounts counts;
    Print(h, kA4, false, 0, nullptr, counts);
    const int cell = std::max(1, counts.FirstAdvance);
    PrinterMetrics narrow = kA4;
    narrow.Width = 100 * cell + cell / 2;
    narrow.OffsetX = narrow.OffsetY = 0;
    const RECT noMargins{0, 0, 0, 0};
    const size_t full = static_cast<size_t>(10 * kMiB * scale);
    double ms[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        h.Show(MinifiedJson(s == 0 ? full / 4 : full), lang, L"C:\\bench\\line.json");
        ms[s] = TimePrint(h, narrow, false, 1, &noMargins, counts);
    }
    Line(name, "wrapped at 100 columns", full / 1e6, ms[1], ms[1] / std::max(ms[0], 1e-9),
         "linear: x4.0 for 4 x the line");
    std::printf("%-28s %llu pages of %llu characters (%d-pixel cells)\n", "",
                static_cast<unsigned long long>(counts.Pages), static_cast<unsigned long long>(counts.Characters), cell);
}

// Posted messages during a job: a probe every 4 ms to the viewer's main window, which notes how
// long it waited, and a page down for the text window every 50 ms, so paints run in the pump.
constexpr UINT kProbe = WM_APP + 0x317;
WNDPROC g_mainProc = nullptr;
std::vector<double>* g_waits = nullptr;

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

LRESULT CALLBACK ProbedMainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kProbe) {
        if (g_waits) g_waits->push_back(NowMs() - static_cast<double>(lParam) / 1000);
        return 0;
    }
    return CallWindowProcW(g_mainProc, window, message, wParam, lParam);
}

// Runs during with the probes posted, and with pageDowns the page downs; the waits, sorted.
std::vector<double> Probed(HostedViewer& h, bool pageDowns, const std::function<void()>& during)
{
    const HWND main = h.viewer->MainWindow();
    const HWND text = h.viewer->TextWindow();
    std::vector<double> waits;
    waits.reserve(1 << 16);
    g_waits = &waits;
    g_mainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProbedMainWindow)));
    std::atomic<bool> running{true};
    std::thread poster([&] {
        for (int tick = 0; running.load(); ++tick) {
            PostMessageW(main, kProbe, 0, static_cast<LPARAM>(NowMs() * 1000));
            if (pageDowns && tick % 12 == 0) PostMessageW(text, WM_KEYDOWN, VK_NEXT, 0);
            Sleep(4);
        }
    });
    during();
    running.store(false);
    poster.join();
    Pump();
    SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mainProc));
    g_waits = nullptr;
    std::sort(waits.begin(), waits.end());
    return waits;
}

void ReportWaits(const char* name, const char* what, double ms, const std::vector<double>& waits, const char* target)
{
    if (waits.empty()) {
        std::printf("%-28s no posted message was handled %s\n", name, what);
        return;
    }
    char phase[96];
    std::snprintf(phase, sizeof(phase), "%zu posted %s, %.0f ms", waits.size(), what, ms);
    std::printf("%-28s %-30s median %6.2f ms  p99 %6.2f ms  max %6.2f ms   target %s\n", name, phase,
                waits[waits.size() / 2], waits[waits.size() * 99 / 100], waits.back(), target);
    std::fflush(stdout);
}

void PumpLatencyWorkload(HostedViewer& h, double scale)
{
    const char* name = "13 print, pump";
    const size_t size = static_cast<size_t>(100 * kMiB * scale);
    h.Show(BraceSourceWide(size, "\n"), BraceLang(), L"C:\\bench\\print.c");
    PrintCounts counts;
    double ms = 0;
    const auto job = [&] { ms = Ms([&] { Print(h, kA4, false, 0, nullptr, counts); }); };
    ReportWaits(name, "in a job", ms, Probed(h, false, job), "<= 16 ms");
    // With the text window painting a page down now and then, a message may wait for a paint.
    const std::vector<double> painting = Probed(h, true, job);
    ReportWaits(name, "in a job, paints", ms, painting, "<= 16 ms");
    // The same messages and page downs without a job, for comparison.
    const std::vector<double> idle = Probed(h, true, [&] {
        const double until = NowMs() + ms;
        while (NowMs() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump();
        }
    });
    ReportWaits(name, "no job, paints", ms, idle, "(for comparison)");
}

void CopyWorkload(HostedViewer& h, double scale)
{
    const char* name = "13 copy, C source";
    // The block is built and filled as for the clipboard; the system's own store of it is left
    // out (Wine takes over a second for 100 MB).
    SIZE_T handed = 0;
    SetClipboardWriter([&](HWND, HGLOBAL block) {
        handed = GlobalSize(block);
        GlobalFree(block);
        return true;
    });
    const size_t full = static_cast<size_t>(50 * kMiB * scale);
    double ms[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        h.Show(BraceSourceWide(s == 0 ? full / 2 : full, "\n"), BraceLang(), L"C:\\bench\\copy.c");
        test::Inside(h.viewer->View).Select(0, test::Inside(*h.viewer).PlainDocument->Text.size());
        ms[s] = MedianOf(5, [] {}, [&] { h.viewer->CopySelection(); });
    }
    SetClipboardWriter({});
    Line(name, "CopySelection, all", full / 1e6, ms[1], ms[1] / std::max(ms[0], 1e-9), "<= 250 ms");
    std::printf("%-28s block of %.1f MB, without SetClipboardData\n", "", handed / 1e6);
}

void FormattedCaretWorkload(HostedViewer& h, double scale)
{
    const char* name = "13 F4, minified JSON";
    const size_t full = static_cast<size_t>(50 * kMiB * scale);
    double ms[2] = {0, 0};
    std::size_t mapped = 0, formattedSize = 0;
    for (int s = 0; s < 2; ++s) {
        test::Inside(*h.viewer).Settings.Formatted = false;
        h.Show(MinifiedJson(s == 0 ? full / 2 : full), JsonLang(), L"C:\\bench\\f4.json");
        h.viewer->SetFormatted(true);
        const Viewer& v = *h.viewer;
        if (!v.FormattedShown()) {
            std::printf("%-28s skipped: the formatted text is not shown\n", name);
            return;
        }
        // The caret near the end: the whole of both texts is walked.
        const std::size_t caret = test::Inside(v).FormattedDocument->Text.size() - 2;
        formattedSize = test::Inside(v).FormattedDocument->Text.size();
        ms[s] = MedianOf(5, [] {}, [&] { mapped = PlainOffsetOfFormatted(test::Inside(v).PlainDocument->Text, test::Inside(v).FormattedDocument->Text, caret); });
    }
    Line(name, "caret from formatted to plain", full / 1e6, ms[1], ms[1] / std::max(ms[0], 1e-9), "<= 200 ms");
    std::printf("%-28s formatted %.1f M characters, mapped to %zu of %zu\n", "", formattedSize / 1e6, mapped,
                test::Inside(*h.viewer).PlainDocument->Text.size());
    // The copy of the formatted text turns its indentation into tabs.
    test::Inside(*h.viewer).Settings.CopyIndentTab = true;
    SetClipboardWriter([](HWND, HGLOBAL block) {
        GlobalFree(block);
        return true;
    });
    test::Inside(h.viewer->View).Select(0, test::Inside(*h.viewer).FormattedDocument->Text.size());
    const double copy = MedianOf(5, [] {}, [&] { h.viewer->CopySelection(); });
    SetClipboardWriter({});
    Line("13 copy, formatted JSON", "CopySelection, indent as tabs", formattedSize / 1e6, copy, 0,
         "(no target: the formatted text)");
    h.viewer->SetFormatted(false);
}

std::wstring TempPath(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

}  // namespace

void PrintWorkloads(bool (*selected)(const char* name), double scale)
{
    if (!selected("13 print") && !selected("13 copy") && !selected("13 F4")) return;
    // The settings the viewer saves go into a folder of the benchmark's own.
    SetPluginModuleFile(TempPath(L"Orlix.wlx64"));
    {
        HostedViewer h(1280, 800);
        if (!h.viewer) {
            std::printf("print workloads: no main window (is there a display?)\n");
            return;
        }
        test::Inside(*h.viewer).Settings.PrintLineNumbers = true;
        if (selected("13 print")) {
            PrintSourceWorkload(h, scale);
            PrintLongLineWorkload(h, scale);
            PumpLatencyWorkload(h, scale);
        }
        if (selected("13 copy")) CopyWorkload(h, scale);
        if (selected("13 F4")) FormattedCaretWorkload(h, scale);
        h.Show(L"", BraceLang(), L"C:\\bench\\empty.c");
    }
    SetPluginModuleFile(L"");
}

}  // namespace orlix::bench
