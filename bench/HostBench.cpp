// The plugin as the host runs it: a fresh installation of the built plugin file with the shipped
// definitions, loaded by the stand-in host, its exports called and its windows given keys and
// wheel notches as the host's Lister window gives them. Every step ends when everything it
// invalidated is painted. The first load of the process is a cold one; later rounds repeat it.
#include "HostBench.h"

#include "BenchLangs.h"
#include "BenchTiming.h"
#include "Generators.h"
#include "HostedViewer.h"
#include "LegacyOpen.h"
#include "RealCode.h"
#include "FolderCopy.h"
#include "StandInHost.h"
#include "defs/DefinitionLoader.h"
#include "defs/LangChoice.h"
#include "defs/TextDecoding.h"
#include "uilang/PluginModule.h"
#include "view/WindowClasses.h"
#include "uilang/SystemHandles.h"
#include "engine/Document.h"
#include "plugin/KeyBindings.h"
#include "plugin/ListerApi.h"
#include "plugin/Settings.h"
#include "view/UiResources.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orlix::bench {

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr int kRounds = 5;    // loads of each file, the first of them cold
// Processes of the first-open workload: each figure is a minimum over them, and a first open
// happens once a process, so more of them steady its figures on a shared machine.
constexpr int kFirstOpenProcesses = 9;
constexpr int kRepeats = 21;  // timed steps per operation on a shown file
constexpr int kWidth = 1280, kHeight = 1000;
constexpr int kNotch = 120;
constexpr const char* kLargeName = "14 host, 100 MiB C";
constexpr const char* kRealOpenName = "18 open, 100 MiB real C++";
constexpr const char* kSmallOpenName = "16 open, empty and 30 KB";
constexpr const char* kFirstPaintName = "17 first paint of a process";
constexpr const char* kLineNames[] = {"14 host, 10 MiB, wrap off", "14 host, 10 MiB, wrap on"};
constexpr const char* kLongWorkName = "21 long search, 50 MiB real C";

std::wstring WinePath(const char* unixPath)
{
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

std::wstring TempFolder()
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"orlix-bench-host";
}

bool WriteBytes(const std::wstring& path, const void* bytes, size_t size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
    CloseHandle(file);
    return ok;
}

std::wstring g_beforePlugin;  // a former build of the plugin, run beside this one

// The plugin file with its Syntaxes and Themes, and settings that name a face Wine has.
struct Installation {
    std::wstring pluginSource = WinePath(ORLIX_PLUGIN_FILE);
    std::wstring folder = TempFolder();
    std::wstring plugin = folder + L"\\Orlix.wlx64";
    std::wstring settings = folder + L"\\Orlix.ini";

    Installation() = default;
    Installation(std::wstring pluginFile, const wchar_t* suffix)
        : pluginSource(std::move(pluginFile)), folder(TempFolder() + suffix), plugin(folder + L"\\Orlix.wlx64"),
          settings(folder + L"\\Orlix.ini")
    {
    }

    bool Make()
    {
        CreateDirectoryW(folder.c_str(), nullptr);
        if (!CopyFileW(pluginSource.c_str(), plugin.c_str(), FALSE)) return false;
        const std::wstring source = WinePath(ORLIX_SOURCE_DIR);
        host::CopyFolderFiles(source + L"\\Syntaxes", folder + L"\\Syntaxes");
        host::CopyFolderFiles(source + L"\\Themes", folder + L"\\Themes");
        const std::wstring ini = L"\uFEFF[Orlix]\r\nFont=DejaVu Sans Mono\r\n";
        return WriteBytes(settings, ini.data(), ini.size() * sizeof(wchar_t));
    }
    void Set(const wchar_t* key, const wchar_t* value) const
    {
        WritePrivateProfileStringW(L"Orlix", key, value, settings.c_str());
    }
    std::wstring Data(const wchar_t* name, const std::string& bytes) const
    {
        const std::wstring path = folder + L"\\" + name;
        return WriteBytes(path, bytes.data(), bytes.size()) ? path : std::wstring();
    }
    void Remove(const std::vector<std::wstring>& files) const
    {
        for (const auto& f : files) DeleteFileW(f.c_str());
    }
};

// One host window with the plugin in it, and the host's ways of driving it.
class Lister {
public:
    Lister(host::PluginLibrary& plugin, std::vector<std::wstring> files) : host_(plugin, Options(std::move(files))) {}

    bool Open()
    {
        if (!host_.Open() || !host_.PluginWindow()) return false;
        Frame();
        return true;
    }
    host::StandInHost& Host() { return host_; }
    HWND Text() const { return FindWindowExW(host_.PluginWindow(), nullptr, L"OrlixText", nullptr); }

