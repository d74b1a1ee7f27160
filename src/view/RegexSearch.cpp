// Regular-expression search. libstdc++'s matcher recurses once per character and never gives up
// on its own, so the whole search runs on the big-stack worker and reads the text through an
// iterator that throws a regex error when the stack runs low, when one line takes too long or
// when the user stops the search.
#include "view/TextSearch.h"

#include "engine/BigStackWorker.h"
#include "uilang/AsciiCase.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <regex>
#include <string>

namespace orlix {

namespace {

// Time one line may take before the engine counts as having given up on it.
constexpr ULONGLONG kLineBudgetMs = 1000;
// Reads between checks of the clock and of the stop request (the stack is checked on each).
constexpr std::uint32_t kReadsPerCheck = 4096;

std::atomic<SearchStopProbe> g_stopProbe{nullptr};

bool EscapeDown() { return GetAsyncKeyState(VK_ESCAPE) & 0x8000; }

// The system's lower- and upper-case mappings of every code unit, each read in one call.
struct CaseTables {
    wchar_t Lower[0x10000];
    wchar_t Upper[0x10000];
};

const CaseTables& SystemCase()
{
    static CaseTables tables;
    static std::once_flag once;
    std::call_once(once, [] {
        for (unsigned c = 0; c < 0x10000; ++c) tables.Lower[c] = tables.Upper[c] = static_cast<wchar_t>(c);
        CharLowerBuffW(tables.Lower, 0x10000);
        CharUpperBuffW(tables.Upper, 0x10000);
    });
    return tables;
}

// Case folding of a case-insensitive expression: the ASCII letters, and from U+0100 up the
// system's mapping; U+0080 to U+00FF stay as they are.
wchar_t FoldLower(wchar_t c, const CaseTables& tables)
{
    const auto u = static_cast<std::uint16_t>(c);
    if (u < 0x80) return AsciiLower(c);
    return u < 0x100 ? c : tables.Lower[u];
}

wchar_t FoldUpper(wchar_t c, const CaseTables& tables)
{
    const auto u = static_cast<std::uint16_t>(c);
    if (u < 0x80) return u >= L'a' && u <= L'z' ? static_cast<wchar_t>(u - 0x20) : c;
    return u < 0x100 ? c : tables.Upper[u];
}

// The matcher tests a character against a range by the case mappings of its locale's ctype
// facet: this one maps by the rule above, so that ranges fold as literals do.
class FoldingCtype final : public std::ctype<wchar_t> {
public:
    FoldingCtype() : tables_(SystemCase()) {}

protected:
    char_type do_tolower(char_type c) const override { return FoldLower(c, tables_); }
    char_type do_toupper(char_type c) const override { return FoldUpper(c, tables_); }
    const char_type* do_tolower(char_type* low, const char_type* high) const override
    {
        for (; low < high; ++low) *low = FoldLower(*low, tables_);
        return high;
    }
    const char_type* do_toupper(char_type* low, const char_type* high) const override
    {
        for (; low < high; ++low) *low = FoldUpper(*low, tables_);
        return high;
    }

private:
    const CaseTables& tables_;
};

// A table instead of the locale's facet per character keeps case-insensitive matching near the
// speed of case-sensitive, and bracket tests ask a facet looked up once instead of the locale
// once per character.
struct SearchRegexTraits : std::regex_traits<wchar_t> {
    SearchRegexTraits() : tables_(SystemCase()) { imbue(getloc()); }

    wchar_t translate_nocase(wchar_t c) const { return FoldLower(c, tables_); }

    // As the standard traits answer, with the word class's '_'.
    bool isctype(wchar_t c, char_class_type f) const
    {
        return ctype_->is(f._M_base, c) || ((f._M_extended & char_class_type::_S_under) && c == L'_');
    }

    // The key of equivalence classes ([[=a=]]): the text folded by the rule above. libstdc++
    // asks for it on every bracket test, and the locale's collation allocates each time.
    template <typename It>
    string_type transform_primary(It first, It last) const
    {
        string_type key(first, last);
        for (auto& c : key) c = translate_nocase(c);
        return key;
    }

