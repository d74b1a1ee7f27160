#include "StatePassBench.h"

#include "BenchTiming.h"
#include "Generators.h"
#include "RealCode.h"
#include "defs/DefinitionRegistry.h"
#include "engine/Document.h"
#include "engine/LineIndex.h"
#include "engine/StatePass.h"
#include "engine/Tokenizer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace orlix::bench {

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr int kRounds = 9;
constexpr const char* kStateName = "20 state pass";
constexpr const char* kIndexName = "20 line index";
// The units of one decoded block of 128 KiB of ASCII.
constexpr size_t kPieceUnits = 128 * 1024;

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The breaks of t[0, n) as SetText counts them when it is given no counts: block by block.
size_t BlockedBreakCount(const wchar_t* t, size_t n)
{
    size_t lines = 0;
    for (size_t start = 0; start < n; start += kLineBreakBlock) {
        const LineBreakCounts c = CountLineBreaks(t, n, start, std::min(n, start + kLineBreakBlock));
        lines += c.Lf + c.Cr - c.Pair;
    }
    return lines;
}

// Every line through TokenizeLine without styles, in order: the state pass as SetText ran it
// before it learnt to skip, and the reference it must agree with.
void TokenizeEveryLine(const Lang& lang, const Document& doc, std::vector<LineState>& states)
{
    states.clear();
    LineState s = InitialLineState(lang, doc.Text.c_str(), doc.Text.size());
    for (std::int32_t line = 0; line < doc.LineCount(); ++line) {
        states.push_back(s);
        TokenizeLine(lang, doc.LineText(line), doc.LineLength(line), s, nullptr);
    }
}

void StateRow(const char* input, const LangPtr& lang, std::wstring text)
{
    if (!lang || text.empty()) {
        std::printf("%-28s %-26s skipped: no text or no shipped definition\n", kStateName, input);
        return;
    }
    Document doc;
    doc.SetText(std::move(text), *lang, 4);
    std::vector<LineState> before, now;
    before.reserve(doc.LineStarts.size());
    now.reserve(doc.LineStarts.size());
    // A mode that looks only at lines with given first characters is handed the line index's
    // marks of them, as SetText hands them; what making them adds to the index is timed apart.
    LineLeads leads;
    LeadsToMark(*lang, leads);
    const bool marked = leads.Read != nullptr;
    const wchar_t* t = doc.Text.c_str();
    const size_t n = doc.Text.size();
    const auto index = [&](LineLeads* with) {
        std::vector<std::uint32_t> starts;
        LineIndexWidths widths;
        IndexLines(t, n, 4, doc.LineStarts.size(), starts, widths, with);
    };
    if (marked) index(&leads);
    const LineLeads* marks = marked ? &leads : nullptr;
    std::vector<double> scanMs, beforeMs, nowMs, unmarkedMs, indexMs, indexMarkingMs;
    std::vector<LineState> unmarked;
    size_t breaks = 0;
    // Interleaved, so that all see the same machine.
    for (int round = 0; round < kRounds; ++round) {
        scanMs.push_back(Ms([&] { breaks = std::max(breaks, BlockedBreakCount(t, n)); }));
        beforeMs.push_back(Ms([&] { TokenizeEveryLine(*lang, doc, before); }));
        nowMs.push_back(Ms([&] {
            now.clear();
            AppendLineStartStates(*lang, t, n, doc.LineStarts.data(), doc.LineStarts.size(), now, marks);
        }));
        if (!marked) continue;
        unmarkedMs.push_back(Ms([&] {
            unmarked.clear();
            AppendLineStartStates(*lang, t, n, doc.LineStarts.data(), doc.LineStarts.size(), unmarked);
        }));
        LineLeads again = leads;
        indexMs.push_back(Ms([&] { index(nullptr); }));
        indexMarkingMs.push_back(Ms([&] { index(&again); }));
    }
    const double mb = n / 1e6;
    const bool same = before == now && (!marked || unmarked == now);
    std::printf("%-28s %-26s %7.1f M chars %8.1f ms, before %8.1f ms = %5.2f x faster%s   target >= 3\n",
                kStateName, input, mb, Min(nowMs), Min(beforeMs), Min(beforeMs) / std::max(Min(nowMs), 1e-9),
                same ? "" : "  STATES DIFFER");
    std::printf("%-28s   a plain scan for breaks %.1f ms (%zu)\n", "", Min(scanMs), breaks);
    if (marked) {
        const double added = std::max(Min(indexMarkingMs) - Min(indexMs), 0.0);
        std::printf("%-28s   given the line index's marks; without them %.1f ms = %.2f x faster\n", "", Min(unmarkedMs),
                    Min(beforeMs) / std::max(Min(unmarkedMs), 1e-9));
        std::printf("%-28s   marking adds %.1f ms to the index (%.1f ms, marking %.1f ms): pass and marks %.1f ms = %.2f x faster\n",
                    "", added, Min(indexMs), Min(indexMarkingMs), Min(nowMs) + added,
                    Min(beforeMs) / std::max(Min(nowMs) + added, 1e-9));
    }
    std::fflush(stdout);
}