    // Everything queued is handled and everything invalid painted, as the message loop would.
    void Frame()
    {
        host_.Pump();
        if (host_.Window()) RedrawWindow(host_.Window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
    }
    // A paint of the whole plugin window, nothing else changed.
    void Repaint()
    {
        RedrawWindow(host_.PluginWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
    }
    // A key pressed and released at the focused text window, with the modifiers held.
    void Key(UINT vk, bool ctrl = false, bool shift = false)
    {
        Modifiers(ctrl, shift);
        const HWND text = Text();
        PostMessageW(text, WM_KEYDOWN, vk, 1);
        PostMessageW(text, WM_KEYUP, vk, LPARAM(0xC0000001));
        Frame();
        Modifiers(false, false);
    }
    void Wheel(int delta, bool horizontal)
    {
        const HWND text = Text();
        RECT r{};
        GetWindowRect(text, &r);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PostMessageW(text, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, MAKEWPARAM(0, delta), at);
        Frame();
    }
    void Percent(int percent)
    {
        host_.SendCommand(kListCommandSetPercent, percent);
        Frame();
    }

private:
    static host::HostOptions Options(std::vector<std::wstring> files)
    {
        host::HostOptions options;
        options.Files = std::move(files);
        options.Width = kWidth;
        options.Height = kHeight;
        return options;
    }
    static void Modifiers(bool ctrl, bool shift)
    {
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
        state[VK_SHIFT] = state[VK_LSHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(state);
    }

    host::StandInHost host_;
};

// runs[0] is the first (cold) figure; the median and the worst are over all of them.
void ReportRuns(const std::string& workload, const std::string& phase, const std::vector<double>& runs,
                const char* target)
{
    if (runs.empty()) return;
    std::printf("%-28s %-26s first %8.2f ms  median %8.3f ms  max %8.3f ms   target %s\n", workload.c_str(),
                phase.c_str(), runs[0], Median(runs), *std::max_element(runs.begin(), runs.end()), target);
    std::fflush(stdout);
}

// A C file of one line: code, strings, block comments and links, with no line break at all.
std::string OneLineOfCode(size_t bytes)
{
    static const char* const kPieces[] = {"call(value, 12); ", "s = \"see https://example.org/path?q=1\"; ",
                                          "index[offset] = 0x7f;\t", "/* www.example.com/docs */ ",
                                          "result = left + right * 2.5; ", "if (a < b) { a = b; } "};
    std::string line;
    line.reserve(bytes + 64);
    for (size_t i = 0; line.size() < bytes; ++i) line += kPieces[(i * 7 + i / 5) % 6];
    line.resize(bytes);
    return line;
}

double EngineBaseline(const std::wstring& path)
{
    const LangPtr lang = BraceLang();
    std::wstring text, encoding;
    Document doc;
    return Ms([&] {
        ReadAndDecodeFile(path, kMaxShownFileBytes, text, encoding, 0, true, 0, kDecodeDropLeadingMark);
        doc.SetText(std::move(text), *lang, 4);
    });
}

void LargeFileWorkload(host::PluginLibrary& plugin, const Installation& install, double scale)
{
    const char* name = kLargeName;
    const std::wstring big = install.Data(L"big.c", BraceSource(static_cast<size_t>(100 * kMiB * scale), "\n"));
    const std::wstring small = install.Data(L"small.c", BraceSource(64 * 1024, "\n"));
    if (big.empty() || small.empty()) return;
    std::vector<double> open, nextSmall, nextBig, close, jump, repaint, pageDown, pageUp, wheel;
    for (int round = 0; round < kRounds; ++round) {
        Lister l(plugin, {big, small});
        bool opened = false;
        open.push_back(Ms([&] { opened = l.Open(); }));
        if (!opened) {
            std::printf("%-28s the plugin declined the file or made no window\n", name);
            return;
        }
        if (round == 0) {
            // Jumps through the file, each paint there repeated.
            for (const int percent : {50, 0, 100, 25, 75, 10, 90, 33, 66, 5, 95}) {
                jump.push_back(Ms([&] { l.Percent(percent); }));
                for (int i = 0; i < 3; ++i) repaint.push_back(Ms([&] { l.Repaint(); }));
            }
            // The page keys move the caret, from wherever it is; the wheel moves the view alone.
            l.Key(VK_HOME, true);
            for (int i = 0; i < kRepeats; ++i) pageDown.push_back(Ms([&] { l.Key(VK_NEXT); }));
            l.Key(VK_END, true);
            for (int i = 0; i < kRepeats; ++i) pageUp.push_back(Ms([&] { l.Key(VK_PRIOR); }));
            l.Percent(60);
            for (int i = 0; i < kRepeats; ++i) wheel.push_back(Ms([&] { l.Wheel(-kNotch, false); }));
        }
        nextSmall.push_back(Ms([&] {
            l.Host().LoadNext(1);
            l.Frame();
        }));
        nextBig.push_back(Ms([&] {
            l.Host().LoadNext(-1);
            l.Frame();
        }));
        close.push_back(Ms([&] { l.Host().Close(); }));
        l.Host().Pump();
    }
    char baseline[128];
    std::snprintf(baseline, sizeof baseline, "<= 1500 ms, aim 1000 (engine read + decode + SetText: %.0f ms)",
                  EngineBaseline(big));
    ReportRuns(name, "ListLoadW to first frame", open, baseline);
    ReportRuns(name, "jump (0xFFFE percent)", jump, "<= 16 ms");
    ReportRuns(name, "paint anywhere", repaint, "<= 16 ms");
    ReportRuns(name, "PageDown from the top", pageDown, "<= 16 ms");
    ReportRuns(name, "PageUp from the end", pageUp, "<= 16 ms");
    ReportRuns(name, "wheel notch", wheel, "<= 16 ms");
    ReportRuns(name, "ListLoadNextW after it", nextSmall, "<= 300 ms");
    ReportRuns(name, "ListLoadNextW of it", nextBig, "<= 1500 ms");
    ReportRuns(name, "ListCloseWindow", close, "<= 300 ms");
    install.Remove({big, small});
}

void LongLineWorkload(host::PluginLibrary& plugin, const Installation& install, double scale,
                      bool (*selected)(const char* name))
{
    const std::wstring file = install.Data(L"line.c", OneLineOfCode(static_cast<size_t>(10 * kMiB * scale)));
    if (file.empty()) return;
    struct Step {
        const char* name;
        std::function<void(Lister&, int)> run;  // the int counts the repeats: steps alternate
    };
    const Step steps[] = {
        {"repaint", [](Lister& l, int) { l.Repaint(); }},
        {"wheel notch", [](Lister& l, int i) { l.Wheel(i % 2 ? -kNotch : kNotch, false); }},
        {"horizontal notch", [](Lister& l, int i) { l.Wheel(i % 2 ? kNotch : -kNotch, true); }},
        {"Left, Right", [](Lister& l, int i) { l.Key(i % 2 ? VK_RIGHT : VK_LEFT); }},
        {"Ctrl+Left, Ctrl+Right", [](Lister& l, int i) { l.Key(i % 2 ? VK_RIGHT : VK_LEFT, true); }},
        {"Shift+Left", [](Lister& l, int) { l.Key(VK_LEFT, false, true); }},
        {"Up, Down", [](Lister& l, int i) { l.Key(i % 2 ? VK_DOWN : VK_UP); }},
        {"PageUp, PageDown", [](Lister& l, int i) { l.Key(i % 2 ? VK_NEXT : VK_PRIOR); }},
        {"Ctrl+End", [](Lister& l, int) { l.Key(VK_END, true); }},
    };
    for (const bool wrap : {false, true}) {
        const std::string name = kLineNames[wrap];
        if (!selected(name.c_str())) continue;
        install.Set(L"Wrap", wrap ? L"1" : L"0");
        std::vector<double> open, end;
        std::vector<std::vector<double>> later(std::size(steps));
        for (int round = 0; round < kRounds; ++round) {
            Lister l(plugin, {file});
            bool opened = false;
            open.push_back(Ms([&] { opened = l.Open(); }));
            if (!opened) {
                std::printf("%-28s the plugin declined the file or made no window\n", name.c_str());
                return;
            }
            end.push_back(Ms([&] { l.Key(VK_END, true); }));
            if (round == 0) {
                for (size_t s = 0; s < std::size(steps); ++s) {
                    for (int i = 0; i < kRepeats; ++i) later[s].push_back(Ms([&] { steps[s].run(l, i); }));
                    l.Key(VK_END, true);
                }
            }
            l.Host().Close();
            l.Host().Pump();
        }
        ReportRuns(name, "ListLoadW to first frame", open, "for scale");
        ReportRuns(name, "Ctrl+End, first paint", end, "<= 250 ms");
        for (size_t s = 0; s < std::size(steps); ++s) ReportRuns(name, steps[s].name, later[s], "<= 16 ms");
    }
    install.Set(L"Wrap", L"0");
    install.Remove({file});
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// The working set, and its peak so far, in bytes.
std::pair<double, double> WorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return {double(counters.WorkingSetSize), double(counters.PeakWorkingSetSize)};
}

// ListLoadW of the file in a host window, to the end of its first paint; the window is closed after.
double OpenToFirstPaint(host::PluginLibrary& plugin, const std::wstring& file)
{
    Lister l(plugin, {file});
    bool opened = false;
    const double ms = Ms([&] { opened = l.Open(); });
    l.Host().Close();
    l.Host().Pump();
    return opened ? ms : -1;
}

std::wstring RealCodeFile(const Installation& install, double scale)
{
    const std::string bytes = CompilerHeaderBytes(static_cast<size_t>(100 * kMiB * scale));
    return bytes.empty() ? std::wstring() : install.Data(L"real.cpp", bytes);
}

// The file's ASCII text as UTF-16 LE with a mark, beside it; empty when it cannot be written.
std::wstring Utf16Copy(const Installation& install, const std::wstring& file)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(file, bytes, kMaxShownFileBytes)) return {};
    std::string wide = "\xFF\xFE";
    wide.reserve(2 * bytes.size() + 2);
    for (const std::uint8_t b : bytes) {
        wide += static_cast<char>(b < 0x80 ? b : '?');
        wide += '\0';
    }
    return install.Data(L"real16.cpp", wide);
}

// In a process of its own (--open-peak): what opening the file adds to the peak working set,
// after a small file was opened and closed, so that the definitions are loaded already.
int OpenPeakHere(const std::wstring& pluginFile, const std::wstring& file)
{
    host::PluginLibrary plugin;
    if (!plugin.Load(pluginFile)) return 1;
    WIN32_FILE_ATTRIBUTE_DATA info{};
    GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &info);
    const double size = static_cast<double>(info.nFileSizeLow) + 4294967296.0 * info.nFileSizeHigh;
    const std::wstring small = file + L".small.cpp";
    {
        HANDLE h = CreateFileW(small.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, "int x;\n", 7, &written, nullptr);
        CloseHandle(h);
    }
    OpenToFirstPaint(plugin, small);
    DeleteFileW(small.c_str());
    const double before = WorkingSet().first;
    Lister l(plugin, {file});
    const bool opened = l.Open();
    const double peak = WorkingSet().second;
    l.Host().Close();
    std::printf("%.6f %.0f %.0f %d\n", (peak - before) / size, before, peak, opened ? 1 : 0);
    return 0;
}

