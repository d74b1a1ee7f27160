#pragma once
// Search in a shown Document: a plain string or a regular expression, one request at a time.
// These functions only find; selecting and revealing a hit belongs to the text view. Neither
// search wraps around the text by itself: callers repeat a failed search with find first.

#include "engine/BigStackWorker.h"
#include "engine/Document.h"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace orlix {

// The bit set of a search request. The first four have the values of the host's flags.
enum SearchFlags : std::uint32_t {
    SearchFindFirst = 1,   // start at the text's beginning (its end backwards), not at the caret
    SearchMatchCase = 2,
    SearchWholeWords = 4,  // plain search only
    SearchBackwards = 8,
    SearchRegex = 16,      // chooses the regular-expression search; the searches do not test it
};
// The flags that the host may give: anything else in its value is dropped, so its text can never
// turn into a regular expression.
constexpr std::uint32_t kHostSearchFlags = SearchFindFirst | SearchMatchCase | SearchWholeWords | SearchBackwards;

// Lines longer than this are left out of regular-expression searches, so one pathological line
// cannot make a search run away.
constexpr std::int32_t kMaxRegexLine = 20000;
// Longest regular expression compiled: libstdc++'s compiler recurses once per atom.
constexpr std::size_t kMaxRegexPattern = 10000;

// The ordered ends of a selection between an anchor and a caret: the view's own, a search
// request's and the one a window showed.
constexpr std::uint64_t SelectionStartOf(std::uint64_t anchor, std::uint64_t caret) noexcept
{
    return anchor < caret ? anchor : caret;
}
constexpr std::uint64_t SelectionEndOf(std::uint64_t anchor, std::uint64_t caret) noexcept
{
    return anchor < caret ? caret : anchor;
}

struct SearchRequest {
    std::wstring_view Pattern;
    std::uint32_t Flags = 0;
    std::uint64_t Anchor = 0;  // the selection runs between Anchor and Caret
    std::uint64_t Caret = 0;
    // A previous pass of the same request has covered the text from here on (before it,
    // backwards): a repeat with find first then reads only the rest, so a miss reads the text
    // once. -1 when there was none.
    std::int64_t Until = -1;
    // The plain search tries at most this many start positions and then answers not found with
    // Partial set, so that a caller can look near the start at once and hand the rest of the
    // text to a worker; -1: no limit.
    std::int64_t Span = -1;

    std::int64_t SelectionStart() const { return static_cast<std::int64_t>(SelectionStartOf(Anchor, Caret)); }
    // Forwards from the selection: the caret when it is empty, else one past its start, so that
    // the current match is not found again but an overlapping one is.
    std::int64_t ForwardStart() const
    {
        return Anchor == Caret ? static_cast<std::int64_t>(Caret) : SelectionStart() + 1;
    }
};

struct SearchResult {
    bool Found = false;
    std::uint64_t Start = 0;
    std::uint64_t Length = 0;
    // The regular expression cannot be parsed, or the engine gave up on it (too deep or too slow
    // on one line, or no worker to run it on).
    bool BadExpression = false;
    // Of BadExpression: the expression parsed but the engine gave up on it, on one line or
    // over the whole text (the search's budget).
    bool GaveUp = false;
    // The user stopped the search; nothing was found and nothing should change.
    bool Stopped = false;
    // The Span ran out before the range did: nothing was found in the part searched.
    bool Partial = false;
    // Where the search began, for SearchRequest::Until of a repeat; -1 when it searched nothing.
    std::int64_t From = -1;
};

// What a search running on a worker shares with the thread that waits for it: the stop asked
// by that thread, and the offset the search has come to, for its progress.
struct SearchWatch {
    const std::atomic<bool>* Stop = nullptr;
    std::atomic<std::int64_t> Reached{-1};

    bool StopAsked() const { return Stop && Stop->load(std::memory_order_relaxed); }
};

// Plain search: the pattern unit by unit, across line breaks; case folding changes only a to z.
// With a watch it looks at the stop and reports its place every so often.
SearchResult FindPlain(const Document* doc, const SearchRequest& request);
SearchResult FindPlain(const Document* doc, const SearchRequest& request, SearchWatch* watch);

// A request and, with wrap, when it found nothing ahead (and was neither stopped nor refused),
// the same with find first over only what it left out: every search of the plugin that starts
// over from the top (the end backwards). find runs one request.
template <typename Find>
SearchResult FindWrapping(const SearchRequest& request, bool wrap, Find&& find)
{
    const SearchResult ahead = find(request);
    if (!wrap || ahead.Found || ahead.Stopped || ahead.BadExpression) return ahead;
    SearchRequest again = request;
    again.Flags |= SearchFindFirst;
    again.Until = ahead.From;
    return find(again);
}

// Regular-expression search (ECMAScript), each line on its own without its break, on a worker
// with a large stack; Esc stops it. The calling thread waits without pumping messages.
SearchResult FindRegex(const Document* doc, const SearchRequest& request);
// The same search run on the big-stack worker that context belongs to; its Stop, and the
// watch's, end it as stopped.
SearchResult FindRegexOnWorker(const BigStackContext& context, const Document* doc, const SearchRequest& request,
                               SearchWatch* watch);

// The regular-expression search gives up (GaveUp) once the matcher has read the text this many
// times over, beyond a fixed allowance: a budget for the whole search that grows with the text,
// so that an expression that backtracks on every line ends as surely as one that runs away on
// a single line. Real expressions on real text read each unit a few times.
inline constexpr std::int64_t kRegexReadsPerUnit = 64;
inline constexpr std::int64_t kRegexReadAllowance = std::int64_t{1} << 26;

// Asked every 50 ms while a regular-expression search runs; true stops it. The default asks
// whether Esc is down. Tests put a probe of their own; null restores the default.
using SearchStopProbe = bool (*)();
void SetSearchStopProbe(SearchStopProbe probe);

// Asks the stop probe (Esc down, or the test's) now: for the repetitions of a counted search,
// which stop as one search does.
bool SearchStopAsked();
// Drops the Esc presses waiting in the queue once they stopped a search, so that they do not
// reach the host, which would close; any other key waiting behind them stays.
void DropSearchStopKeys();

} // namespace orlix
