// Running a search: its passes, the remembered last search, and the wait for the worker that
// matches while the windows keep answering.
#include "plugin/Viewer.h"

#include "plugin/WorkerPump.h"
#include "uilang/UiText.h"

#include <algorithm>
#include <optional>

namespace orlix {

namespace {

// Start positions a plain search tries on this thread before it hands the rest to a worker: a
// fraction of a millisecond, and the next hit of most searches lies within them.
constexpr std::int64_t kInlineSpan = 1 << 18;
// A search that ends within this time shows no progress, and the progress shown changes at most
// this often.
constexpr ULONGLONG kProgressDelayMs = 250;
constexpr ULONGLONG kProgressIntervalMs = 250;

std::int32_t PercentOf(std::int64_t reached, std::size_t size)
{
    if (reached <= 0 || size == 0) return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(100, reached * 100 / static_cast<std::int64_t>(size)));
}

// A plain search tries the start positions near its start on this thread first: the hit, or a
// miss that leaves nothing to wrap to; nothing when the rest needs a worker.
std::optional<SearchResult> FindPlainNearby(const Document* doc, const SearchRequest& request, bool wrap)
{
    if (request.Flags & SearchRegex) return std::nullopt;
    SearchRequest nearby = request;
    nearby.Span = kInlineSpan;
    const SearchResult hit = FindPlain(doc, nearby);
    // A miss over the whole range still wraps: the worker repeats the short first pass.
    if (hit.Found || (!hit.Partial && !wrap)) return hit;
    return std::nullopt;
}

}  // namespace

std::wstring StatusActivity::Text() const
{
    switch (What) {
    case Kind::None: break;
    case Kind::Searching: return UiText(L"Suche l\u00e4uft\u2026 ", L"Searching\u2026 ") + std::to_wstring(Percent) + L" %";
    case Kind::SearchStopped: return UiText(L"Suche abgebrochen", L"Search stopped");
    case Kind::SearchAbandoned: return UiText(L"Suche aufgegeben", L"Search abandoned");
    case Kind::Printing:
        return UiText(L"Drucke Seite ", L"Printing page ") + FormatThousands(static_cast<std::uint64_t>(Page)) +
               UiText(L" von ", L" of ") + FormatThousands(static_cast<std::uint64_t>(Pages));
    case Kind::PrintStopped: return UiText(L"Drucken abgebrochen", L"Printing stopped");
    }
    return {};
}

void Viewer::ShowActivity(const StatusActivity& activity)
{
    if (activity == StatusBarActivity) return;
    StatusBarActivity = activity;
    InvalidateStatusBar();
}

// What a search that waits for its worker shares with it and with a newer search.
struct Viewer::WaitingSearch {
    WaitingSearch(std::shared_ptr<const Document> doc, const SearchRequest& request) : Doc(std::move(doc)), Request(request)
    {
        Watch.Stop = &Stop;
    }

    std::shared_ptr<const Document> Doc;
    SearchRequest Request;
    SearchWatch Watch;
    SearchResult Result;
    std::atomic<bool> Stop{false};
    bool ByUser = false;    // Esc, or the stop probe
    bool Replaced = false;  // a newer search, or the window went

    void StopByUser()
    {
        ByUser = true;
        Stop.store(true);
    }
    void StopReplaced()
    {
        Replaced = true;
        Stop.store(true);
    }

    // Runs the search on a worker while this thread dispatches messages; false when no worker
    // could start.
    bool Run(Viewer& viewer, const BusyScope& busy, bool wrap);
    // What the wait does between messages: Esc, the stop probe and a window that went stop the
    // search, and the status bar shows how far it got.
    PumpHooks WaitHooks(Viewer& viewer, const BusyScope& busy);
    // The result for the caller, the status bar's last word on the search and the viewer's
    // record of why it stopped.
    SearchResult Finish(Viewer& viewer, const BusyScope& busy);
};

bool Viewer::WaitingSearch::Run(Viewer& viewer, const BusyScope& busy, bool wrap)
{
    const bool regex = (Request.Flags & orlix::SearchRegex) != 0;
    BigStackTask task([this, regex, wrap](const BigStackContext& context) {
        const Document* text = Doc.get();
        Result = FindWrapping(Request, wrap, [&](const SearchRequest& r) {
            return regex ? FindRegexOnWorker(context, text, r, &Watch) : FindPlain(text, r, &Watch);
        });
    });
    if (!task.Started()) return false;
    PumpUntilEnded(static_cast<HANDLE>(task.EndedHandle()), WaitHooks(viewer, busy));
    return true;
}