// Runs the benchmark again with the arguments and reads the numbers it prints.
std::vector<double> ChildNumbers(const std::wstring& arguments)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    std::vector<double> numbers;
    if (!CreatePipe(&read, &write, &sa, 0)) return numbers;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(write);
    std::string out;
    if (started) {
        char buffer[256];
        DWORD got = 0;
        while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(read);
    const char* at = out.c_str();
    char* end = nullptr;
    for (double v = std::strtod(at, &end); end != at; v = std::strtod(at, &end)) {
        numbers.push_back(v);
        at = end;
    }
    return numbers;
}

// The peak that an open adds, as a multiple of the file's size, measured in a fresh process.
double OpenPeak(const std::wstring& pluginFile, const std::wstring& file, double& before, double& peak)
{
    const std::vector<double> n = ChildNumbers(L"--open-peak \"" + pluginFile + L"\" \"" + file + L"\"");
    if (n.size() < 4 || n[3] == 0) return -1;  // ratio, before, peak, opened
    before = n[1];
    peak = n[2];
    return n[0];
}

// The open of real C++ next to its essential phases measured alone in the same process: reading
// the bytes, converting them, both as the open does them, the state pass of SetText (today's and
// the former way), and the former build of the plugin when one is given. The former decoding's
// figures come from the former build's own run of this workload.
void RealOpenWorkload(host::PluginLibrary& plugin, const Installation& install, host::PluginLibrary* before,
                      const Installation* beforeInstall, double scale)
{
    const char* name = kRealOpenName;
    const std::wstring file = RealCodeFile(install, scale);
    const std::wstring beforeFile = beforeInstall ? RealCodeFile(*beforeInstall, scale) : std::wstring();
    const LangPtr lang = file.empty() ? nullptr : ShippedCppLang();
    if (!lang) {
        std::printf("%-28s skipped: no C++ headers under /usr/include/c++ or no shipped C++ definition\n", name);
        return;
    }
    std::vector<double> read, convert, decode, state, oldState, open, openBefore;
    size_t bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            std::wstring text, encoding;
            ReadAndDecodeFile(file, kMaxShownFileBytes, text, encoding, 0, true, 0, kDecodeDropLeadingMark);
            LegacyDocument doc;
            oldState.push_back(Ms([&] { LegacySetText(doc, std::move(text), *lang, 4); }));
        }
        {
            std::vector<std::uint8_t> raw;
            ReadFileBytes(file, raw, kMaxShownFileBytes);
            bytes = raw.size();
            std::vector<std::uint8_t> block(kDecodeBlockBytes);
            read.push_back(Ms([&] {
                const FileHandle f(OpenForReading(file));
                FileByteSource source(f.Get(), kMaxShownFileBytes);
                size_t got = 0;
                while (source.Read(block.data(), block.size(), got) && got) {}
            }));
            std::wstring text, encoding;
            convert.push_back(Ms([&] {
                MemoryByteSource source(raw.data(), raw.size());
                DecodeBlocks(source, raw.size(), text, encoding, 0, true, 0, kDecodeDropLeadingMark);
            }));
            raw = {};
            text = {};
            decode.push_back(
                Ms([&] { ReadAndDecodeFile(file, kMaxShownFileBytes, text, encoding, 0, true, 0, kDecodeDropLeadingMark); }));
            Document doc;
            state.push_back(Ms([&] { doc.SetText(std::move(text), *lang, 4); }));
        }
        // Either build goes first in turn: the second finds the system's caches warm.
        if (before && round % 2) openBefore.push_back(OpenToFirstPaint(*before, beforeFile));
        open.push_back(OpenToFirstPaint(plugin, file));
        if (before && round % 2 == 0) openBefore.push_back(OpenToFirstPaint(*before, beforeFile));
    }
    const double phases = Min(decode) + Min(state);
    std::printf("%-28s %.1f MB of headers; minimum of %d rounds\n", name, bytes / 1e6, kRounds);
    const auto row = [&](const char* phase, double now) {
        std::printf("%-28s %-26s %9.1f ms   %7.0f MB/s\n", "", phase, now, bytes / 1e3 / std::max(now, 1e-9));
    };
    row("read the bytes", Min(read));
    row("convert them", Min(convert));
    row("read and decode (the open)", Min(decode));
    std::printf("%-28s %-26s %9.1f ms   before %9.1f ms  = %.2f x   target < 1\n", "", "state pass of SetText",
                Min(state), Min(oldState), Min(state) / std::max(Min(oldState), 1e-9));
    row("decode and state pass", phases);
    std::printf("%-28s %-26s %9.1f ms   = %.2f x the phases            target <= 1.10\n", "", "ListLoadW to first paint",
                Min(open), Min(open) / std::max(phases, 1e-9));
    if (before)
        std::printf("%-28s %-26s %9.1f ms   = %.2f x today's phases; today / former = %.2f   target <= 0.6\n", "",
                    "  the former plugin", Min(openBefore), Min(openBefore) / std::max(phases, 1e-9),
                    Min(open) / std::max(Min(openBefore), 1e-9));
    double was = 0, peak = 0;
    const double ratio = OpenPeak(install.plugin, file, was, peak);
    std::printf("%-28s %-26s %9.2f x file   (%.1f MB before, %.1f MB peak)   target <= 2.30\n", "",
                "peak working set added", ratio, was / 1e6, peak / 1e6);
    if (beforeInstall) {
        const double formerRatio = OpenPeak(beforeInstall->plugin, beforeFile, was, peak);
        std::printf("%-28s %-26s %9.2f x file   (%.1f MB before, %.1f MB peak)\n", "", "  the former plugin",
                    formerRatio, was / 1e6, peak / 1e6);
    }
    // The same text in UTF-16: the file is already two bytes a unit.
    const std::wstring wide = Utf16Copy(install, file);
    if (!wide.empty()) {
        const double wideRatio = OpenPeak(install.plugin, wide, was, peak);
        std::printf("%-28s %-26s %9.2f x file   (%.1f MB before, %.1f MB peak)   target <= 1.20\n", "",
                    "  the same in UTF-16 LE", wideRatio, was / 1e6, peak / 1e6);
        install.Remove({wide});
    }
    std::fflush(stdout);
    install.Remove({file});
    if (beforeInstall) beforeInstall->Remove({beforeFile});
}