void IndexRow(const char* input, const std::wstring& text)
{
    // A diff-mode Lang: its states are all 0, so SetText is the line index and a fill.
    Lang diff;
    diff.Mode = ModeDiff;
    std::vector<double> scanMs, countMs, freshMs, warmMs, givenMs, freshGivenMs, copyMs, decoderCountMs;
    size_t breaks = 0;
    Document warm;
    LineBreakKinds kinds;
    {
        Document doc;
        doc.SetText(text, diff, 4);
        kinds = doc.Breaks;
    }
    // A Document whose tables are as large already: the same work without first touches of
    // memory; its former text is freed before the timing.
    const auto used = [&](const LineBreakKinds* given) {
        std::wstring copy = text;
        std::wstring().swap(warm.Text);
        return Ms([&] { warm.SetText(std::move(copy), diff, 4, given); });
    };
    // A fresh Document, freed after the timing: its tables are new memory, touched first here.
    const auto fresh = [&](const LineBreakKinds* given) {
        Document doc;
        std::wstring copy = text;
        return Ms([&] { doc.SetText(std::move(copy), diff, 4, given); });
    };
    for (int round = 0; round < kRounds; ++round) {
        const wchar_t* t = text.c_str();
        const size_t n = text.size();
        scanMs.push_back(Ms([&] {
            size_t count = 0;
            for (size_t i = 0; i < n; ++i) count += (t[i] == L'\n') | (t[i] == L'\r');
            breaks = count;
        }));
        // The count of breaks by kind by which SetText sizes its tables when it is given none.
        countMs.push_back(Ms([&] {
            breaks = std::max(breaks, BlockedBreakCount(t, n));
        }));
        // The decoder counts the units of each piece it wrote while they are in the cache: pieces
        // copied into a buffer of a block's size, with and without the count after each copy.
        std::vector<wchar_t> piece(kPieceUnits);
        LineBreakKinds counted;
        const auto pieces = [&](bool count) {
            return Ms([&] {
                LineBreakCounter counter;
                for (size_t at = 0; at < n; at += kPieceUnits) {
                    const size_t units = std::min(kPieceUnits, n - at);
                    std::copy(t + at, t + at + units, piece.data());
                    if (count) counter.Add(piece.data(), 0, units);
                }
                counted = counter.Kinds();
            });
        };
        copyMs.push_back(pieces(false));
        decoderCountMs.push_back(pieces(true));
        freshMs.push_back(fresh(nullptr));
        freshGivenMs.push_back(fresh(&kinds));
        warmMs.push_back(used(nullptr));
        givenMs.push_back(used(&kinds));
    }
    // The plain scan is the faster of a loop over the characters and the blocked count.
    const double scan = std::max(std::min(Min(scanMs), Min(countMs)), 1e-9);
    const auto row = [&](const char* what, double ms, const char* note) {
        std::printf("%-28s %-34s %8.1f ms = %5.2f x the scan%s\n", "", what, ms, ms / scan, note);
    };
    std::printf("%-28s %-26s %7.1f M chars, plain scan for breaks %6.1f ms (loop %.1f ms, blocked count %.1f ms; %zu breaks)\n",
                kIndexName, input, text.size() / 1e6, scan, Min(scanMs), Min(countMs), breaks);
    row("  index given the counts", Min(givenMs), "   target <= 2 (the decoder counts)");
    row("  the decoder's count (pieces in cache)", std::max(Min(decoderCountMs) - Min(copyMs), 0.0), "   (added to decoding)");
    row("  index counting itself", Min(warmMs), "   (text from elsewhere)");
    row("  given the counts, fresh tables", Min(freshGivenMs), " (first touches of the tables' memory)");
    row("  counting itself, fresh tables", Min(freshMs), "");
    std::fflush(stdout);
}

}  // namespace

void StatePassWorkloads(bool (*selected)(const char* name), double scale)
{
    const bool states = selected(kStateName), index = selected(kIndexName);
    if (!states && !index) return;
    const size_t chars = static_cast<size_t>(100 * kMiB * scale);
    const size_t generated = static_cast<size_t>(32 * kMiB * scale);
    const LangPtr cpp = ShippedCppLang();  // loads the shipped definitions
    {
        std::wstring real = CompilerHeaders(chars);
        if (index) {
            IndexRow("100 MiB real C++", real);
            IndexRow("32 MiB generated C", BraceSourceWide(generated, "\n"));
        }
        if (states) StateRow("100 MiB real C++", cpp, std::move(real));
    }
    if (!states) return;
    StateRow("code: generated C", FindLangByName(L"C"), BraceSourceWide(generated, "\n"));
    StateRow("markup: XML + script", FindLangByName(L"HTML"), PrettyXml(generated));
    StateRow("markup: HTML pages", FindLangByName(L"HTML"), HtmlPages(generated));
    StateRow("ini", FindLangByName(L"INI"), IniText(generated));
    StateRow("diff", FindLangByName(L"Diff"), DiffText(generated));
    StateRow("markdown", FindLangByName(L"Markdown"), MarkdownText(generated));
    StateRow("csv, quoted fields", FindLangByName(L"CSV"), CsvText(generated));
}

}  // namespace orlix::bench