PumpHooks Viewer::WaitingSearch::WaitHooks(Viewer& viewer, const BusyScope& busy)
{
    PumpHooks hooks;
    hooks.EscapeWindow = viewer.MainWindow();
    hooks.OnEscape = [this] { StopByUser(); };
    hooks.AfterMessage = [this, &busy] {
        if (busy.DeletePending()) StopReplaced();
    };
    hooks.OnTick = [this, &viewer, &busy, started = GetTickCount64(), shownAt = ULONGLONG{0},
                    probedAt = ULONGLONG{0}]() mutable {
        if (Stop.load()) return;
        // The stop probe is a call into the system: once a tick, not at every message.
        const ULONGLONG probeTime = GetTickCount64();
        const bool probe = probeTime - probedAt >= kPumpTickMs;
        if (probe) probedAt = probeTime;
        if (probe && SearchStopAsked()) {
            StopByUser();
            return;
        }
        // A few times a second: each change repaints the bars.
        const ULONGLONG now = GetTickCount64();
        if (now - started < kProgressDelayMs || now - shownAt < kProgressIntervalMs || busy.DeletePending()) return;
        shownAt = now;
        StatusActivity progress;
        progress.What = StatusActivity::Kind::Searching;
        progress.Percent = PercentOf(Watch.Reached.load(), Doc->Text.size());
        viewer.ShowActivity(progress);
    };
    return hooks;
}

SearchResult Viewer::WaitingSearch::Finish(Viewer& viewer, const BusyScope& busy)
{
    if (busy.DeletePending()) Replaced = true;
    // Esc presses of the host's windows that the stop probe saw are not the host's to act on.
    if (ByUser) DropSearchStopKeys();
    // A text changed meanwhile (another file, a rebuild) has no place for the hit.
    const bool moved = !Replaced && viewer.FormattedOrPlainShared() != Doc;
    StatusActivity end;
    if (Replaced) {
        viewer.LastStop = SearchStop::Replaced;
    } else if (ByUser || moved || Result.Stopped) {
        viewer.LastStop = SearchStop::ByUser;
        end.What = StatusActivity::Kind::SearchStopped;
    } else if (Result.GaveUp) {
        end.What = StatusActivity::Kind::SearchAbandoned;
    }
    if (!Replaced && (viewer.StatusBarActivity.IsSearch() || end.What != StatusActivity::Kind::None))
        viewer.ShowActivity(end);
    if (Replaced || ByUser || moved) {
        SearchResult stopped;
        stopped.Stopped = true;
        return stopped;
    }
    return Result;
}

SearchResult Viewer::FindWaiting(const Document* doc, const SearchRequest& request, bool wrap)
{
    // A newer search stops the one that waits, however it runs itself.
    if (Waiting) Waiting->StopReplaced();
    std::shared_ptr<const Document> shown = FormattedOrPlainShared();
    if (!MainWindow() || !doc || doc != shown.get()) return ViewerBase::FindWaiting(doc, request, wrap);
    if (const std::optional<SearchResult> hit = FindPlainNearby(doc, request, wrap)) return *hit;

    BusyScope busy(*this);
    WaitingSearch search(std::move(shown), request);
    WaitingSearch* const outer = Waiting;
    Waiting = &search;
    const bool ran = search.Run(*this, busy, wrap);
    Waiting = outer;
    if (ran) return search.Finish(*this, busy);
    // No worker: a plain search runs here, an expression has none to run on.
    if (!(request.Flags & orlix::SearchRegex)) return ViewerBase::FindWaiting(doc, request, wrap);
    SearchResult failed;
    failed.BadExpression = true;
    failed.GaveUp = true;
    return failed;
}

// Keeps the regular-expression error as the search field shows it: set by a bad expression,
// cleared by a good one, untouched by plain searches and stopped ones.
SearchResult Viewer::SearchAndShow(const std::wstring& pattern, std::uint32_t flags, bool wrap)
{
    const SearchResult result = FindWaiting(View.ViewedDocument(), View.RequestFor(pattern, flags), wrap);
    if (result.Stopped) {
        if (LastStop == SearchStop::None) LastStop = SearchStop::ByUser;  // the stop probe, waiting at once
        return result;
    }
    if (flags & orlix::SearchRegex) RegexError = result.BadExpression;
    View.ShowHit(result);
    return result;
}

bool Viewer::FindOnce(const wchar_t* text, std::uint32_t flags)
{
    LastStop = SearchStop::None;
    if (!text) return false;
    const BusyScope busy(*this);
    return SearchAndShow(text, flags, false).Found;
}

bool Viewer::RunSearch(const wchar_t* text, std::uint32_t flags)
{
    LastStop = SearchStop::None;
    if (!text) return false;
    // The window may go while the search waits: the viewer outlives this call.
    const BusyScope busy(*this);
    if (StatusBarActivity.IsSearch()) ShowActivity({});
    const std::wstring pattern = text;
    const bool regexError = RegexError;
    // From the selection, then with find first only over what that left out; one worker for both.
    const SearchResult result =
        SearchAndShow(pattern, flags & ~std::uint32_t{SearchFindFirst}, (flags & SearchFindFirst) != 0);
    // The user's stop changes nothing; a newer search has set what it found.
    if (result.Stopped && LastStop != SearchStop::Replaced) RegexError = regexError;
    if (!result.Found) return false;
    LastSearchText = pattern;
    LastSearchFlags = static_cast<std::int32_t>(flags & ~std::uint32_t{SearchFindFirst});
    LastMatchStart = View.SelectionStart();
    LastMatchEnd = View.SelectionEnd();
    return true;
}

bool Viewer::LastSearch(std::wstring& text, std::uint32_t& flags) const
{
    if (LastSearchText.empty()) return false;
    text = LastSearchText;
    flags = static_cast<std::uint32_t>(LastSearchFlags);
    return true;
}

} // namespace orlix