// The plugin window of a host window sized as the host sizes it, everything painted.
void PaintAll(HWND window)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
}

// ListLoadW into a host window that is already there, to the end of the first paint; the plugin
// window is closed after.
double LoadIntoHost(host::PluginLibrary& plugin, HWND hostWindow, std::wstring file)
{
    RECT client{};
    GetClientRect(hostWindow, &client);
    HWND window = nullptr;
    const double ms = Ms([&] {
        window = plugin.ListLoadW(hostWindow, file.data(), 0);
        if (!window) return;
        MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
        PaintAll(window);
    });
    if (!window) return -1;
    plugin.ListCloseWindow(window);
    return ms;
}

// The same windows made in this process without a file: a viewer's creation and first paint.
double BareWindow(HWND hostWindow)
{
    RECT client{};
    GetClientRect(hostWindow, &client);
    Viewer* viewer = nullptr;
    const double ms = Ms([&] {
        viewer = new Viewer;
        if (!viewer->Create(hostWindow, 0)) {
            viewer = nullptr;
            return;
        }
        MoveWindow(viewer->MainWindow(), 0, 0, client.right, client.bottom, TRUE);
        PaintAll(viewer->MainWindow());
    });
    if (!viewer) return -1;
    DestroyWindow(viewer->MainWindow());  // frees the viewer
    return ms;
}

