// Plain search. Candidates are found by comparing two units of the pattern at once over eight
// text positions (SSE2 where the target has it); each candidate is then compared in full. When
// the full comparisons cost too much for the positions passed (a text that nearly matches
// everywhere), the rest of the range is searched with Knuth-Morris-Pratt, so the cost stays
// linear whatever the text and the pattern.
#include "view/TextSearch.h"

#include "uilang/AsciiCase.h"

#include <algorithm>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace orlix {

namespace {

// Units compared in full per position passed, beyond a fixed allowance, before a scan falls back
// to the linear search; real texts stay far below it.
constexpr std::int64_t kVerifyPerPosition = 8;
constexpr std::int64_t kVerifyAllowance = 1 << 16;
// Start positions scanned between looks at a watch's stop and reports of the place reached:
// well under a millisecond of scanning.
constexpr std::int64_t kWatchChunk = 1 << 18;

class PlainScan {
public:
    PlainScan(const wchar_t* text, std::int64_t n, std::wstring_view pattern, std::uint32_t flags)
        : t_(text), n_(n), matchCase_(flags & SearchMatchCase), wholeWords_(flags & SearchWholeWords),
          pattern_(pattern)
    {
        if (!matchCase_)
            for (auto& c : pattern_) c = AsciiUpper(c);
        p_ = static_cast<std::int64_t>(pattern_.size());
        // The second unit compared at once: the last one that differs from the first, so that
        // runs of one letter do not make every position a candidate.
        k_ = p_ - 1;
        while (k_ > 0 && pattern_[static_cast<size_t>(k_)] == pattern_[0]) --k_;
        if (k_ == 0) k_ = p_ - 1;
    }

    // The first accepted match start in from..to, ascending, or -1.
    std::int64_t Forward(std::int64_t from, std::int64_t to)
    {
        work_ = 0;
        std::int64_t i = from;
#ifdef __SSE2__
        const Lanes lanes = MakeLanes();
        for (; i + 7 <= to; i += 8) {
            unsigned bits = Candidates(lanes, i);
            while (bits) {
                const std::int64_t pos = i + __builtin_ctz(bits) / 2;
                if (Accept(pos)) return pos;
                if (OverBudget(pos + 1 - from)) return LinearForward(pos + 1, to);
                bits &= bits - 1;
            }
        }
#endif
        for (; i <= to; ++i) {
            if (!UnitMatches(i, 0) || !UnitMatches(i + k_, k_)) continue;
            if (Accept(i)) return i;
            if (OverBudget(i + 1 - from)) return LinearForward(i + 1, to);
        }
        return -1;
    }

    // The first accepted match start in to..from, descending (from ≥ to), or -1.
    std::int64_t Backward(std::int64_t from, std::int64_t to)
    {
        work_ = 0;
        std::int64_t i = from;
#ifdef __SSE2__
        const Lanes lanes = MakeLanes();
        for (; i - 7 >= to; i -= 8) {
            unsigned bits = Candidates(lanes, i - 7);
            while (bits) {
                const int bit = 31 - __builtin_clz(bits);
                const std::int64_t pos = i - 7 + bit / 2;
                if (Accept(pos)) return pos;
                if (OverBudget(from - pos + 1)) return LinearBackward(pos - 1, to);
                bits &= ~(1u << bit);
            }
        }
#endif
        for (; i >= to; --i) {
            if (!UnitMatches(i, 0) || !UnitMatches(i + k_, k_)) continue;
            if (Accept(i)) return i;
            if (OverBudget(from - i + 1)) return LinearBackward(i - 1, to);
        }
        return -1;
    }

private:
    wchar_t Fold(wchar_t c) const { return matchCase_ ? c : AsciiUpper(c); }
    bool UnitMatches(std::int64_t pos, std::int64_t j) const
    {
        return Fold(t_[pos]) == pattern_[static_cast<size_t>(j)];
    }

