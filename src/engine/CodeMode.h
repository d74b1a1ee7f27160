#pragma once
// The code-mode tokenizer: one Style per character, an open block comment or multi-line string
// carried to the next line in the LineState. Also colours ini values and embedded code in markup,
// so it may start at any column; rules that look backwards still read the characters before it.
//
// Code-mode LineState (bits 16-31 always 0):
//   0-3   kind: 0 nothing open, 1 block comment, 2 multi-line string, 3 verbatim string
//   4-9   index of the open construct in its list (63 or more stored as 63)
//   10-15 nesting depth of a block comment, 1-63 (deeper stored as 63); 1 for kinds 2 and 3

#include "defs/Lang.h"
#include "engine/LineState.h"

#include <cstddef>
#include <cstdint>

namespace orlix {

namespace code_state {
enum Kind : std::uint32_t { None = 0, BlockComment = 1, MultilineString = 2, VerbatimString = 3 };
constexpr std::uint32_t kMaxField = 63;  // index and depth are 6-bit fields
inline std::uint32_t KindOf(LineState s) { return s & 0xF; }
inline std::uint32_t IndexOf(LineState s) { return (s >> 4) & 0x3F; }
inline std::uint32_t DepthOf(LineState s) { return (s >> 10) & 0x3F; }
inline LineState Make(std::uint32_t kind, std::uint32_t index, std::uint32_t depth)
{
    const auto clamp = [](std::uint32_t v) { return v < kMaxField ? v : kMaxField; };
    return kind | (clamp(index) << 4) | (clamp(depth) << 10);
}
} // namespace code_state

// The comment or string opener that the tokenizer takes at pos of a line: the longest; among
// equal lengths the earlier list (block comments, line comments, verbatim strings, multi-line
// strings), then the earlier entry.
struct CodeOpener {
    enum Kind { None, Block, Line, Verbatim, Multiline } kind = None;
    size_t index = 0, length = 0;
};
CodeOpener CodeOpenerAt(const Lang& lang, const wchar_t* line, int end, int pos);

// Tokenizes [start, end) of a line; state is read at the start and updated in place.
// styles is absent (state only) or covers the whole line, pre-filled by the caller.
void TokenizeCode(const Lang& lang, const wchar_t* line, int end, int start, LineState& state,
                  std::uint8_t* styles);

} // namespace orlix