// A C++ header of about 30 KB from the machine's compiler.
std::string ThirtyKbHeader()
{
    const std::string headers = CompilerHeaderBytes(64 * 1024);
    return headers.substr(0, headers.rfind('\n', 30 * 1024) + 1);
}

// The open of an empty file and of a 30 KB header next to the bare window, each the minimum of
// interleaved rounds after a first open that loads the definitions; the former plugin too.
void SmallOpenWorkload(host::PluginLibrary& plugin, const Installation& install, host::PluginLibrary* former,
                       const Installation* formerInstall)
{
    const char* name = kSmallOpenName;
    // The bare windows read the installation's settings, as the plugin does.
    SetPluginModuleFile(install.plugin);
    const std::string header = ThirtyKbHeader();
    const std::wstring files[2] = {install.Data(L"empty.cpp", ""), install.Data(L"header.hpp", header)};
    const std::wstring formerFiles[2] = {formerInstall ? formerInstall->Data(L"empty.cpp", "") : L"",
                                         formerInstall ? formerInstall->Data(L"header.hpp", header) : L""};
    host::HostOptions options;
    options.Width = kWidth;
    options.Height = kHeight;
    host::StandInHost host(plugin, options);
    if (!host.Open()) return;
    host.Pump();
    std::vector<double> bare, open[2], formerOpen[2];
    LoadIntoHost(plugin, host.Window(), files[1]);
    if (former) LoadIntoHost(*former, host.Window(), formerFiles[1]);
    BareWindow(host.Window());
    for (int round = 0; round < 3 * kRounds; ++round) {
        bare.push_back(BareWindow(host.Window()));
        host.Pump();
        for (int f = 0; f < 2; ++f) {
            // Either build goes first in turn: the second finds the system's font caches warm.
            const auto mine = [&] { open[f].push_back(LoadIntoHost(plugin, host.Window(), files[f])); };
            const auto theirs = [&] {
                if (former) formerOpen[f].push_back(LoadIntoHost(*former, host.Window(), formerFiles[f]));
            };
            if (round % 2) {
                theirs();
                host.Pump();
                mine();
            } else {
                mine();
                host.Pump();
                theirs();
            }
            host.Pump();
        }
    }
    std::printf("%-28s %-26s %9.2f ms (minimum of %d rounds)\n", name, "bare window, no file", Min(bare), 3 * kRounds);
    const char* labels[2] = {"empty file", "30 KB header"};
    for (int f = 0; f < 2; ++f) {
        std::printf("%-28s %-26s %9.2f ms = %.2f x bare", "", labels[f], Min(open[f]), Min(open[f]) / Min(bare));
        if (former)
            std::printf("   before %9.2f ms = %.2f x bare", Min(formerOpen[f]), Min(formerOpen[f]) / Min(bare));
        std::printf("   target <= 1.30\n");
    }
    std::fflush(stdout);
    host.Close();
    install.Remove({files[0], files[1]});
    if (formerInstall) formerInstall->Remove({formerFiles[0], formerFiles[1]});
}

// A top-level window of the host's class made in this process, for the children that do not
// open the host through the stand-in host (which asks for the detect string first).
class BareHostWindow {
public:
    BareHostWindow()
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TLister";
        RegisterClassExW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"Lister", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0,
                                  0, kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
        Pump();
    }
    ~BareHostWindow()
    {
        if (window_) DestroyWindow(window_);
        Pump();
    }
    BareHostWindow(const BareHostWindow&) = delete;
    BareHostWindow& operator=(const BareHostWindow&) = delete;
    HWND Window() const { return window_; }

private:
    HWND window_ = nullptr;
};

// In a process of its own (--first-paint): the first open of the process (ListLoadW, then the
// first paint of the plugin window), a second paint of that window, and a later open and paint
// of the same file after the first window closed. With detectFirst the host asks for the detect
// string before (which loads the definitions), as the stand-in host does; without it the first
// call after the default parameters is ListLoadW, as a host that keeps the detect string does.
int FirstPaintHere(const std::wstring& pluginFile, const std::wstring& file, bool detectFirst)
{
    host::PluginLibrary plugin;
    if (!plugin.Load(pluginFile)) return 1;
    host::HostOptions options;
    options.Width = kWidth;
    options.Height = kHeight;
    host::StandInHost standIn(plugin, options);
    std::unique_ptr<BareHostWindow> bare;
    HWND hostWindow = nullptr;
    if (detectFirst) {
        if (!standIn.Open()) return 1;
        hostWindow = standIn.Window();
    } else {
        ListDefaultParams params{};
        params.Size = sizeof params;
        params.InterfaceVersionLow = 10;
        params.InterfaceVersionHigh = 2;
        plugin.ListSetDefaultParams(&params);
        bare = std::make_unique<BareHostWindow>();
        hostWindow = bare->Window();
    }
    RECT client{};
    GetClientRect(hostWindow, &client);
    double load[2] = {}, paint[2] = {}, repaint = 0;
    for (int open = 0; open < 2; ++open) {
        std::wstring path = file;
        HWND window = nullptr;
        load[open] = Ms([&] {
            window = plugin.ListLoadW(hostWindow, path.data(), 0);
            if (window) MoveWindow(window, 0, 0, client.right, client.bottom, FALSE);
        });
        if (!window) return 1;
        paint[open] = Ms([&] { PaintAll(window); });
        if (open == 0) repaint = Ms([&] { PaintAll(window); });
        plugin.ListCloseWindow(window);
        Pump();
    }
    if (detectFirst) standIn.Close();
    std::printf("%.4f %.4f %.4f %.4f %.4f\n", paint[0], repaint, load[0], load[1], paint[1]);
    return 0;
}

