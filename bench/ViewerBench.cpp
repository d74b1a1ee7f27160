// Viewer workloads on a real viewer in a 1280 x 800 TLister parent: the formatted view of a
// large JSON file, word wrap, a zoom notch, reloading a file, and the main window's paint after
// a caret move. Each time ends with the next UpdateWindow; figures are printed with their target.
#include "ViewerBench.h"

#include "BenchLangs.h"
#include "BenchTiming.h"
#include "Generators.h"
#include "HostedViewer.h"
#include "defs/TextDecoding.h"
#include "engine/Beautify.h"
#include "engine/Document.h"
#include "plugin/LoadFile.h"
#include "plugin/Viewer.h"
#include "uilang/PluginModule.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace orlix::bench {

namespace {

constexpr size_t kMiB = 1024 * 1024;
// Wrap and zoom report the median of this many timed runs.
constexpr int kRuns = 5;

// Prints one aligned line per figure and flushes it, so each result shows before the next long
// workload starts.
void Report(const char* workload, const char* phase, double ms, const std::string& target)
{
    std::printf("%-28s %-30s %9.2f ms   target %s\n", workload, phase, ms, target.c_str());
    std::fflush(stdout);
}

size_t WorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize;
}

// GetTempPathW's path ends in a backslash, so the name is appended directly.
std::wstring TempPath(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// Each char becomes one code unit, which fits the generated ASCII source.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Times BeautifyText and Document::SetText on their own as a baseline, then the viewer's
// SetFormatted(true) plus paint, taking the median of 3 runs. With 400 + 300 ms alone and a median
// of 770 ms, it prints x1.10 against the 1.2 limit.
void FormattedWorkload(HostedViewer& h)
{
    const LangPtr json = JsonLang();
    const std::wstring text = MinifiedJson(50 * kMiB);
    // The two phases on their own, as the formatted view runs them.
    std::wstring formatted;
    const double beautify = Ms([&] { BeautifyText(*json, text, formatted, 4); });
    Document doc;
    const double setText = Ms([&] { doc.SetText(std::move(formatted), *json, 4); });
    // Drops the baseline document's text so it is not held while the viewer runs.
    doc = Document();
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        // Clears the flag directly and shows the raw text again, so every timed SetFormatted(true)
        // starts from the unformatted view.
        test::Inside(*h.viewer).Settings.Formatted = false;
        h.Show(text, json);
        runs.push_back(Ms([&] {
            h.viewer->SetFormatted(true);
            h.Update();
        }));
    }
    const double ms = Median(runs);
    char target[128];
    std::snprintf(target, sizeof(target), "<= 1.2 x %.0f ms (BeautifyText %.0f + SetText %.0f) and <= 1000 ms: x%.2f",
                  beautify + setText, beautify, setText, ms / (beautify + setText));
    Report("10 viewer, 50 MiB JSON", "SetFormatted(true)", ms, target);
    h.viewer->SetFormatted(false);
    // Leaves an empty document, so the next workload starts small.
    h.Show(L"", json);
}

// Each run flips wrap, so five runs time on, off, on, off, on when wrap starts off. The median
// therefore mixes both directions.
void WrapWorkload(HostedViewer& h, const char* name, std::wstring text, double targetMs)
{
    test::Inside(*h.viewer).Settings.Wrap = false;
    h.Show(std::move(text), BraceLang());
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(Ms([&] {
            h.viewer->SetWrap(!h.viewer->Settings().Wrap);
            h.Update();
        }));
    }
    Report(name, "toggle wrap", Median(runs), "<= " + std::to_string(static_cast<int>(targetMs)) + " ms");
    h.viewer->SetWrap(false);
}

// The zoom is chosen before each timed call, alternating 100 and 110. Starting at 100, runs go
// 110, 100, 110, 100, 110. relativeToSetText picks the target: 0.3 times one SetText of the same
// text, or a fixed 50 ms.
void ZoomWorkload(HostedViewer& h, const char* name, std::wstring text, bool relativeToSetText)
{
    const LangPtr lang = BraceLang();
    Document doc;
    // SetText takes its text by move, so a copy keeps the original for Show.
    std::wstring copy = text;
    const double setText = Ms([&] { doc.SetText(std::move(copy), *lang, 4); });
    doc = Document();
    h.Show(std::move(text), lang);
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        const std::int32_t zoom = h.viewer->Settings().Zoom == 100 ? 110 : 100;
        runs.push_back(Ms([&] {
            h.viewer->SetZoom(zoom);
            h.Update();
        }));
    }
    h.viewer->SetZoom(100);
    const double ms = Median(runs);
    if (relativeToSetText) {
        char target[96];
        std::snprintf(target, sizeof(target), "<= 0.3 x SetText %.0f ms: x%.2f", setText, ms / setText);
        Report(name, "one zoom notch", ms, target);
    } else {
        Report(name, "one zoom notch", ms, "<= 50 ms");
    }
}

