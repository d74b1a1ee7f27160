// Engine throughput on large generated inputs. Each workload runs at half and at full size,
// each phase three times; the median is reported, with MB/s of source text and the time ratio
// full/half (2.0 is linear).
#include "BenchLangs.h"
#include "BenchTiming.h"
#include "HostBench.h"
#include "LargeFileOperations.h"
#include "ViewerBench.h"
#include "VimCountBench.h"
#include "Generators.h"
#include "RealCode.h"
#include "MenuBench.h"
#include "PrintBench.h"
#include "StatePassBench.h"
#include "ViewBench.h"
#include "defs/TextDecoding.h"
#include "engine/Beautify.h"
#include "engine/Document.h"
#include "engine/LinkMarking.h"
#include "engine/Tokenizer.h"
#include "view/TextSearch.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace orlix;
using namespace orlix::bench;

namespace {

// Workload sizes are given in binary mebibytes, while Mb reports decimal megabytes. For example,
// 100 * kMiB prints as 104.9 MB.
constexpr size_t kMiB = 1024 * 1024;
// An odd count, so that Seconds can take the middle element as the median without averaging two
// runs.
constexpr int kRuns = 3;
double g_scale = 1.0;
// Filled from --only. An empty prefix matches every name, so all workloads run by default.
std::string g_only;  // run only the workloads whose name starts with this

// rfind with a start of 0 can only find a match at position 0, so this is a prefix test. For
// example, "7" selects "7 plain search, no match" but not "1 C source, LF".
bool Selected(const char* name) { return std::string(name).rfind(g_only, 0) == 0; }

// Truncates toward zero. With --scale 0.1, 50 MiB becomes 5242880 bytes.
size_t Scaled(size_t bytes) { return static_cast<size_t>(bytes * g_scale); }

// Runs setup outside the timed span before each timed call of work. This lets setup reset state
// that work consumes, such as a string that work moves away. It returns the median of the kRuns
// durations.
double Seconds(const std::function<void()>& setup, const std::function<void()>& work)
{
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        setup();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(runs.begin(), runs.end());
    // After sorting three runs, index 1 is the median, so one slow outlier run does not move the
    // result.
    return runs[kRuns / 2];
}

// Index 0 holds the half size and index 1 the full size in both arrays, matching the sizeIndex
// that Phase passes to measure.
struct Row {
    std::string workload, phase;
    double sourceMb[2];
    double seconds[2];
};
std::vector<Row> g_rows;

// Runs one phase at both sizes; measure(sizeIndex) returns (source MB, seconds).
void Phase(const std::string& workload, const std::string& phase,
           const std::function<std::pair<double, double>(int)>& measure)
{
    Row row{workload, phase, {0, 0}, {0, 0}};
    for (int s = 0; s < 2; ++s) {
        const auto [mb, seconds] = measure(s);
        row.sourceMb[s] = mb;
        row.seconds[s] = seconds;
    }
    // Only the full-size figures are printed; the half size serves only for the ratio. For
    // example, 0.40 s at half and 0.82 s at full prints x2.05. The 1e-9 floor keeps a zero half
    // time from dividing by zero.
    std::printf("%-28s %-26s %8.1f MB %9.1f ms %9.1f MB/s  x%.2f\n", workload.c_str(), phase.c_str(),
                row.sourceMb[1], row.seconds[1] * 1000, row.sourceMb[1] / row.seconds[1],
                row.seconds[1] / std::max(row.seconds[0], 1e-9));
    // Flushed after each row, so that a later workload that runs long or crashes still leaves
    // earlier rows on screen.
    std::fflush(stdout);
    g_rows.push_back(row);
}

double Mb(size_t bytes) { return bytes / 1e6; }

void StyledPass(const Document& doc, const Lang& lang)
{
    std::vector<std::uint8_t> styles;
    // Each line starts from its stored state in doc.LineStates rather than from the previous
    // line's result. Lines are therefore tokenized independently, and the styles are thrown away.
    // The buffer is resized and zeroed for every line before tokenizing.
    for (std::int32_t line = 0; line < doc.LineCount(); ++line) {
        styles.assign(static_cast<size_t>(doc.LineLength(line)), 0);
        LineState state = doc.LineStates[line];
        TokenizeLineWithRules(lang, doc.LineText(line), doc.LineLength(line), state, styles.data());
    }
}

std::wstring TempFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    // GetTempPathW returns the folder with a trailing backslash, so the name is simply appended.
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates a file left from an earlier run, and a share mode of 0 keeps others
    // from opening it while it is written.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // One WriteFile call with a DWORD length. Success requires that every byte was reported as
    // written.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

// As the plugin loads a shown file.
void LoadFileText(const std::wstring& path, std::wstring& text)
{
    std::wstring encoding;
    // The detected encoding is discarded. Only the decoded text is kept for the caller.
    ReadAndDecodeFile(path, kMaxShownFileBytes, text, encoding, 0, false, 0, kDecodeDropLeadingMark);
}

void SourceWorkload(const char* name, const char* lineEnd)
{
    if (!Selected(name)) return;
    const LangPtr lang = BraceLang();
    std::wstring paths[2];
    size_t sizes[2];
    for (int s = 0; s < 2; ++s) {
        // Half is 50 MiB and full is 100 MiB, both multiplied by --scale. Each size gets its own
        // file, so no run reads a file that another size wrote.
        sizes[s] = Scaled(s == 0 ? 50 * kMiB : 100 * kMiB);
        paths[s] = TempFile(s == 0 ? L"orlix-bench-half.c" : L"orlix-bench-full.c");
        WriteBytes(paths[s], BraceSource(sizes[s], lineEnd));
    }
    std::wstring text;
    std::vector<std::uint8_t> bytes;
    Phase(name, "  ReadFileBytes", [&](int s) {
        // Setup releases the vector's storage, so each timed read allocates from scratch instead
        // of reusing the previous run's buffer.
        return std::make_pair(Mb(sizes[s]), Seconds([&] { bytes = {}; },
                                                    [&] { ReadFileBytes(paths[s], bytes, kMaxShownFileBytes); }));
    });
    Phase(name, "  DecodeText", [&](int s) {
        // The file is read once, outside the timing, so this phase times the decoding alone.
        ReadFileBytes(paths[s], bytes, kMaxShownFileBytes);
        std::wstring encoding;
        return std::make_pair(Mb(sizes[s]), Seconds([&] { text = {}; }, [&] {
            DecodeText(bytes, text, encoding, 0, false, 0, kDecodeDropLeadingMark);
        }));
    });
    // Frees the raw bytes of the full file before the remaining phases, so they do not add to this
    // process's memory.
    bytes = {};
    Phase(name, "ReadAndDecodeFile", [&](int s) {
        return std::make_pair(Mb(sizes[s]), Seconds([&] { text.clear(); text.shrink_to_fit(); },
                                                    [&] { LoadFileText(paths[s], text); }));
    });
    Document doc;
    Phase(name, "Document::SetText", [&](int s) {
        std::wstring copy;
        // SetText takes the string by move, which leaves copy used up. Setup therefore loads a
        // fresh copy before every timed run.
        return std::make_pair(Mb(sizes[s]), Seconds([&] { LoadFileText(paths[s], copy); },
                                                    [&] { doc.SetText(std::move(copy), *lang, 4); }));
    });
    Phase(name, "styled pass (all lines)", [&](int s) {
        // The document is filled once per size, outside the timing; the three timed runs then only
        // tokenize.
        LoadFileText(paths[s], text);
        doc.SetText(std::move(text), *lang, 4);
        return std::make_pair(Mb(sizes[s]), Seconds([] {}, [&] { StyledPass(doc, *lang); }));
    });
    Phase(name, "read + decode + SetText", [&](int s) {
        // Resetting the document in setup releases the previous run's memory before the clock
        // starts, so the timed work does not also pay for freeing it.
        return std::make_pair(Mb(sizes[s]), Seconds([&] { doc = Document(); }, [&] {
            std::wstring t;
            LoadFileText(paths[s], t);
            doc.SetText(std::move(t), *lang, 4);
        }));
    });
    // Releases the document before the child process starts, so both do not hold the full file at
    // once.
    doc = Document();
    // Peak memory of opening the full file, measured in a fresh process of its own.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The child reruns this executable with --peak on the full-size file, which dispatches to
    // PeakOfOpening.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --peak \"" + paths[1] + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, hence the mutable command.data(). Handles
    // are inherited, so the child prints its row to the same console. Waiting keeps the temporary
    // files in place until the child has read them.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    for (const auto& p : paths) DeleteFileW(p.c_str());
}

int PeakOfOpening(const wchar_t* path)
{
    WIN32_FILE_ATTRIBUTE_DATA info{};
    GetFileAttributesExW(path, GetFileExInfoStandard, &info);
    // Joins the two 32-bit halves of the size. For example, high 1 and low 0 give 4294967296
    // bytes.
    const double fileBytes = static_cast<double>(info.nFileSizeLow) + 4294967296.0 * info.nFileSizeHigh;
    const LangPtr lang = BraceLang();
    PROCESS_MEMORY_COUNTERS before{};
    // Taken before reading, so the ratio printed below counts only the memory that opening added
    // on top of this process's own start-up working set.
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    std::wstring text;
    LoadFileText(path, text);
    Document doc;
    doc.SetText(std::move(text), *lang, 4);
    PROCESS_MEMORY_COUNTERS after{};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    std::printf("%-28s %-26s %8.1f MB  peak %.1f MB = %.2f x file size (%zu lines)\n", "  peak memory",
                "read + decode + SetText", fileBytes / 1e6, after.PeakWorkingSetSize / 1e6,
                (after.PeakWorkingSetSize - before.WorkingSetSize) / fileBytes, static_cast<size_t>(doc.LineCount()));
    // Becomes the exit code of the --peak process through wmain.
    return 0;
}

void WideWorkload(const char* name, const LangPtr& lang, size_t half, size_t full,
                  const std::function<std::wstring(size_t)>& generate, bool beautify)
{
    if (!Selected(name)) return;
    // Both inputs are generated up front, outside any timing. Generators that reseed on every call
    // make the half input a prefix of the full one.
    std::wstring inputs[2] = {generate(Scaled(half)), generate(Scaled(full))};
    Document doc;
    Phase(name, "Document::SetText", [&](int s) {
        std::wstring copy;
        return std::make_pair(Mb(inputs[s].size()),
                              Seconds([&] { copy = inputs[s]; }, [&] { doc.SetText(std::move(copy), *lang, 4); }));
    });
    Phase(name, "styled pass (all lines)", [&](int s) {
        doc.SetText(std::wstring(inputs[s]), *lang, 4);
        return std::make_pair(Mb(inputs[s].size()), Seconds([] {}, [&] { StyledPass(doc, *lang); }));
    });
    // Releases the document's memory before the formatting phases.
    doc = Document();
    if (!beautify) return;
    std::wstring out;
    // Warm: the output keeps the memory of the run before. Cold: every run starts with fresh
    // memory, as the formatted view of a newly shown file does.
    Phase(name, "BeautifyText, warm", [&](int s) {
        // out.clear() keeps the capacity, so after the first run each later run writes into memory
        // that is already reserved.
        return std::make_pair(Mb(inputs[s].size()),
                              Seconds([&] { out.clear(); }, [&] { BeautifyText(*lang, inputs[s], out, 2); }));
    });
    Phase(name, "BeautifyText, cold", [&](int s) {
        // Swapping with an empty string frees the buffer, so every run allocates again.
        return std::make_pair(Mb(inputs[s].size()), Seconds([&] { std::wstring().swap(out); },
                                                            [&] { BeautifyText(*lang, inputs[s], out, 2); }));
    });
    // At this point out holds the full-size result of the last cold run. The first ratio compares
    // formatted to input length; the second compares capacity to length, showing how much the
    // output over-reserved. Both divisors are held at 1 or more for empty text.
    std::printf("%-28s formatted: %.2f x the input, %.2f x its reserve\n", "",
                static_cast<double>(out.size()) / std::max<size_t>(inputs[1].size(), 1),
                static_cast<double>(out.capacity()) / std::max<size_t>(out.size(), 1));
    Phase(name, "SetText of the formatted text", [&](int s) {
        // Formatting happens outside the timing. The MB figure is the size of the formatted text,
        // not of the input.
        BeautifyText(*lang, inputs[s], out, 2);
        std::wstring copy;
        return std::make_pair(Mb(out.size()),
                              Seconds([&] { copy = out; }, [&] { doc.SetText(std::move(copy), *lang, 4); }));
    });
}

// The HTML pages of the machine's documentation, concatenated, up to limit characters.
void AppendDocPages(const std::wstring& folder, std::wstring& text, size_t limit)
{
    WIN32_FIND_DATAW found;
    // One level is listed at a time. Folders are collected and visited only after this folder's
    // pages.
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> folders, pages;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            folders.push_back(folder + L"\\" + name);
        } else {
            const size_t dot = name.rfind(L'.');
            const std::wstring ext = dot == std::wstring::npos ? L"" : name.substr(dot);
            // The extension test is case-sensitive, so a name ending in .HTML is not collected.
            if (ext == L".html" || ext == L".htm") pages.push_back(folder + L"\\" + name);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // Sorting by name fixes the order that the file system returns, so the concatenated text is
    // the same on every run.
    std::sort(folders.begin(), folders.end());
    std::sort(pages.begin(), pages.end());
    std::wstring page;
    for (const auto& path : pages) {
        // The limit is checked before each page, so the text can exceed it by up to one page, plus
        // its newline.
        if (text.size() >= limit) return;
        LoadFileText(path, page);
        text += page;
        text += L'\n';
    }
    for (const auto& sub : folders) AppendDocPages(sub, text, limit);
}

void DocPagesWorkload(const char* name)
{
    if (!Selected(name)) return;
    std::wstring pages;
    AppendDocPages(L"Z:\\usr\\share\\doc", pages, Scaled(16 * kMiB));
    // Less than one scaled MiB of pages is treated as nothing to measure.
    if (pages.size() < Scaled(kMiB)) {
        std::printf("%-28s skipped: no HTML pages under /usr/share/doc\n", name);
        return;
    }
    std::printf("%-28s %.1f MB of pages\n", name, Mb(pages.size()));
    const size_t full = pages.size();
    // The half input is the first half of the concatenated pages, cut with substr.
    WideWorkload(name, MarkupLang(), full / 2, full, [&](size_t n) { return pages.substr(0, n); }, true);
}

void DecodeWorkload(const char* name, const std::function<std::string(size_t)>& generate)
{
    if (!Selected(name)) return;
    // 10 and 20 MiB of bytes. Those inputs are 8-bit text, so the MB figure counts source bytes.
    std::string inputs[2] = {generate(Scaled(10 * kMiB)), generate(Scaled(20 * kMiB))};
    std::wstring text, encoding;
    Phase(name, "DecodeText with detection", [&](int s) {
        // The string is copied into a byte vector outside the timing, so only the decoding is
        // measured.
        const std::vector<std::uint8_t> bytes(inputs[s].begin(), inputs[s].end());
        return std::make_pair(Mb(bytes.size()), Seconds([&] { text.clear(); }, [&] {
            DecodeText(bytes, text, encoding, 0, true, 1252);
        }));
    });
    // Prints the encoding named by the last run, which decoded the full-size input.
    std::printf("%-28s detected: %ls\n", "", encoding.c_str());
}

std::string Encode(const std::wstring& text, UINT codePage)
{
    // A first call with no buffer returns the needed length, and a second call fills a buffer of
    // that length. If the length is 0 or less, the buffer stays empty.
    const int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(std::max(n, 0)), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

// A 100 KB file of 8-bit text opens as the plugin opens it, with detection, against the same
// text in UTF-8: detection looks at a bounded sample, so it costs little on top.
void SmallEightBitWorkload(const char* name)
{
    if (!Selected(name)) return;
    constexpr size_t kFileBytes = 100 * 1024;
    const struct {
        const char* name;
        std::wstring sentence;
        UINT codePage;
    } cases[] = {
        {"Windows-1251",
         L"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 "
         L"\u043C\u044F\u0433\u043A\u0438\u0445 \u0444\u0440\u0430\u043D\u0446\u0443\u0437\u0441\u043A\u0438\u0445 "
         L"\u0431\u0443\u043B\u043E\u043A, \u0434\u0430 \u0432\u044B\u043F\u0435\u0439 \u0447\u0430\u044E.\r\n",
         1251},
        {"EUC-JP",
         L"\u3044\u308D\u306F\u306B\u307B\u3078\u3068 \u3061\u308A\u306C\u308B\u3092 "
         L"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002 x = 1;\r\n",
         20932},
    };
    const LangPtr lang = BraceLang();
    for (const auto& c : cases) {
        std::string eightBit, utf8;
        // Numbered lines are appended until the file reaches at least 100 KiB. The UTF-8 file
        // repeats the same lines, so both hold the same text with different byte lengths.
        for (int line = 0; eightBit.size() < kFileBytes; ++line)
            eightBit += Encode(std::to_wstring(line) + L" " + c.sentence, c.codePage);
        for (int line = 0; utf8.size() < kFileBytes; ++line)
            utf8 += Encode(std::to_wstring(line) + L" " + c.sentence, CP_UTF8);
        const std::wstring paths[2] = {TempFile(L"orlix-bench-eight.txt"), TempFile(L"orlix-bench-utf8.txt")};
        WriteBytes(paths[0], eightBit);
        WriteBytes(paths[1], utf8);
        // In turns, so that a busy machine slows both alike.
        std::vector<double> times[2];
        std::wstring encoding;
        for (int run = 0; run < 21; ++run) {
            for (int f = 0; f < 2; ++f) {
                // Each timed run reads, decodes and builds a new Document. The Document is
                // destroyed inside the lambda, so freeing it counts toward the time.
                times[f].push_back(Ms([&] {
                    std::wstring text;
                    ReadAndDecodeFile(paths[f], kMaxShownFileBytes, text, encoding, 0, true, 1252,
                                      kDecodeDropLeadingMark);
                    Document doc;
                    doc.SetText(std::move(text), *lang, 4);
                }));
            }
        }
        // With 21 runs per file, Median picks the 11th smallest. The target of x3 is only printed,
        // not checked.
        const double eight = Median(times[0]), same = Median(times[1]);
        std::printf("%-28s %-26s %8.2f ms, in UTF-8 %.2f ms = x%.2f   target below x3\n", name, c.name, eight, same,
                    eight / std::max(same, 1e-9));
        std::fflush(stdout);
        for (const auto& p : paths) DeleteFileW(p.c_str());
    }
}

SearchResult Search(const Document& doc, const wchar_t* pattern, std::uint32_t flags, std::uint64_t caret = 0)
{
    SearchRequest request;
    request.Pattern = pattern;
    request.Flags = flags;
    // Anchor and Caret both start at the given offset. The SearchRegex flag decides between the
    // regex and plain search.
    request.Anchor = request.Caret = caret;
    return (flags & SearchRegex) ? FindRegex(&doc, request) : FindPlain(&doc, request);
}

// A find-first search that misses: from the middle to the end, then the part before the middle.
void WrappedMiss(const Document& doc, const wchar_t* pattern)
{
    SearchRequest request;
    request.Pattern = pattern;
    request.Anchor = request.Caret = doc.Text.size() / 2;
    const SearchResult ahead = FindPlain(&doc, request);
    request.Flags = SearchFindFirst;
    // The second search reuses the request, keeping its pattern and caret, but adds
    // SearchFindFirst and bounds the search with Until at the first search's From.
    request.Until = ahead.From;
    FindPlain(&doc, request);
}

// Seconds on the steady clock, so they compare directly with Now().
double g_stopAt = 0;     // steady-clock seconds from which the stop probe answers true
double g_stopSeen = 0;   // when it first did
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
bool StopLater()
{
    if (Now() < g_stopAt) return false;
    // Zero means the probe has not yet answered true, so only the first true answer records a
    // time.
    if (!g_stopSeen) g_stopSeen = Now();
    return true;
}

void SearchWorkloads()
{
    // Everything here runs under names that start with "7", so --only 7 selects the whole group.
    if (!Selected("7")) return;
    Document docs[2], runs[2];
    for (int s = 0; s < 2; ++s) {
        // A brace source with LF line ends and a run of the letter a, at the same two sizes, both
        // loaded as plain text.
        docs[s].SetText(BraceSourceWide(Scaled(s == 0 ? 50 * kMiB : 100 * kMiB), "\n"), *PlainTextLang(), 4);
        runs[s].SetText(std::wstring(Scaled(s == 0 ? 50 * kMiB : 100 * kMiB), L'a'), *PlainTextLang(), 4);
    }
    // Phase calls measure before it returns, so the captured pattern pointer and flags stay valid
    // for every run.
    const auto phase = [&](const char* workload, const char* name, Document* set, const wchar_t* pattern,
                           std::uint32_t flags) {
        Phase(workload, name, [&](int s) {
            return std::make_pair(Mb(set[s].Text.size()), Seconds([] {}, [&] { Search(set[s], pattern, flags); }));
        });
    };
    const wchar_t* miss = L"count_of_nothing";
    phase("7 plain search, no match", "match case, forwards", docs, miss, SearchFindFirst | SearchMatchCase);
    phase("7 plain search, no match", "match case, backwards", docs, miss,
          SearchFindFirst | SearchMatchCase | SearchBackwards);
    phase("7 plain search, no match", "any case, forwards", docs, miss, SearchFindFirst);
    phase("7 plain search, no match", "any case, backwards", docs, miss, SearchFindFirst | SearchBackwards);
    // Generated text contains the word count, so many places match coun, then fail the whole-word
    // check on the following t.
    phase("7 plain search, no match", "whole words, forwards", docs, L"coun", SearchFindFirst | SearchWholeWords | SearchMatchCase);
    phase("7 plain search, no match", "whole words, backwards", docs, L"coun",
          SearchFindFirst | SearchWholeWords | SearchMatchCase | SearchBackwards);
    Phase("7 plain search, no match", "find first from the middle", [&](int s) {
        return std::make_pair(Mb(docs[s].Text.size()), Seconds([] {}, [&] { WrappedMiss(docs[s], miss); }));
    });
    // 255 characters: 127 a's, one b and 127 a's. In a text of a's only, each position matches up
    // to 127 characters before the b fails.
    const std::wstring nearly = std::wstring(127, L'a') + L"b" + std::wstring(127, L'a');
    phase("7 plain search, 127a b 127a", "in a run of 'a', forwards", runs, nearly.c_str(), SearchFindFirst);
    phase("7 plain search, 127a b 127a", "in a run of 'a', backwards", runs, nearly.c_str(),
          SearchFindFirst | SearchBackwards);
    phase("7 regex search, no match", "literal, match case", docs, miss, SearchRegex | SearchFindFirst | SearchMatchCase);
    phase("7 regex search, no match", "literal, any case", docs, miss, SearchRegex | SearchFindFirst);
    phase("7 regex search, no match", "[A-Z]\\w*Exception", docs, L"[A-Z]\\w*Exception",
          SearchRegex | SearchFindFirst | SearchMatchCase);
    // How long a stopped search takes to end once the stop probe says so.
    SetSearchStopProbe(StopLater);
    std::vector<double> latencies;
    for (int i = 0; i < kRuns; ++i) {
        g_stopSeen = 0;
        g_stopAt = Now() + 0.5;
        Search(docs[1], L"[A-Z]\\w*Exception", SearchRegex | SearchFindFirst | SearchMatchCase);
        latencies.push_back((Now() - g_stopSeen) * 1000);
    }
    // Clears the probe, so later searches are not cut off.
    SetSearchStopProbe(nullptr);
    std::sort(latencies.begin(), latencies.end());
    std::printf("%-28s %-26s %9.1f ms after the stop probe answered (median, max %.1f ms)\n",
                "7 regex search, stopped", "[A-Z]\\w*Exception", latencies[kRuns / 2], latencies.back());
}

// The compiler's own C++ headers in the shipped C++ definition: real code, with the link rules
// the plugin ships. Styled twice, with and without link prefixes, to show what links cost.
void RealCodeWorkload(const char* name)
{
    if (!Selected(name)) return;
    const size_t sizes[2] = {Scaled(16 * kMiB), Scaled(32 * kMiB)};
    // The full 32 MiB of headers is loaded once; the half input is its first 16 MiB.
    const std::wstring full = CompilerHeaders(sizes[1]);
    const LangPtr lang = full.empty() ? nullptr : ShippedCppLang();
    const LangPtr plain = lang ? ShippedCppLangWithoutLinks() : nullptr;
    // plain exists only when lang does, and lang only when headers were found, so this test covers
    // both kinds of failure.
    if (!plain) {
        std::printf("%-28s skipped: no C++ headers under /usr/include/c++ or no shipped C++ definition\n", name);
        return;
    }
    const std::wstring inputs[2] = {full.substr(0, sizes[0]), full.substr(0, sizes[1])};
    Document doc;
    Phase(name, "Document::SetText", [&](int s) {
        std::wstring copy;
        return std::make_pair(Mb(inputs[s].size()),
                              Seconds([&] { copy = inputs[s]; }, [&] { doc.SetText(std::move(copy), *lang, 4); }));
    });
    double styled = 0;
    Phase(name, "styled pass (all lines)", [&](int s) {
        doc.SetText(std::wstring(inputs[s]), *lang, 4);
        // Kept from the last call, which ran at full size, for the percentage printed at the end.
        styled = Seconds([] {}, [&] { StyledPass(doc, *lang); });
        return std::make_pair(Mb(inputs[s].size()), styled);
    });
    Phase(name, "styled pass, no link rules", [&](int s) {
        doc.SetText(std::wstring(inputs[s]), *plain, 4);
        return std::make_pair(Mb(inputs[s].size()), Seconds([] {}, [&] { StyledPass(doc, *plain); }));
    });
    // Link marking alone, over the styles the tokenizer gave every line without links.
    double marking = 0;
    Phase(name, "MarkLinks alone", [&](int s) {
        doc.SetText(std::wstring(inputs[s]), *lang, 4);
        // One style byte for each character of the text. Each line writes at its LineStarts
        // offset, so every line's styles sit in one buffer.
        std::vector<std::uint8_t> tokenized(doc.Text.size()), styles;
        for (std::int32_t line = 0; line < doc.LineCount(); ++line) {
            LineState state = doc.LineStates[line];
            TokenizeLineWithRules(*plain, doc.LineText(line), doc.LineLength(line), state,
                                  tokenized.data() + doc.LineStarts[line]);
        }
        styles = tokenized;
        // Setup restores the tokenized styles before every run, so each run marks links over
        // styles that no earlier run has changed.
        marking = Seconds([&] { styles = tokenized; }, [&] {
            for (std::int32_t line = 0; line < doc.LineCount(); ++line)
                MarkLinks(*lang, doc.LineText(line), doc.LineLength(line), false, styles.data() + doc.LineStarts[line]);
        });
        return std::make_pair(Mb(inputs[s].size()), marking);
    });
    // Both figures come from the full size. For example, 0.12 s of marking against a 0.80 s styled
    // pass prints 15%.
    std::printf("%-28s link marking: %.0f%% of the styled pass\n", "", 100.0 * marking / std::max(styled, 1e-9));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    bool host = false;  // the host workloads' own process
    // Arguments are read in order. Each mode flag returns at once with its function's result as
    // the exit code, so settings that come after it are never read.
    for (int i = 1; i < argc; ++i) {
        if (!wcscmp(argv[i], L"--host")) host = true;
        if (!wcscmp(argv[i], L"--peak") && i + 1 < argc) return PeakOfOpening(argv[i + 1]);
        if (!wcscmp(argv[i], L"--open-peak") && i + 2 < argc) return RunOpenPeak(argv[i + 1], argv[i + 2]);
        if (!wcscmp(argv[i], L"--first-paint") && i + 2 < argc) return RunFirstPaint(argv[i + 1], argv[i + 2], true);
        if (!wcscmp(argv[i], L"--first-file") && i + 2 < argc) return RunFirstPaint(argv[i + 1], argv[i + 2], false);
        if (!wcscmp(argv[i], L"--first-parts") && i + 2 < argc) return RunFirstParts(argv[i + 1], argv[i + 2]);
        if (!wcscmp(argv[i], L"--large-file-operations") && i + 1 < argc) return RunLargeFileOperations(_wtoi(argv[i + 1]));
        if (!wcscmp(argv[i], L"--large-file-open") && i + 1 < argc) return RunLargeFileOpen(_wtoi(argv[i + 1]));
        // These three flags consume their value by advancing i, so the value is not read again as
        // a flag.
        if (!wcscmp(argv[i], L"--former") && i + 1 < argc) SetFormerPlugin(argv[++i]);
        if (!wcscmp(argv[i], L"--scale") && i + 1 < argc) g_scale = _wtof(argv[++i]);
        if (!wcscmp(argv[i], L"--only") && i + 1 < argc) {
            const std::wstring only = argv[++i];
            // Each wide character is narrowed to a char on its own, so the prefix matches only for
            // plain ASCII names.
            g_only.assign(only.begin(), only.end());
        }
    }
    // With --host, the host workloads run instead of everything below, using the same prefix
    // filter and scale.
    if (host) return RunHostWorkloads(&Selected, g_scale);
    std::printf("%-28s %-26s %11s %12s %14s  %s\n", "workload", "phase", "size", "median", "throughput",
                "full/half");
    // The leading number in each name groups the workloads for --only. Workloads run in this order
    // and each one prints its own rows.
    SourceWorkload("1 C source, LF", "\n");
    SourceWorkload("1 C source, CRLF", "\r\n");
    RealCodeWorkload("1 C++ headers, compiler");
    WideWorkload("2 minified JSON, one line", JsonLang(), 25 * kMiB, 50 * kMiB, MinifiedJson, true);
    WideWorkload("3 pretty XML + script", MarkupLang(), 10 * kMiB, 20 * kMiB, PrettyXml, true);
    WideWorkload("3 HTML, unclosed tags", MarkupLang(), 10 * kMiB, 20 * kMiB, UnclosedHtml, true);
    WideWorkload("3 HTML pages, optional ends", MarkupLang(), 10 * kMiB, 20 * kMiB, HtmlPages, true);
    DocPagesWorkload("3 HTML pages of /usr/share/doc");
    WideWorkload("4 log with [Lines] rules", LogLang(), 100 * kMiB, 200 * kMiB, LogText, false);
    WideWorkload("4 markdown", MarkdownLang(), 25 * kMiB, 50 * kMiB, MarkdownText, false);
    WideWorkload("4 csv, quoted fields", CsvLang(), 25 * kMiB, 50 * kMiB, CsvText, false);
    DecodeWorkload("5 8-bit text, 1251", Cp1251Text);
    DecodeWorkload("5 8-bit text, Shift-JIS", ShiftJisText);
    SmallEightBitWorkload("5 100 KB 8-bit against UTF-8");
    // These sizes are character counts, not MiB. A text made only of newlines gives 10 and 20
    // million empty lines.
    WideWorkload("6 empty lines", BraceLang(), 10'000'000, 20'000'000,
                 [](size_t n) { return std::wstring(n, L'\n'); }, false);
    WideWorkload("6 one 10 MiB token", BraceLang(), 5 * kMiB, 10 * kMiB,
                 [](size_t n) { return std::wstring(n, L'a'); }, false);
    WideWorkload("6 CR-only line ends", BraceLang(), 25 * kMiB, 50 * kMiB,
                 [](size_t n) { return BraceSourceWide(n, "\r"); }, false);
    WideWorkload("6 lines of tabs", BraceLang(), 25 * kMiB, 50 * kMiB, [](size_t n) {
        std::wstring s;
        s.reserve(n + 64);
        while (s.size() < n) s += L"\t\t\t\t\t\t\t\t\t\t\t\tx\n";
        return s;
    }, false);
    ViewWorkloads(&Selected);
    ViewerWorkloads(&Selected);
    MenuWorkloads(&Selected);
    PrintWorkloads(&Selected, g_scale);
    SearchWorkloads();
    VimCountWorkloads(&Selected);
    StatePassWorkloads(&Selected, g_scale);
    HostWorkloads(&Selected);
    return 0;
}