// The phases of an open as the exports run them, each timed alone.
enum FirstPart {
    PartDefinitions,   // LoadDefinitions
    PartFile,          // LoadFile: read, decode, choose the language
    PartClasses,       // RegisterWindowClasses
    PartSettings,      // the settings file and the viewer's settings
    PartKeys,          // the key bindings
    PartResources,     // UiResources: fonts and metrics, the glyph-width cache bound
    PartWindows,       // the rest of Viewer::Create: the main window, its bars, the text window
    PartSetFile,       // Viewer::SetFile: the Document and the layout
    PartPaint,         // the first paint of the viewer's windows
    kFirstParts
};
constexpr const char* kFirstPartNames[kFirstParts] = {
    "definitions", "read, decode, language", "window classes", "settings", "key bindings",
    "fonts and metrics", "windows", "SetFile", "paint"};

// In a process of its own (--first-parts): an open done the plugin's way through this program's
// copy of the code, twice, each phase timed alone; the settings, key bindings and drawing
// resources are made once ahead of Viewer::Create, which then makes them again. Prints the
// first open's phases, then the later one's.
int FirstPartsHere(const std::wstring& pluginFile, const std::wstring& file)
{
    SetPluginModuleFile(pluginFile);
    const BareHostWindow host;
    RECT client{};
    GetClientRect(host.Window(), &client);
    double parts[2][kFirstParts] = {};
    for (auto& ms : parts) {
        const SettingsReadScope once;
        ms[PartDefinitions] = Ms([] { LoadDefinitions(); });
        LoadedFile loaded;
        ms[PartFile] = Ms([&] { LoadFile(file, loaded); });
        ms[PartClasses] = Ms([] { RegisterWindowClasses(); });
        ViewerSettings settings;
        ms[PartSettings] = Ms([&] {
            EnsureIniFile(L"");
            settings = ReadViewerSettings();
        });
        ms[PartKeys] = Ms([&] { LoadKeyBindings(settings.SearchKeyChar, settings.SearchKeyShift); });
        ms[PartResources] = Ms([&] {
            UiResources ui;
            ui.FontName = settings.FontName;
            ui.EffectiveFontSize = settings.FontSize;  // unzoomed: the measure is the fonts' making
            ui.Create(host.Window(), false);
        });
        Viewer* viewer = new Viewer;  // its window owns it; a failed creation frees it
        bool created = false;
        ms[PartWindows] = Ms([&] {
            created = viewer->Create(host.Window(), 0);
            if (created) MoveWindow(viewer->MainWindow(), 0, 0, client.right, client.bottom, FALSE);
        });
        if (!created) return 1;
        ms[PartSetFile] = Ms([&] { viewer->SetFile(std::move(loaded), file); });
        ms[PartPaint] = Ms([&] { PaintAll(viewer->MainWindow()); });
        DestroyWindow(viewer->MainWindow());  // frees the viewer
        Pump();
    }
    for (const auto& ms : parts)
        for (const double part : ms) std::printf("%.4f ", part);
    std::printf("\n");
    return 0;
}

