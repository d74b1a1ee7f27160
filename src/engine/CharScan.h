#pragma once
// Scans of a text for the first of a few characters, sixteen characters a step where the
// processor has the instructions for it: the passes that build a Document read every character
// once, and most of them are none of the few.

#include "defs/CharSet.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orlix {

// A set of characters to stop at: up to kMaxFast of them are compared side by side, more are
// looked up one character at a time.
class StopChars {
public:
    static constexpr int kMaxFast = 4;

    void Add(wchar_t c)
    {
        for (int i = 0; i < count_; ++i)
            if (chars_[i] == c) return;
        all_ += c;
        if (count_ < kMaxFast) chars_[count_] = c;
        ++count_;
        if (count_ > kMaxFast) set_ = all_;
    }
    bool empty() const { return count_ == 0; }

    // The first position in [from, to) holding one of the characters, or to.
    size_t Find(const wchar_t* t, size_t from, size_t to) const
    {
        switch (count_) {
        case 0: return to;
        case 1: return FindAmong<1>(t, from, to);
        case 2: return FindAmong<2>(t, from, to);
        case 3: return FindAmong<3>(t, from, to);
        case 4: return FindAmong<4>(t, from, to);
        default:
            while (from < to && !set_.Contains(t[from])) ++from;
            return from;
        }
    }

private:
    template <int K>
    size_t FindAmong(const wchar_t* t, size_t i, size_t to) const
    {
#if defined(__SSE2__)
        __m128i wanted[K];
        for (int k = 0; k < K; ++k) wanted[k] = _mm_set1_epi16(static_cast<short>(chars_[k]));
        for (; i + 16 <= to; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 8));
            __m128i ha = _mm_cmpeq_epi16(a, wanted[0]), hb = _mm_cmpeq_epi16(b, wanted[0]);
            for (int k = 1; k < K; ++k) {
                ha = _mm_or_si128(ha, _mm_cmpeq_epi16(a, wanted[k]));
                hb = _mm_or_si128(hb, _mm_cmpeq_epi16(b, wanted[k]));
            }
            const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ha, hb)));
            if (hits) return i + static_cast<size_t>(__builtin_ctz(hits));
        }
#endif
        for (; i < to; ++i)
            for (int k = 0; k < K; ++k)
                if (t[i] == chars_[k]) return i;
        return to;
    }

    wchar_t chars_[kMaxFast] = {};
    int count_ = 0;
    std::wstring all_;
    CharSet set_;
};

} // namespace orlix
