#pragma once
// Shared checks of the line tokenizers: styled runs as letters, the state-only invariant and
// the linear-time check on hostile lines.

#include "StyleLetters.h"

#include "engine/LineState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orlix::test {

// A tokenizer of one mode, bound to its Lang: (line, length, state, styles).
using LineTokenizer = std::function<void(const wchar_t*, int, LineState&, std::uint8_t*)>;

struct Tokenized {
    std::string letters;
    LineState state = 0;
};

inline Tokenized RunStyled(const LineTokenizer& tokenize, std::wstring_view line, LineState state)
{
    std::vector<std::uint8_t> styles(line.size(), 0);
    tokenize(line.data(), static_cast<int>(line.size()), state, styles.data());
    return {StyleLetters(styles), state};
}

inline LineState RunStateOnly(const LineTokenizer& tokenize, std::wstring_view line, LineState state)
{
    tokenize(line.data(), static_cast<int>(line.size()), state, nullptr);
    return state;
}

// Tokenizes lines in order, as a document does, checking at every line that the state-only pass
// gives the state of the styled pass. Returns the letters of each line.
inline std::vector<std::string> RunDocument(const LineTokenizer& tokenize,
                                            const std::vector<std::wstring>& lines, LineState state,
                                            LineState* endState = nullptr)
{
    std::vector<std::string> out;
    for (const std::wstring& line : lines) {
        const LineState stateOnly = RunStateOnly(tokenize, line, state);
        const Tokenized styled = RunStyled(tokenize, line, state);
        EXPECT_EQ(stateOnly, styled.state) << "state-only and styled passes differ on a line";
        out.push_back(styled.letters);
        state = styled.state;
    }
    if (endState) *endState = state;
    return out;
}

struct StyledCase {
    std::wstring line;
    LineState start;
    std::string letters;
    LineState end;
};

// Checks a table: letters and end state of each line, and the state-only invariant.
inline void ExpectCases(const LineTokenizer& tokenize, const std::vector<StyledCase>& cases)
{
    for (const StyledCase& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        const Tokenized styled = RunStyled(tokenize, c.line, c.start);
        EXPECT_EQ(styled.letters, c.letters);
        EXPECT_EQ(styled.state, c.end);
        EXPECT_EQ(RunStateOnly(tokenize, c.line, c.start), styled.state);
    }
}

inline std::wstring Repeat(std::wstring_view unit, size_t times)
{
    std::wstring s;
    s.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i) s += unit;
    return s;
}

// Backtick runs of lengths 1, 2, 3, ... separated by a letter, up to about length characters:
// every run searches for a closer of its own length, which never comes.
inline std::wstring GrowingBacktickRuns(size_t length, std::wstring_view lead = L"x ")
{
    std::wstring s(lead);
    for (size_t n = 1; s.size() + n + 1 <= length; ++n) {
        s.append(n, L'`');
        s += L'a';
    }
    return s;
}

// Best of a few runs, in seconds.
inline double SecondsFor(const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

// Hostile lines must cost time linear in their length. Compares a line of about 25,000
// characters with one of 400,000 (16 times longer): a quadratic rule is 256 times slower there,
// one that rescans once per distinct run length about 64 times; linear stays near 16. Timing on
// a shared machine is noisy, so a long line that is simply fast passes outright.
inline void ExpectLinear(const char* what, const LineTokenizer& tokenize,
                         const std::function<std::wstring(size_t)>& makeLine, LineState state = 0)
{
    constexpr size_t kSmall = 25'000;
    constexpr size_t kLarge = 400'000;
    constexpr double kFastEnough = 0.03;   // seconds for the long line that need no ratio
    constexpr double kMaxRatio = 32.0;
    constexpr double kSmallLimit = 0.2;    // seconds: already hopeless at the short length
    const std::wstring small = makeLine(kSmall);
    const std::wstring large = makeLine(kLarge);
    ASSERT_GE(large.size(), kLarge * 9 / 10) << what;
    std::vector<std::uint8_t> styles(large.size());
    const auto runOn = [&tokenize, &styles, state](const std::wstring* line) {
        return [&tokenize, &styles, state, line] {
            LineState s = state;
            std::fill(styles.begin(), styles.begin() + static_cast<std::ptrdiff_t>(line->size()), 0);
            tokenize(line->data(), static_cast<int>(line->size()), s, styles.data());
            s = state;
            tokenize(line->data(), static_cast<int>(line->size()), s, nullptr);
        };
    };
    const double tSmall = SecondsFor(runOn(&small));
    ASSERT_LT(tSmall, kSmallLimit) << what << ": " << tSmall << " s for " << small.size() << " characters";
    const double tLarge = SecondsFor(runOn(&large));
    if (tLarge < kFastEnough) return;
    EXPECT_LT(tLarge / std::max(tSmall, 1e-6), kMaxRatio)
        << what << ": " << tSmall << " s for " << small.size() << " characters, " << tLarge << " s for "
        << large.size();
}

// Work on an input of size n and of 4n must take about 4 times as long; a quadratic rule takes
// 16. prepare(n) builds the input outside the timing and returns the work on it. A large run
// that is simply fast passes outright, as timing on a shared machine is noisy.
inline void ExpectLinearAt(const char* what, size_t n,
                           const std::function<std::function<void()>(size_t)>& prepare)
{
    constexpr double kFastEnough = 0.03;  // seconds for the 4n run that need no ratio
    constexpr double kMaxRatio = 9.0;
    constexpr double kSmallLimit = 0.5;   // seconds: already hopeless at size n
    const auto small = prepare(n);
    const double tSmall = SecondsFor(small);
    ASSERT_LT(tSmall, kSmallLimit) << what << ": " << tSmall << " s at " << n;
    const auto large = prepare(4 * n);
    const double tLarge = SecondsFor(large);
    if (tLarge < kFastEnough) return;
    EXPECT_LT(tLarge / std::max(tSmall, 1e-6), kMaxRatio)
        << what << ": " << tSmall << " s at " << n << ", " << tLarge << " s at " << 4 * n;
}

} // namespace orlix::test