    bool Accept(std::int64_t pos)
    {
        std::int64_t j = 0;
        while (j < p_ && UnitMatches(pos + j, j)) ++j;
        work_ += j + 1;
        return j == p_ && WordsOk(pos);
    }

    bool WordsOk(std::int64_t pos) const
    {
        if (!wholeWords_) return true;
        if (pos > 0 && IsPlainWordChar(t_[pos - 1])) return false;
        return !(pos + p_ < n_ && IsPlainWordChar(t_[pos + p_]));
    }

    bool OverBudget(std::int64_t passed) const { return work_ > kVerifyAllowance + kVerifyPerPosition * passed; }

    void BuildFailure(const std::wstring& pattern, std::vector<std::int64_t>& failure) const
    {
        failure.assign(pattern.size(), 0);
        std::int64_t q = 0;
        for (size_t i = 1; i < pattern.size(); ++i) {
            while (q > 0 && pattern[i] != pattern[static_cast<size_t>(q)]) q = failure[static_cast<size_t>(q - 1)];
            if (pattern[i] == pattern[static_cast<size_t>(q)]) ++q;
            failure[i] = q;
        }
    }

    std::int64_t LinearForward(std::int64_t from, std::int64_t to)
    {
        std::vector<std::int64_t> failure;
        BuildFailure(pattern_, failure);
        std::int64_t q = 0;
        for (std::int64_t i = from; i < to + p_; ++i) {
            const wchar_t c = Fold(t_[i]);
            while (q > 0 && pattern_[static_cast<size_t>(q)] != c) q = failure[static_cast<size_t>(q - 1)];
            if (pattern_[static_cast<size_t>(q)] == c) ++q;
            if (q == p_) {
                if (WordsOk(i - p_ + 1)) return i - p_ + 1;
                q = failure[static_cast<size_t>(q - 1)];
            }
        }
        return -1;
    }

    std::int64_t LinearBackward(std::int64_t from, std::int64_t to)
    {
        const std::wstring reversed(pattern_.rbegin(), pattern_.rend());
        std::vector<std::int64_t> failure;
        BuildFailure(reversed, failure);
        std::int64_t q = 0;
        for (std::int64_t i = from + p_ - 1; i >= to; --i) {
            const wchar_t c = Fold(t_[i]);
            while (q > 0 && reversed[static_cast<size_t>(q)] != c) q = failure[static_cast<size_t>(q - 1)];
            if (reversed[static_cast<size_t>(q)] == c) ++q;
            if (q == p_) {
                if (WordsOk(i)) return i;
                q = failure[static_cast<size_t>(q - 1)];
            }
        }
        return -1;
    }

#ifdef __SSE2__
    // A text unit x matches a folded pattern unit u when (x | Or) == Value: for a capital letter
    // both cases are accepted by setting bit 5 on both sides (exactly the two cases reach it).
    struct Lanes {
        __m128i Value0, Or0, ValueK, OrK;
    };

    Lanes MakeLanes() const
    {
        const auto lane = [&](wchar_t u, __m128i& value, __m128i& orBits) {
            const bool letter = !matchCase_ && u >= L'A' && u <= L'Z';
            const short bits = letter ? 0x20 : 0;
            orBits = _mm_set1_epi16(bits);
            value = _mm_set1_epi16(static_cast<short>(u | bits));
        };
        Lanes lanes;
        lane(pattern_[0], lanes.Value0, lanes.Or0);
        lane(pattern_[static_cast<size_t>(k_)], lanes.ValueK, lanes.OrK);
        return lanes;
    }

    // Bit 2j set when positions base + j (j < 8) match the pattern at both compared units.
    unsigned Candidates(const Lanes& lanes, std::int64_t base) const
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t_ + base));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t_ + base + k_));
        const __m128i m = _mm_and_si128(_mm_cmpeq_epi16(_mm_or_si128(a, lanes.Or0), lanes.Value0),
                                        _mm_cmpeq_epi16(_mm_or_si128(b, lanes.OrK), lanes.ValueK));
        return static_cast<unsigned>(_mm_movemask_epi8(m)) & 0x5555u;
    }
