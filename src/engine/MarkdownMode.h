#pragma once
// Markdown mode: block rules (fences, headings, breaks, quotes, list markers, table cells) per
// line, then inline rules (emphasis, escapes, code spans, links, autolinks and tags). Only an
// open fenced code block is carried to the next line.
//
// Markdown LineState (0 outside a fence):
//   0     inside a fenced code block
//   1-7   0
//   8-15  length of the opening fence, 3-255 (longer fences stored as 255)
//   16-23 the fence character: a backtick or '~'
//   24-31 0

#include "defs/CharClass.h"
#include "engine/LineState.h"

#include <cstdint>

namespace orlix {

namespace markdown_state {
constexpr LineState kFenceBit = 1;
constexpr int kMinFence = 3;       // shorter backtick or '~' runs open no fence
constexpr int kMaxFenceLength = 255;  // the length field has 8 bits
inline bool InFence(LineState s) { return (s & kFenceBit) != 0; }
inline int FenceLength(LineState s) { return static_cast<int>((s >> 8) & 0xFF); }
inline wchar_t FenceChar(LineState s) { return static_cast<wchar_t>((s >> 16) & 0xFF); }
inline LineState MakeFence(wchar_t fenceChar, int length)
{
    const int stored = length < kMaxFenceLength ? length : kMaxFenceLength;
    return kFenceBit | (static_cast<LineState>(stored) << 8) |
           ((static_cast<LineState>(fenceChar) & 0xFF) << 16);
}
} // namespace markdown_state

// Where a fence of the line would start: after up to four leading blanks (tabs do not count).
inline int FenceStart(const wchar_t* line, int length)
{
    constexpr int kMaxIndent = 4;
    int p = 0;
    while (p < length && p < kMaxIndent && line[p] == L' ') ++p;
    return p;
}

// A backtick or '~' stands where a fence would start: only such a line opens or closes a fence.
inline bool FenceAt(const wchar_t* line, int length, int p)
{
    return p < length && (line[p] == L'`' || line[p] == L'~');
}

// How many copies of c follow one another from from on.
inline int RunLength(const wchar_t* line, int length, int from, wchar_t c)
{
    int e = from;
    while (e < length && line[e] == c) ++e;
    return e - from;
}

// What of a line with a backtick or '~' at p, where its fence would start (FenceAt), decides
// how it changes the state, never 0: the length of that character's run (capped as a fence's
// stored length is, which compares alike), the character, and whether only blanks follow the
// run up to the line's break or end.
namespace fence_line {
constexpr std::uint16_t kLength = 0xFF, kTilde = 0x100, kBlankAfter = 0x200;
}
inline std::uint16_t DescribeFenceLine(const wchar_t* line, int length, int p)
{
    const wchar_t c = line[p];
    const int r = RunLength(line, length, p, c);
    std::uint16_t d = static_cast<std::uint16_t>(r < markdown_state::kMaxFenceLength ? r : markdown_state::kMaxFenceLength);
    if (c == L'~') d |= fence_line::kTilde;
    for (int e = p + r;; ++e) {
        if (e == length || line[e] == L'\n' || line[e] == L'\r') return d | fence_line::kBlankAfter;
        if (!IsSpace(line[e])) return d;
    }
}

// The state at the end of a fence line so described, from state at its start: a run of at
// least kMinFence of its character opens a fence; in a fence, a run of its character as long as
// the opening one or longer, with only blanks after it, closes it; any other such line keeps a
// fence open and leaves none open.
inline LineState StepFenceLine(std::uint16_t d, LineState state)
{
    const int r = d & fence_line::kLength;
    const wchar_t c = d & fence_line::kTilde ? L'~' : L'`';
    if (!markdown_state::InFence(state)) return r >= markdown_state::kMinFence ? markdown_state::MakeFence(c, r) : 0;
    if (r < markdown_state::kMinFence || c != markdown_state::FenceChar(state) || r < markdown_state::FenceLength(state))
        return state;
    return d & fence_line::kBlankAfter ? 0 : state;
}

inline LineState FenceLineState(const wchar_t* line, int length, int p, LineState state)
{
    return StepFenceLine(DescribeFenceLine(line, length, p), state);
}

// DescribeFenceLine of the line that starts at start of text[0, n), 0 when it has no fence
// character where its fence would start: what the line index keeps of such lines.
inline std::uint16_t ReadFenceLine(const wchar_t* text, size_t n, size_t start)
{
    const wchar_t* line = text + start;
    const int length = static_cast<int>(n - start);
    const int p = FenceStart(line, length);
    return FenceAt(line, length, p) ? DescribeFenceLine(line, length, p) : 0;
}

// Tokenizes one line; state is read at the start and replaced by the state at the end.
// styles is absent (state only) or one pre-filled byte per character of the line.
void TokenizeMarkdown(const wchar_t* line, int length, LineState& state, std::uint8_t* styles);

// The inline rules from start to the line end; styles must be present.
void TokenizeMarkdownInline(const wchar_t* line, int length, int start, std::uint8_t* styles);

// The first position at or after from where a run of exactly n copies of c starts, or -1.
// A longer run never matches, and the search does not look inside one.
int FindRun(const wchar_t* line, int length, int from, wchar_t c, int n);

} // namespace orlix
