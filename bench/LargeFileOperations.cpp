/*
 * Generates a large C file in the temporary folder, opens it in a hosted viewer and runs a fixed
 * list of viewer operations on it, timing each and printing one line per operation with memory
 * figures and the status bar text. Each operation pairs a closure that performs it with one that
 * judges, from the State captured before it, whether it took effect. When it did not, the States
 * before and after are compared to tell a refusal that left the text as it was from one that
 * changed it. The shipped definitions are loaded and the settings file deleted before the viewer
 * is created, so each run starts from the defaults.
 */
#include "LargeFileOperations.h"

#include "Generators.h"
#include "HostedViewer.h"
#include "RealCode.h"
#include "RecordingPrintTarget.h"

#include "defs/LangChoice.h"
#include "plugin/CopyText.h"
#include "plugin/LoadFile.h"
#include "uilang/PluginModule.h"

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <string>

namespace orlix::bench {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;
// The file is written in pieces of this size, so that its text is never held whole here.
constexpr std::size_t kPieceBytes = 16 * kMiB;
// Lines printed: enough to run the job's buffers, few enough for a run of minutes.
constexpr std::int32_t kPrintedLines = 2000;

// Joins the temporary folder, which GetTempPathW returns with a trailing backslash, with the given
// name.
std::wstring TempFile(const std::wstring& name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return folder + name;
}

// The shipped definitions, as the plugin loads them; the settings file is a temporary one.
LangPtr LoadShippedDefinitions()
{
    LangPtr cpp = ShippedCppLang();
    // Pointing the plugin module into the temporary folder puts its settings file there too, which
    // the next line removes.
    SetPluginModuleFile(TempFile(L"Orlix.wlx64"));
    DeleteFileW(TempFile(L"Orlix.ini").c_str());  // every run starts from the defaults
    return cpp;
}

std::wstring GeneratedFile(int mib)
{
    const std::wstring path = TempFile(L"orlix-large-" + std::to_wstring(mib) + L".c");
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    // One piece of generated C is built once and written repeatedly: for 40 MiB that is two whole
    // 16 MiB pieces, then a last one cut to at most 8 MiB.
    const std::string piece = BraceSource(kPieceBytes, "\n");
    // The size is widened to size_t before multiplying, so large mib values do not overflow an
    // int.
    std::size_t left = static_cast<std::size_t>(mib) * kMiB;
    while (left > 0) {
        // Whole lines only.
        std::size_t n = std::min(left, piece.size());
        // When less than a piece remains, the cut moves back to just after the last newline before
        // the remaining count, so the file ends on a whole line and may be slightly smaller than
        // mib MiB.
        if (n < piece.size()) n = piece.rfind('\n', n - 1) + 1;
        DWORD wrote = 0;
        // A cut of zero bytes, or a failed or short write, ends the loop; the path is still
        // returned with whatever was written.
        if (n == 0 || !WriteFile(file, piece.data(), static_cast<DWORD>(n), &wrote, nullptr) || wrote != n) break;
        left -= n;
    }
    CloseHandle(file);
    return path;
}

// The process's address space in use now, and the most memory it has held so far, in MB: what a
// 32-bit process runs out of is its address space.
struct MemoryFigures {
    double AddressSpace = 0, PeakWorkingSet = 0;
};

MemoryFigures Memory()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    // Address space in use is the total virtual space less what is still free; both figures are
    // divided by 1e6, so they are decimal megabytes.
    return {(status.ullTotalVirtual - status.ullAvailVirtual) / 1e6, counters.PeakWorkingSetSize / 1e6};
}

