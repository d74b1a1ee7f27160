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

// The state at the end of a line that holds a backtick or '~' at p, where its fence would start
// (FenceAt), from state at its start: a run of at least kMinFence of that character opens a
// fence; in a fence, a run of its character as long as the opening one or longer, with only blanks
// after it, closes it; any other such line keeps a fence open and leaves none open. Inline: the
// state pass steps every fence line through it.
inline LineState FenceLineState(const wchar_t* line, int length, int p, LineState state)
{
    const wchar_t c = line[p];
    const int r = RunLength(line, length, p, c);
    int e = p + r;
    if (!markdown_state::InFence(state)) return r >= markdown_state::kMinFence ? markdown_state::MakeFence(c, r) : 0;
    if (r < markdown_state::kMinFence || c != markdown_state::FenceChar(state) || r < markdown_state::FenceLength(state))
        return state;
    for (; e < length; ++e)
        if (!IsSpace(line[e])) return state;
    return 0;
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
