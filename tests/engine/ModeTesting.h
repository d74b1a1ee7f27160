#pragma once
// Shared checks of the line tokenizers: styled runs as letters, the state-only invariant and
// the growth check on hostile lines.

#include "StyleLetters.h"
#include "Timing.h"

#include "engine/LineState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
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

// Hostile lines must cost time linear in their length: lines of 25,000 characters against lines
// of 400,000 (16 times longer), see Timing.h.
inline void ExpectLinear(const char* what, const LineTokenizer& tokenize,
                         const std::function<std::wstring(size_t)>& makeLine, LineState state = 0)
{
    ExpectLinearAt(what, 25'000, [&](size_t n) -> std::function<void()> {
        auto line = std::make_shared<const std::wstring>(makeLine(n));
        EXPECT_GE(line->size(), n * 9 / 10) << what;
        auto styles = std::make_shared<std::vector<std::uint8_t>>(line->size());
        return [&tokenize, line, styles, state] {
            LineState s = state;
            std::fill(styles->begin(), styles->end(), 0);
            tokenize(line->data(), static_cast<int>(line->size()), s, styles->data());
            s = state;
            tokenize(line->data(), static_cast<int>(line->size()), s, nullptr);
        };
    });
}

} // namespace orlix::test