#endif

    const wchar_t* t_;
    std::int64_t n_;
    bool matchCase_;
    bool wholeWords_;
    std::wstring pattern_;  // folded to upper case unless the case must match
    std::int64_t p_ = 0;
    std::int64_t k_ = 0;
    std::int64_t work_ = 0;
};


// The scan in pieces, with the watch told of the place reached and its stop looked at between
// them; -1 when nothing was found or the scan stopped.
std::int64_t WatchedForward(PlainScan& scan, std::int64_t from, std::int64_t to, SearchWatch* watch, bool& stopped)
{
    if (!watch) return scan.Forward(from, to);
    for (std::int64_t begin = from; begin <= to; begin += kWatchChunk) {
        if (watch->StopAsked()) {
            stopped = true;
            return -1;
        }
        watch->Reached.store(begin, std::memory_order_relaxed);
        const std::int64_t hit = scan.Forward(begin, std::min(to, begin + kWatchChunk - 1));
        if (hit >= 0) return hit;
    }
    return -1;
}

std::int64_t WatchedBackward(PlainScan& scan, std::int64_t from, std::int64_t to, SearchWatch* watch, bool& stopped)
{
    if (!watch) return scan.Backward(from, to);
    for (std::int64_t begin = from; begin >= to; begin -= kWatchChunk) {
        if (watch->StopAsked()) {
            stopped = true;
            return -1;
        }
        watch->Reached.store(begin, std::memory_order_relaxed);
        const std::int64_t hit = scan.Backward(begin, std::max(to, begin - kWatchChunk + 1));
        if (hit >= 0) return hit;
    }
    return -1;
}

}  // namespace

SearchResult FindPlain(const Document* doc, const SearchRequest& request) { return FindPlain(doc, request, nullptr); }

SearchResult FindPlain(const Document* doc, const SearchRequest& request, SearchWatch* watch)
{
    SearchResult result;
    if (!doc) return result;
    const auto n = static_cast<std::int64_t>(doc->Text.size());
    const auto p = static_cast<std::int64_t>(request.Pattern.size());
    if (p == 0 || p > n) return result;

    const bool backwards = request.Flags & SearchBackwards;
    const std::int64_t last = n - p;
    std::int64_t s;
    if (request.Flags & SearchFindFirst) s = backwards ? last : 0;
    else s = backwards ? request.SelectionStart() - 1 : request.ForwardStart();
    // Backwards a start beyond the last fitting position moves back to it; forwards nothing lies
    // ahead then, so the caller's find-first repeat can wrap.
    if (backwards) s = std::min(s, last);
    if (s < 0 || s > last) return result;
    result.From = s;

    PlainScan scan(doc->Text.c_str(), n, request.Pattern, request.Flags);
    std::int64_t hit;
    bool stopped = false;
    if (backwards) {
        std::int64_t low = request.Until >= 0 ? request.Until + 1 : 0;
        if (request.Span >= 0 && s - request.Span + 1 > low) {
            low = s - request.Span + 1;
            result.Partial = true;
        }
        hit = s >= low ? WatchedBackward(scan, s, low, watch, stopped) : -1;
    } else {
        std::int64_t high = request.Until >= 0 ? std::min(last, request.Until - 1) : last;
        if (request.Span >= 0 && s + request.Span - 1 < high) {
            high = s + request.Span - 1;
            result.Partial = true;
        }
        hit = s <= high ? WatchedForward(scan, s, high, watch, stopped) : -1;
    }
    if (stopped) {
        SearchResult none;
        none.Stopped = true;
        return none;
    }
    if (hit < 0) return result;
    result.Found = true;
    result.Partial = false;
    result.Start = static_cast<std::uint64_t>(hit);
    result.Length = static_cast<std::uint64_t>(p);
    return result;
}

} // namespace orlix
