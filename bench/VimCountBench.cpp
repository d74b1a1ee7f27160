// Counted vim commands on a real viewer showing 50 MiB of C: each typed as the system delivers
// it, then painted once. A counted search is set beside the same searches run on the Document
// alone, without a view, and beside one uncounted search.
#include "VimCountBench.h"

#include "BenchLangs.h"
#include "BenchTiming.h"
#include "Generators.h"
#include "HostedViewer.h"
#include "TextViewTestAccess.h"
#include "view/TextSearch.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orlix::bench {

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr int kCount = 99999;
constexpr int kRuns = 3;

std::uint64_t g_sink = 0;

std::wstring TempPath(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// n searches for the pattern on the Document alone, each from the last hit, wrapping around as
// the vim search does.
double SearchesAlone(const Document& doc, const std::wstring& pattern, std::uint32_t flags, std::uint64_t from, int n)
{
    return Ms([&] {
        std::uint64_t at = from;
        for (int i = 0; i < n; ++i) {
            SearchRequest request;
            request.Pattern = pattern;
            request.Flags = flags;
            request.Anchor = at;
            request.Caret = at + 1;
            SearchResult hit = FindPlain(&doc, request);
            if (!hit.Found) {
                request.Flags |= SearchFindFirst;
                request.Until = hit.From;
                hit = FindPlain(&doc, request);
            }
            if (!hit.Found) break;
            at = hit.Start;
        }
        g_sink += at;
    });
}

}  // namespace

void VimCountWorkloads(bool (*selected)(const char* name))
{
    const char* name = "15 vim counts, 50 MiB C";
    if (!selected(name)) return;
    SetPluginModuleFile(TempPath(L"Orlix.wlx64"));
    {
        HostedViewer h(1280, 800);
        if (!h.viewer) {
            std::printf("vim count workloads: no main window (is there a display?)\n");
            return;
        }
        const std::string source = BraceSource(50 * kMiB, "\n");
        h.Show(std::wstring(source.begin(), source.end()), BraceLang());
        Viewer& v = *h.viewer;
        test::Inside(v).Settings.VimMode = test::Inside(v).Settings.Cursor = true;
        const Document& doc = *test::Inside(v.View).Doc;
        // The first "count" of the text, a word with hundreds of thousands of hits.
        const std::wstring word = L"count";
        SearchRequest first;
        first.Pattern = word;
        first.Flags = SearchMatchCase | SearchWholeWords;
        const SearchResult start = FindPlain(&doc, first);
        const auto type = [&](const std::wstring& keys) {
            for (const wchar_t k : keys) {
                SendMessageW(v.TextWindow(), WM_KEYDOWN, LOBYTE(VkKeyScanW(k)), 0);
                SendMessageW(v.TextWindow(), WM_CHAR, k, 0);
            }
            h.Update();
        };
        const auto at = [&](std::uint64_t offset) {
            test::Inside(v.View).Place(offset);
            v.View.ScrollTo(0, 0);
            v.View.VimReset();
            h.Update();
            Pump();
        };
        const auto measure = [&](const std::wstring& keys, std::uint64_t offset) {
            std::vector<double> runs;
            for (int i = 0; i < kRuns; ++i) {
                at(offset);
                runs.push_back(Ms([&] { type(keys); }));
                g_sink += test::Inside(v.View).Vim.Cursor;
            }
            return Median(runs);
        };
        const std::wstring count = std::to_wstring(kCount);
        const std::string narrow = std::to_string(kCount);
        const double alone =
            SearchesAlone(doc, word, SearchMatchCase | SearchWholeWords, start.Start, kCount);
        const double one = measure(L"*", start.Start);
        const double counted = measure(count + L"*", start.Start);
        char target[160];
        std::snprintf(target, sizeof(target), "its searches and one paint: %d searches alone %.1f ms (x%.2f), one * %.2f ms",
                      kCount, alone, counted / alone, one);
        Report(name, narrow + "*", counted, counted, target);
        // n repeats the last search, which the counted * just made.
        const double repeat = measure(count + L"n", start.Start);
        std::snprintf(target, sizeof(target), "its searches and one paint: x%.2f the searches alone", repeat / alone);
        Report(name, narrow + "n", repeat, repeat, target);
        for (const wchar_t* motion : {L"j", L"w", L"}"}) {
            const double ms = measure(count + motion, 0);
            Report(name, narrow + static_cast<char>(*motion), ms, ms, "one paint; linear in the text crossed");
        }
        Pump();
    }
    SetPluginModuleFile(L"");
    std::printf("%-28s (checksum %llu)\n", "", static_cast<unsigned long long>(g_sink % 1000));
}

}  // namespace orlix::bench
