#pragma once
// Scans of a text for the first of a few characters, sixteen characters a step where the
// processor has the instructions for it: the passes that build a Document read every character
// once, and most of them are none of the few.

#include "defs/CharSet.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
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

#if defined(__SSE2__)
// The sixteen characters from t as signed bytes: from U+0080 up 0x7F, from U+8000 up 0x80 to
// 0xFF, so a byte below 0x7F matches only its own character.
inline __m128i AsciiBytes16(const wchar_t* t)
{
    return _mm_packs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 8)));
}

// The same for 32 characters, for a caller compiled for AVX2: the pack works within halves, so
// its quarters are put in order.
[[gnu::target("avx2")]] inline __m256i AsciiBytes32(const wchar_t* t)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 16));
    return _mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8);
}
#endif

// Sixteen characters read once, and the bits of those among them that are one character below
// 0x80: the passes that follow a few characters at a time (a quote's parity, line breaks, tags)
// look at a block's masks rather than at each character.
class AsciiBlock16 {
public:
    static constexpr size_t kSize = 16;

    explicit AsciiBlock16(const wchar_t* t)
#if defined(__SSE2__)
        : bytes_(AsciiBytes16(t))
#else
        : t_(t)
#endif
    {
    }

    // Bit k is set where the block's character k is c, which is below 0x80.
    unsigned Mask(char c) const
    {
#if defined(__SSE2__)
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes_, _mm_set1_epi8(c))));
#else
        unsigned mask = 0;
        for (size_t k = 0; k < kSize; ++k) mask |= static_cast<unsigned>(t_[k] == static_cast<wchar_t>(c)) << k;
        return mask;
#endif
    }

private:
#if defined(__SSE2__)
    __m128i bytes_;
#else
    const wchar_t* t_;
#endif
};

// Whether the passes over a whole text take AVX2, POPCNT and BMI1 (TZCNT, BLSR): a third of the
// instructions a chunk costs without them in the line index. The processors of the last decade
// have them, and each pass reads the same without. The 32-bit build keeps to its SSE2 paths: the
// wider ones are tuned and measured for the sixteen vector registers of the 64-bit build.
inline bool HasNewerInstructions()
{
#if defined(__x86_64__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
    }();
    return has;
#else
    return false;
#endif
}

// Bit k of the answer is the parity of bits 0 to k of m.
inline std::uint64_t PrefixParity64(std::uint64_t m)
{
    for (unsigned shift = 1; shift < 64; shift *= 2) m ^= m << shift;
    return m;
}

} // namespace orlix