void FirstPaintWorkload(const Installation& install, const Installation* formerInstall)
{
    const char* name = kFirstPaintName;
    const std::string header = ThirtyKbHeader();
    const std::wstring file = install.Data(L"first.hpp", header);
    const std::wstring formerFile = formerInstall ? formerInstall->Data(L"first.hpp", header) : L"";
    // Per build: the first paint against a second paint of the same window, and the first open
    // with its paint against a later open and paint of the same file, with their parts.
    struct Figures {
        std::vector<double> firsts, seconds, ratios, opens, laterOpens, openRatios, loads, laterLoads, paints,
            laterPaints;
        void Add(const std::vector<double>& n)
        {
            if (n.size() != 5) return;
            firsts.push_back(n[0]);
            seconds.push_back(n[1]);
            ratios.push_back(n[0] / std::max(n[1], 1e-9));
            loads.push_back(n[2]);
            laterLoads.push_back(n[3]);
            paints.push_back(n[0]);
            laterPaints.push_back(n[4]);
            opens.push_back(n[2] + n[0]);
            laterOpens.push_back(n[3] + n[4]);
            openRatios.push_back((n[2] + n[0]) / std::max(n[3] + n[4], 1e-9));
        }
    } now, was;
    Figures cold, coldWas;  // no detect string asked for before the first open
    for (int round = 0; round < kFirstOpenProcesses; ++round) {
        now.Add(ChildNumbers(L"--first-paint \"" + install.plugin + L"\" \"" + file + L"\""));
        cold.Add(ChildNumbers(L"--first-file \"" + install.plugin + L"\" \"" + file + L"\""));
        if (formerInstall) {
            was.Add(ChildNumbers(L"--first-paint \"" + formerInstall->plugin + L"\" \"" + formerFile + L"\""));
            coldWas.Add(ChildNumbers(L"--first-file \"" + formerInstall->plugin + L"\" \"" + formerFile + L"\""));
        }
    }
    std::vector<double> parts[2][kFirstParts];
    for (int round = 0; round < kFirstOpenProcesses; ++round) {
        const auto n = ChildNumbers(L"--first-parts \"" + install.plugin + L"\" \"" + file + L"\"");
        if (n.size() != 2 * kFirstParts) continue;
        for (int open = 0; open < 2; ++open)
            for (int k = 0; k < kFirstParts; ++k) parts[open][k].push_back(n[size_t(open * kFirstParts + k)]);
    }
    if (now.ratios.empty()) return;
    const bool former = !was.ratios.empty();
    std::printf("%-28s %-26s %9.2f ms, second %.2f ms = %.2f x (minimum ratio of %d processes)", name,
                "30 KB header", Min(now.firsts), Min(now.seconds), Min(now.ratios), kFirstOpenProcesses);
    if (former) std::printf("   before %.2f ms = %.2f x", Min(was.firsts), Min(was.ratios));
    std::printf("   target <= 2.00\n");
    const auto openRow = [&](const char* label, const Figures& mine, const Figures& theirs) {
        if (mine.openRatios.empty()) return;
        std::printf("%-28s %-26s %9.2f ms, later open %.2f ms = %.2f x", "", label, Min(mine.opens),
                    Min(mine.laterOpens), Min(mine.openRatios));
        if (!theirs.openRatios.empty())
            std::printf("   before %.2f ms, later %.2f ms = %.2f x", Min(theirs.opens), Min(theirs.laterOpens),
                        Min(theirs.openRatios));
        std::printf("   target <= 1.50\n");
    };
    openRow("first open and paint", now, was);
    openRow("  no detect string before", cold, coldWas);
    const auto part = [](const char* label, const std::vector<double>& first, const std::vector<double>& later) {
        std::printf("%-28s %-26s %9.2f ms, later %.2f ms\n", "", label, Min(first), Min(later));
    };
    part("  ListLoadW", now.loads, now.laterLoads);
    part("  its paint", now.paints, now.laterPaints);
    if (!parts[0][0].empty()) {
        // Each phase's minimum over the processes, the first open's beside the later one's.
        std::printf("%-28s %-26s each alone, the first open beside a later one (minimum of %d processes)\n", "",
                    "  phases, no detect string", kFirstOpenProcesses);
        double first = 0, later = 0;
        for (int k = 0; k < kFirstParts; ++k) {
            part((std::string("    ") + kFirstPartNames[k]).c_str(), parts[0][k], parts[1][k]);
            first += Min(parts[0][k]);
            later += Min(parts[1][k]);
        }
        std::printf("%-28s %-26s %9.2f ms, later %.2f ms = %.2f x\n", "", "    sum", first, later,
                    first / std::max(later, 1e-9));
    }
    if (former) {
        part("  ListLoadW, before", was.loads, was.laterLoads);
        part("  its paint, before", was.paints, was.laterPaints);
    }
    std::fflush(stdout);
    install.Remove({file});
    if (formerInstall) formerInstall->Remove({formerFile});
}

// The longest time this thread goes without taking a message from its queue while a feeder
// thread posts one to it every millisecond: how long its windows could not answer.
class DispatchGaps {
public:
    DispatchGaps()
    {
        current_ = this;
        last_ = Now();
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, &Taken, nullptr, GetCurrentThreadId());
        feeder_ = CreateThread(nullptr, 0, &Feed, this, 0, nullptr);
    }
    ~DispatchGaps()
    {
        stop_ = true;
        if (feeder_) {
            WaitForSingleObject(feeder_, INFINITE);
            CloseHandle(feeder_);
        }
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = nullptr;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, kFeedMessage, kFeedMessage, PM_REMOVE)) {}
    }
    DispatchGaps(const DispatchGaps&) = delete;
    DispatchGaps& operator=(const DispatchGaps&) = delete;

    // Up to now, including the stretch since the last message.
    double LongestMs() const { return std::max(longest_, Now() - last_); }

private:
    static constexpr UINT kFeedMessage = WM_APP + 0x2F;
    static double Now()
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    static LRESULT CALLBACK Taken(int code, WPARAM removed, LPARAM lParam)
    {
        if (code == HC_ACTION && removed == PM_REMOVE && current_) {
            const double now = Now();
            current_->longest_ = std::max(current_->longest_, now - current_->last_);
            current_->last_ = now;
        }
        return CallNextHookEx(nullptr, code, removed, lParam);
    }
    static DWORD WINAPI Feed(void* parameter)
    {
        auto* self = static_cast<DispatchGaps*>(parameter);
        while (!self->stop_) {
            PostThreadMessageW(self->thread_, kFeedMessage, 0, 0);
            Sleep(1);
        }
        return 0;
    }

    inline static DispatchGaps* current_ = nullptr;
    DWORD thread_ = GetCurrentThreadId();
    std::atomic<bool> stop_{false};
    HHOOK hook_ = nullptr;
    HANDLE feeder_ = nullptr;
    double last_ = 0;
    double longest_ = 0;
};

struct LongWork {
    std::vector<double> Totals, Gaps;
};

// One search of a shown file, from the search field or the host's search: its total time and
// the longest stretch without a message taken.
void MeasureSearch(Lister& l, host::PluginLibrary& plugin, const wchar_t* pattern, bool field, LongWork& into)
{
    const HWND window = l.Host().PluginWindow();
    const HWND edit = FindWindowExW(window, nullptr, L"Edit", nullptr);
    if (field && !edit) return;
    if (field) SetWindowTextW(edit, pattern);
    std::wstring text = pattern;
    DispatchGaps gaps;
    into.Totals.push_back(Ms([&] {
        if (field) SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        else plugin.ListSearchTextW(window, text.data(), 1);
    }));
    into.Gaps.push_back(gaps.LongestMs());
    l.Frame();
}