std::string Utf8(const std::wstring& text)
{
    // The first call, with no buffer, returns the UTF-8 length; the second fills a string of that
    // size, and a failed conversion gives an empty string.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// What the operations change and must otherwise keep.
struct State {
    std::size_t Units = 0;
    std::int32_t Lines = 0;
    std::int32_t TopLine = 0;
    std::wstring Encoding, Lang;
    std::int32_t CodePage = 0, TabWidth = 0, Zoom = 0;
    bool Formatted = false, Wrap = false;
    // The defaulted equality compares every field, which is how the loop tells that a refused
    // operation left everything as it was.
    bool operator==(const State&) const = default;
};

State Now(Viewer& v)
{
    // The formatted document is read when it is shown and the plain one otherwise, so Units and
    // Lines follow whichever view is on.
    const Document& shown = v.FormattedOrPlain();
    return State{shown.Text.size(),       shown.LineCount(),
                 v.View.TopLine(),        test::Inside(v).EncodingName,
                 v.ActiveLang ? v.ActiveLang->Name : L"", test::Inside(v).ChosenCodePage,
                 v.Settings().TabWidth,              v.Settings().Zoom,
                 v.FormattedShown(),      v.Settings().Wrap};
}

// Opens the file as the exports do: false, with why, when it is not shown.
bool Open(Viewer& v, const std::wstring& path, const char*& why)
{
    LoadedFile file;
    if (!LoadFile(path, file)) {
        why = "declined (cannot be read or held)";
        return false;
    }
    // Building the Document may throw bad_alloc; catching it turns running out of memory into a
    // reported decline instead of ending the benchmark.
    try {
        v.SetFile(std::move(file), path);
    } catch (const std::bad_alloc&) {
        why = "declined (out of memory while building its Document)";
        return false;
    }
    return true;
}

void Report(const char* name, const char* outcome, double seconds, const std::string& status)
{
    const MemoryFigures m = Memory();
    std::printf("  %-22s %-47s %6.1f s  %6.0f MB in use, peak %6.0f MB  %s\n", name, outcome, seconds, m.AddressSpace,
                m.PeakWorkingSet, status.c_str());
    std::fflush(stdout);
}

}  // namespace

int RunLargeFileOpen(int mib)
{
    LoadShippedDefinitions();
    const std::wstring path = GeneratedFile(mib);
    HostedViewer host(1024, 720);
    const char* why = "";
    // Open runs only when the host made a viewer; without one, shown is false and the printed
    // reason is the empty string.
    const bool shown = host.viewer && Open(*host.viewer, path, why);
    const MemoryFigures m = Memory();
    std::printf("  %4d MiB: %s  (%.0f MB in use, peak %.0f MB)\n", mib, shown ? "shown" : why, m.AddressSpace,
                m.PeakWorkingSet);
    DeleteFileW(path.c_str());
    return shown ? 0 : 2;
}