    // The expression compiles under the locale given here, with its case mappings replaced.
    locale_type imbue(locale_type locale)
    {
        locale_type old = std::regex_traits<wchar_t>::imbue(std::locale(locale, new FoldingCtype));
        ctype_ = &std::use_facet<std::ctype<wchar_t>>(getloc());
        return old;
    }

private:
    const CaseTables& tables_;
    const std::ctype<wchar_t>* ctype_ = nullptr;
};

using Expression = std::basic_regex<wchar_t, SearchRegexTraits>;

struct ReadGuard {
    BigStackContext Context;
    SearchWatch* Watch = nullptr;
    std::int64_t Budget = 0;  // reads left for the whole search
    std::uint32_t Reads = 0;
    ULONGLONG Deadline = 0;
    bool OverBudget = false;  // the engine gave up, on a line or over the whole text
    bool StopSeen = false;

    bool StopAsked() const
    {
        return Context.Stop->load(std::memory_order_relaxed) || (Watch && Watch->StopAsked());
    }

    void StartLine(std::int64_t offset)
    {
        if (StopAsked()) Stopped();
        if (Watch) Watch->Reached.store(offset, std::memory_order_relaxed);
        Deadline = GetTickCount64() + kLineBudgetMs;
    }

    void Read()
    {
        if (Context.StackLow(__builtin_frame_address(0))) Fail(std::regex_constants::error_stack);
        if (++Reads % kReadsPerCheck) return;
        if (StopAsked()) Stopped();
        Budget -= kReadsPerCheck;
        if (Budget < 0 || GetTickCount64() > Deadline) {
            OverBudget = true;
            Fail(std::regex_constants::error_complexity);
        }
    }

    [[noreturn]] void Stopped()
    {
        StopSeen = true;
        Fail(std::regex_constants::error_complexity);
    }
    [[noreturn]] static void Fail(std::regex_constants::error_type code) { throw std::regex_error(code); }
};

// The text as the matcher reads it: a pointer that reports every read to the guard.
class GuardedIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = wchar_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const wchar_t*;
    using reference = const wchar_t&;

    GuardedIterator() = default;
    GuardedIterator(const wchar_t* p, ReadGuard* guard) : p_(p), guard_(guard) {}

    reference operator*() const
    {
        guard_->Read();
        return *p_;
    }
    GuardedIterator& operator++() { ++p_; return *this; }
    GuardedIterator operator++(int) { auto old = *this; ++p_; return old; }
    GuardedIterator& operator--() { --p_; return *this; }
    GuardedIterator operator--(int) { auto old = *this; --p_; return old; }
    bool operator==(const GuardedIterator& other) const { return p_ == other.p_; }
    const wchar_t* Pointer() const { return p_; }

private:
    const wchar_t* p_ = nullptr;
    ReadGuard* guard_ = nullptr;
};

using MatchIterator = std::regex_iterator<GuardedIterator, wchar_t, SearchRegexTraits>;

struct LineMatch {
    std::int64_t Start = -1;  // offset in the line
    std::int64_t Length = 0;
};

// Forwards: the first non-empty match from k on; the unit before k is context.
LineMatch FirstMatch(const Expression& re, const wchar_t* line, std::int64_t length, std::int64_t k,
                     ReadGuard& guard)
{
    const auto flags = k > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
    const MatchIterator end;
    for (MatchIterator it(GuardedIterator(line + k, &guard), GuardedIterator(line + length, &guard), re, flags);
         it != end; ++it)
        if (it->length(0) > 0) return {(*it)[0].first.Pointer() - line, it->length(0)};
    return {};
}

// Backwards: the last non-empty match of the whole line that starts below limit.
LineMatch LastMatchBefore(const Expression& re, const wchar_t* line, std::int64_t length, std::int64_t limit,
                          ReadGuard& guard)
{
    LineMatch best;
    const MatchIterator end;
    for (MatchIterator it(GuardedIterator(line, &guard), GuardedIterator(line + length, &guard), re); it != end;
         ++it) {
        const std::int64_t start = (*it)[0].first.Pointer() - line;
        if (start >= limit) break;
        if (it->length(0) > 0) best = {start, it->length(0)};
    }
    return best;
}

}  // namespace

void DropSearchStopKeys()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) {
        const bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP;
        const bool escape = (key && msg.wParam == VK_ESCAPE) || (msg.message == WM_CHAR && msg.wParam == 0x1B);
        if (!escape) break;
        PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
    }
}