// Writes 100 MiB of C to a temporary file, then sets six LoadFile, SetFile and paint runs against
// a plain read, decode and SetText. It also compares the working set after the first and the sixth
// reload.
void ReloadWorkload(HostedViewer& h)
{
    const std::wstring path = TempPath(L"orlix-bench-reload.c");
    {
        const std::string source = BraceSource(100 * kMiB, "\n");
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, source.data(), static_cast<DWORD>(source.size()), &written, nullptr);
        CloseHandle(file);
    }
    const LangPtr lang = BraceLang();
    // The parts on their own: read and decode, then the Document.
    double baseline = 0;
    {
        std::wstring text, encoding;
        Document doc;
        baseline = Ms([&] {
            ReadAndDecodeFile(path, kMaxShownFileBytes, text, encoding, 0, true, 0, kDecodeDropLeadingMark);
            doc.SetText(std::move(text), *lang, 4);
        });
    }
    const auto load = [&](LoadedFile& file) {
        if (LoadFile(path, file)) return;
        // Without the shipped definitions nothing claims the file: read it as LoadFile does.
        file.Text.clear();
        ReadAndDecodeFile(path, kMaxShownFileBytes, file.Text, file.Encoding, 0, true, 0, kDecodeDropLeadingMark);
        file.Lang = lang;
    };
    std::vector<double> runs;
    size_t afterOne = 0;
    for (int i = 0; i < 6; ++i) {
        runs.push_back(Ms([&] {
            LoadedFile file;
            load(file);
            h.viewer->SetFile(std::move(file), path);
            h.Update();
        }));
        // The first run's working set is the reference for the growth check.
        if (i == 0) afterOne = WorkingSet();
    }
    const size_t afterSix = WorkingSet();
    const double ms = Median(runs);
    char target[128];
    std::snprintf(target, sizeof(target), "<= 1.15 x %.0f ms (read + decode + SetText): x%.2f", baseline, ms / baseline);
    Report("11 reload 100 MiB C", "LoadFile + SetFile", ms, target);
    std::printf("%-28s %-30s %9.1f MB after one, %.1f MB after five more (%+.1f%%)   target within 5%%\n", "",
                "working set", afterOne / 1e6, afterSix / 1e6, (double(afterSix) - double(afterOne)) * 100 / afterOne);
    // Shows empty text so the viewer drops the large document before the file is deleted.
    h.Show(L"", lang);
    DeleteFileW(path.c_str());
}

// Uses its own 3840 x 2160 host with 5000 short lines. The caret moves to offsets 0, 37, ..., 740
// outside the timing, so only the UpdateWindow paint that follows each move is measured.
void CaretPaintWorkload()
{
    HostedViewer big(3840, 2160);
    if (!big.viewer) return;
    std::wstring text;
    for (int i = 0; i < 5000; ++i) text += L"int value_" + std::to_wstring(i) + L" = compute(" + std::to_wstring(i) + L");\n";
    big.Show(std::move(text), BraceLang());
    std::vector<double> runs;
    for (int i = 0; i < 21; ++i) {
        big.viewer->View.SetCaret(static_cast<std::uint64_t>(i * 37), false);
        runs.push_back(Ms([&] { UpdateWindow(big.viewer->MainWindow()); }));
    }
    Report("12 main window 3840x2160", "paint after a caret move", Median(runs), "<= 2 ms");
}

}  // namespace

void ViewerWorkloads(bool (*selected)(const char* name))
{
    // Returns before touching the plugin module file when nothing here is selected.
    const bool any = selected("10") || selected("11") || selected("12");
    if (!any) return;
    // The settings the viewer saves go into a folder of the benchmark's own.
    SetPluginModuleFile(TempPath(L"Orlix.wlx64"));
    // 10 and 11 share one 1280 x 800 host; 12 makes its own.
    if (selected("10") || selected("11")) {
        HostedViewer h(1280, 800);
        if (!h.viewer) {
            std::printf("viewer workloads: no main window (is there a display?)\n");
            return;
        }
        if (selected("10")) {
            FormattedWorkload(h);
            WrapWorkload(h, "10 viewer, 100 MiB C", Widen(BraceSource(100 * kMiB, "\n")), 50);
            std::wstring shortLines;
            // The 16 extra units leave room for the final ten-unit append, so the loop never
            // reallocates.
            shortLines.reserve(100 * kMiB + 16);
            while (shortLines.size() < 100 * kMiB) shortLines += L"012345678\n";
            WrapWorkload(h, "10 viewer, 100 MiB 10-char", std::move(shortLines), 100);
            ZoomWorkload(h, "10 viewer, 100 MiB C", Widen(BraceSource(100 * kMiB, "\n")), false);
            std::wstring cjk = Widen(BraceSource(100 * kMiB, "\n"));
            // Every tenth unit that is not a newline becomes an ideograph, cycling from U+4E00
            // over 2000 values. Unit 0 becomes U+4E00, 10 becomes U+4E0A, and 20000 wraps back to
            // U+4E00.
            for (size_t i = 0; i < cjk.size(); i += 10)
                if (cjk[i] != L'\n') cjk[i] = static_cast<wchar_t>(0x4E00 + i % 2000);
            ZoomWorkload(h, "10 viewer, 100 MiB, 10% CJK", std::move(cjk), true);
        }
        if (selected("11")) ReloadWorkload(h);
    }
    if (selected("12")) CaretPaintWorkload();
    SetPluginModuleFile(L"");
}

}  // namespace orlix::bench