int RunLargeFileOperations(int mib)
{
    const LangPtr cpp = LoadShippedDefinitions();
    const std::wstring path = GeneratedFile(mib);
    HostedViewer host(1024, 720);
    // Returns 1 before anything is timed when there is no viewer window or the file could not be
    // created.
    if (!host.viewer || path.empty()) return 1;
    Viewer& v = *host.viewer;
    // The pointer width tells whether this is the 32-bit or the 64-bit build.
    std::printf("large C file, %d MiB, %d-bit process\n", mib, static_cast<int>(sizeof(void*) * 8));
    const auto start = std::chrono::steady_clock::now();
    const char* why = "";
    const bool shown = Open(v, path, why);
    const double openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Updating the host and pumping messages happen outside the timed span, here and after each
    // operation below.
    host.Update();
    Pump();
    if (!shown) {
        Report("open", why, openSeconds, "");
        DeleteFileW(path.c_str());
        return 2;
    }
    // Starting from the middle makes TopLine non-zero, which the last operation's check needs:
    // reopening must bring it back to 0.
    v.View.ScrollToLine(v.FormattedOrPlain().LineCount() / 2);
    Report("open", "shown", openSeconds, Utf8(v.LeftStatusText()));

    struct Operation {
        const char* Name;
        std::function<void()> Run;
        std::function<bool(const State& before)> Done;
    };
    // Set by the copy and print closures; printed starts at -1, so a print that never ran does not
    // count as done.
    std::size_t copied = 0;
    int printed = -1;
    // Operations run in this order, each changing one setting and the next often undoing it, so
    // each one starts from the state the one before left.
    const Operation operations[] = {
        {"tab width 2", [&] { v.Run(CommandId::TabWidth2); }, [&](const State&) { return v.Settings().TabWidth == 2; }},
        {"language: plain text", [&] { v.SetLang(PlainTextLang()); },
         [&](const State&) { return v.ActiveLang == PlainTextLang(); }},
        {"language: C++", [&] { v.SetLang(cpp); }, [&](const State&) { return v.ActiveLang == cpp; }},
        {"code page 1252", [&] { v.ReloadWithCodePage(1252); },
         [&](const State&) { return test::Inside(v).ChosenCodePage == 1252; }},
        {"code page: detect", [&] { v.ReloadWithCodePage(0); },
         [&](const State& before) { return before.CodePage != 0 && test::Inside(v).ChosenCodePage == 0; }},
        {"formatted view on", [&] { v.SetFormatted(true); }, [&](const State&) { return v.FormattedShown(); }},
        {"formatted view off", [&] { v.SetFormatted(false); }, [&](const State&) { return !v.FormattedShown(); }},
        {"wrap on", [&] { v.SetWrap(true); }, [&](const State&) { return v.Settings().Wrap; }},
        {"wrap off", [&] { v.SetWrap(false); }, [&](const State& before) { return before.Wrap && !v.Settings().Wrap; }},
        {"zoom in", [&] { v.SetZoom(v.Settings().Zoom + kZoomStepPercent); },
         [&](const State& before) { return v.Settings().Zoom == before.Zoom + kZoomStepPercent; }},
        {"zoom back", [&] { v.SetZoom(v.Settings().Zoom - kZoomStepPercent); },
         [&](const State& before) { return v.Settings().Zoom == before.Zoom - kZoomStepPercent; }},
        {"copy all", [&] {
             // The plugin's block is made and filled; the system's own copy of it is left out.
             SetClipboardWriter([&copied](HWND, HGLOBAL block) {
                 // GlobalSize reports the block's allocated size, so the check asks only for a
                 // non-zero size, not an exact one.
                 copied = GlobalSize(block);
                 return false;
             });
             v.View.SelectAll();
             v.CopySelection();
             // The empty writer is set back so that no later copy reaches this closure, which
             // holds copied by reference.
             SetClipboardWriter({});
             v.View.SetCaret(0, false);
         },
         [&](const State&) { return copied > 0; }},
        {"print", [&] {
             auto record = std::make_shared<test::PrintRecord>();
             auto target = std::make_unique<test::RecordingPrintTarget>(record, PrinterMetrics{300, 300, 2400, 3000, 0, 0});
             target->KeepTexts = false;
             const std::int32_t last = std::min(kPrintedLines, v.FormattedOrPlain().LineCount() - 1);
             printed = v.PrintTo(std::move(target), 0, nullptr, 0, v.FormattedOrPlain().LineStarts[last]);
         },
         [&](const State&) { return printed == 0; }},
        {"next file (same size)", [&] {
             const char* ignored = "";
             // The reason is not printed here: the check and the State comparison decide the
             // outcome line.
             Open(v, path, ignored);
         },
         [&](const State& before) { return v.View.TopLine() == 0 && before.TopLine != 0; }},
    };
    for (const Operation& op : operations) {
        const State before = Now(v);
        const auto t0 = std::chrono::steady_clock::now();
        op.Run();
        host.Update();
        Pump();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const State after = Now(v);
        const char* outcome = "done";
        // A refused operation is split further: unchanged State with the memory notice, unchanged
        // without it, or a changed State.
        if (!op.Done(before)) {
            outcome = after == before ? (v.MemoryNoticeShown() ? "not done: memory notice, text shown as before"
                                                                 : "not done: text shown as before, no notice")
                                      : "NOT DONE, AND THE SHOWN TEXT CHANGED";
        }
        Report(op.Name, outcome, seconds, Utf8(v.LeftStatusText()));
        // Each operation starts from the middle of the text again.
        if (v.View.TopLine() == 0) v.View.ScrollToLine(v.FormattedOrPlain().LineCount() / 2);
    }
    DeleteFileW(path.c_str());
    return 0;
}

}  // namespace orlix::bench