void SetSearchStopProbe(SearchStopProbe probe) { g_stopProbe.store(probe); }

bool SearchStopAsked()
{
    const SearchStopProbe probe = g_stopProbe.load();
    return probe ? probe() : EscapeDown();
}

SearchResult FindRegexOnWorker(const BigStackContext& context, const Document* doc, const SearchRequest& request,
                               SearchWatch* watch)
{
    SearchResult result;
    if (!doc || request.Pattern.empty()) return result;
    if (request.Pattern.size() > kMaxRegexPattern) {
        result.BadExpression = true;
        return result;
    }
    const auto n = static_cast<std::int64_t>(doc->Text.size());
    const bool backwards = request.Flags & SearchBackwards;
    std::int64_t s;
    if (request.Flags & SearchFindFirst) s = backwards ? n : 0;
    else s = backwards ? request.SelectionStart() : request.ForwardStart();
    result.From = s;

    const std::int32_t lines = doc->LineCount();
    const std::int32_t startLine = doc->LineFromOffset(static_cast<std::uint64_t>(std::min(s, n)));
    // A repeat with find first visits only the lines its first pass left out (and that pass's
    // start line again).
    std::int32_t first = 0, lastLine = lines - 1;
    if (request.Until >= 0) {
        const std::int32_t until = doc->LineFromOffset(static_cast<std::uint64_t>(std::min(request.Until, n)));
        if (backwards) first = until;
        else lastLine = until;
    }

    ReadGuard guard{context, watch, kRegexReadAllowance + kRegexReadsPerUnit * n};
    try {
        auto syntax = std::regex_constants::ECMAScript;
        if (!(request.Flags & SearchMatchCase)) syntax |= std::regex_constants::icase;
        const Expression re(request.Pattern.begin(), request.Pattern.end(), syntax);
        const int step = backwards ? -1 : 1;
        for (std::int32_t line = startLine; line >= first && line <= lastLine; line += step) {
            const std::int64_t length = doc->LineLength(line);
            if (length == 0 || length > kMaxRegexLine) continue;
            const auto l = static_cast<std::int64_t>(doc->LineStarts[line]);
            const wchar_t* text = doc->Text.c_str() + l;
            LineMatch match;
            guard.StartLine(l);
            if (!backwards) {
                const std::int64_t k = line == startLine && s > l ? s - l : 0;
                if (k >= length) continue;
                match = FirstMatch(re, text, length, k, guard);
            } else {
                std::int64_t limit = length;
                if (line == startLine) {
                    if (s <= l) continue;
                    limit = s - l;
                }
                match = LastMatchBefore(re, text, length, limit, guard);
            }
            if (match.Start >= 0) {
                result.Found = true;
                result.Start = static_cast<std::uint64_t>(l + match.Start);
                result.Length = static_cast<std::uint64_t>(match.Length);
                return result;
            }
        }
    } catch (const std::regex_error&) {
        if (guard.StopSeen) {
            SearchResult stopped;
            stopped.Stopped = true;
            return stopped;
        }
        result.BadExpression = true;
        result.GaveUp = guard.OverBudget;
    } catch (...) {
        result.BadExpression = true;  // out of memory in the matcher
        result.GaveUp = true;
    }
    if (result.BadExpression) {
        SearchResult failed;
        failed.BadExpression = true;
        failed.GaveUp = result.GaveUp;
        return failed;
    }
    return result;
}

SearchResult FindRegex(const Document* doc, const SearchRequest& request)
{
    SearchResult result;
    const auto work = [&](const BigStackContext& context) { result = FindRegexOnWorker(context, doc, request, nullptr); };
    const SearchStopProbe probe = g_stopProbe.load();
    const BigStackOutcome outcome = RunOnBigStack(work, probe ? probe : EscapeDown);
    if (outcome == BigStackOutcome::Stopped || result.Stopped) {
        DropSearchStopKeys();
        SearchResult stopped;
        stopped.Stopped = true;
        return stopped;
    }
    if (outcome == BigStackOutcome::NoThread) {
        SearchResult failed;
        failed.BadExpression = true;
        failed.GaveUp = true;
        return failed;
    }
    return result;
}

} // namespace orlix
