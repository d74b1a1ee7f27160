// Counted vim commands on a real viewer showing 50 MiB of C: each typed as the system delivers
// it, then painted once, set beside the same typed while the view only moves and beside one jump
// to where it lands (a line number and G). The searches of a counted * are also run on the
// Document alone, without a view.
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
constexpr int kRuns = 5;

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
    const char* name = "19 vim counts, 50 MiB C";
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
        // Typed while the view only moves: the repetitions and the keys, no scroll or paint.
        const auto movingOnly = [&](const std::wstring& keys, std::uint64_t offset) {
            at(offset);
            test::Inside(v.View).MovesOnly = true;
            const double ms = Ms([&] { type(keys); });
            test::Inside(v.View).MovesOnly = false;
            return ms;
        };
        // One jump to where a command lands: a line number and G, which scroll and paint once as
        // the counted command must.
        const auto jumpTo = [&](const std::wstring& keys, std::uint64_t offset) {
            at(offset);
            type(keys);
            return measure(std::to_wstring(doc.LineFromOffset(test::Inside(v.View).Vim.Cursor) + 1) + L"G", 0);
        };

        // The searches a counted * needs, each run of them set beside a counted * that only moves
        // and one * that only moves, run right after it, as the machine's load changes.
        std::vector<double> oneMoving, countedMoving, searches, ratios;
        for (int i = 0; i < kRuns; ++i) {
            oneMoving.push_back(movingOnly(L"*", start.Start));
            countedMoving.push_back(movingOnly(count + L"*", start.Start));
            searches.push_back(SearchesAlone(doc, word, SearchMatchCase | SearchWholeWords, start.Start, kCount));
            ratios.push_back(countedMoving.back() / (searches.back() + oneMoving.back()));
        }
        const double alone = Median(searches);
        const double one = measure(L"*", start.Start);
        char target[200];
        std::snprintf(target, sizeof(target), "%d searches alone %.1f ms + one * so %.2f ms (x%.2f); one * shown %.2f ms",
                      kCount, alone, Median(oneMoving), Median(ratios), one);
        Report(name, narrow + "*, moves only", countedMoving.front(), Median(countedMoving), target);

        // Each counted command shown, next to the same only moving and one jump to where it lands.
        // n repeats the last search, which the counted * made.
        struct Command {
            const wchar_t* Key;
            std::uint64_t From;
            bool Search;
        };
        for (const Command& c : {Command{L"*", start.Start, true}, Command{L"n", start.Start, true},
                                 Command{L"j", 0, false}, Command{L"w", 0, false}, Command{L"}", 0, false}}) {
            const std::wstring keys = count + c.Key;
            const double jump = jumpTo(keys, c.From);
            std::vector<double> moving;
            for (int i = 0; i < kRuns; ++i) moving.push_back(movingOnly(keys, c.From));
            const double shown = measure(keys, c.From);
            if (c.Search)
                std::snprintf(target, sizeof(target), "its searches and one jump: moves only %.1f ms, a jump there %.1f ms (x%.2f)",
                              Median(moving), jump, shown / (alone + jump));
            else
                std::snprintf(target, sizeof(target), "within a frame: moves only %.1f ms, a jump there %.1f ms (x%.2f)",
                              Median(moving), jump, shown / jump);
            Report(name, narrow + static_cast<char>(*c.Key), shown, shown, target);
        }
        Pump();
    }
    SetPluginModuleFile(L"");
    std::printf("%-28s (checksum %llu)\n", "", static_cast<unsigned long long>(g_sink % 1000));
}

}  // namespace orlix::bench