// A regular-expression search from the search field and a plain one of the host, both of a text
// absent from 50 MiB of real C, with this build and the former one in turn.
void LongWorkWorkload(host::PluginLibrary& plugin, const Installation& install, host::PluginLibrary* before,
                      const Installation* beforeInstall, double scale)
{
    const char* name = kLongWorkName;
    const std::string bytes = CompilerHeaderBytes(static_cast<size_t>(50 * kMiB * scale));
    if (bytes.empty()) {
        std::printf("%-28s skipped: no C++ headers under /usr/include/c++\n", name);
        return;
    }
    struct Build {
        host::PluginLibrary* Plugin;
        const Installation* Install;
        std::wstring File;
        LongWork Regex, Plain;
    };
    std::vector<Build> builds{{&plugin, &install, {}, {}, {}}};
    if (before) builds.push_back({before, beforeInstall, {}, {}, {}});
    for (Build& b : builds) {
        b.Install->Set(L"Search", L"1");
        b.Install->Set(L"SearchRegex", L"1");
        b.File = b.Install->Data(L"long.c", bytes);
    }
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < builds.size(); ++i) {
            Build& b = builds[(i + static_cast<std::size_t>(round)) % builds.size()];
            Lister l(*b.Plugin, {b.File});
            if (!l.Open()) continue;
            MeasureSearch(l, *b.Plugin, L"zzz_absent", true, b.Regex);
            MeasureSearch(l, *b.Plugin, L"zzz_absent", false, b.Plain);
        }
    }
    std::printf("%-28s %.1f MB; the longest stretch without a message taken (median of 3), the search's time (min)\n",
                name, static_cast<double>(bytes.size()) / 1e6);
    const auto row = [&](const char* phase, const LongWork& now, const LongWork* was) {
        if (now.Totals.empty()) return;
        std::printf("%-28s %-26s gap %8.1f ms  total %8.1f ms", "", phase, Median(now.Gaps), Min(now.Totals));
        if (was && !was->Totals.empty())
            std::printf("   before: gap %8.1f ms  total %8.1f ms = %.2f x", Median(was->Gaps), Min(was->Totals),
                        Min(now.Totals) / std::max(Min(was->Totals), 1e-9));
        std::printf("   target gap < 16.7, total <= 1.10 x\n");
    };
    row("regex zzz_absent, field", builds[0].Regex, before ? &builds[1].Regex : nullptr);
    row("plain zzz_absent, host", builds[0].Plain, before ? &builds[1].Plain : nullptr);
    std::fflush(stdout);
    for (Build& b : builds) b.Install->Remove({b.File});
}

bool AnySelected(bool (*selected)(const char* name))
{
    return selected(kLargeName) || selected(kLineNames[0]) || selected(kLineNames[1]) || selected(kRealOpenName) ||
           selected(kSmallOpenName) || selected(kFirstPaintName) || selected(kLongWorkName);
}

}  // namespace

void HostWorkloads(bool (*selected)(const char* name))
{
    if (!AnySelected(selected)) return;
    std::fflush(stdout);
    std::wstring command = GetCommandLineW();
    command += L" --host";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("host workloads: the benchmark could not start again (error %lu)\n", GetLastError());
        return;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

int RunHostWorkloads(bool (*selected)(const char* name), double scale)
{
    if (!AnySelected(selected)) return 0;
    Installation install;
    if (!install.Make()) {
        std::printf("host workloads: the built plugin could not be installed\n");
        return 1;
    }
    host::PluginLibrary plugin;
    if (!plugin.Load(install.plugin)) {
        std::printf("host workloads: %ls\n", plugin.Error().c_str());
        return 1;
    }
    // A former build, when given, is installed beside this one and measured in the same run.
    Installation formerInstall(g_beforePlugin, L"-former");
    host::PluginLibrary former;
    const bool haveFormer = !g_beforePlugin.empty() && formerInstall.Make() && former.Load(formerInstall.plugin);
    if (!g_beforePlugin.empty() && !haveFormer) std::printf("host workloads: the former plugin could not be loaded\n");
    if (selected(kRealOpenName))
        RealOpenWorkload(plugin, install, haveFormer ? &former : nullptr, haveFormer ? &formerInstall : nullptr, scale);
    if (selected(kSmallOpenName))
        SmallOpenWorkload(plugin, install, haveFormer ? &former : nullptr, haveFormer ? &formerInstall : nullptr);
    if (selected(kFirstPaintName)) FirstPaintWorkload(install, haveFormer ? &formerInstall : nullptr);
    if (selected(kLargeName)) LargeFileWorkload(plugin, install, scale);
    LongLineWorkload(plugin, install, scale, selected);
    if (selected(kLongWorkName))
        LongWorkWorkload(plugin, install, haveFormer ? &former : nullptr, haveFormer ? &formerInstall : nullptr, scale);
    return 0;
}

void SetFormerPlugin(const std::wstring& path) { g_beforePlugin = path; }

int RunOpenPeak(const std::wstring& pluginFile, const std::wstring& file) { return OpenPeakHere(pluginFile, file); }

int RunFirstPaint(const std::wstring& pluginFile, const std::wstring& file, bool detectFirst)
{
    return FirstPaintHere(pluginFile, file, detectFirst);
}

int RunFirstParts(const std::wstring& pluginFile, const std::wstring& file) { return FirstPartsHere(pluginFile, file); }

}  // namespace orlix::bench
