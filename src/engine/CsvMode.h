#pragma once
// Csv mode: every field coloured by its column, the separator as Punctuation. A quoted field may
// span lines, so the column and the quoted flag ride over the line break; the separator is
// chosen once per document and rides in every state.
//
// Csv LineState:
//   0-15  column at which the line starts (only read modulo 10); non-zero only while a quoted
//         field goes on from the previous line
//   16    the line starts inside a quoted field
//   17-23 0
//   24-31 the separator of the document (its code unit); 0 stands for ','

#include "defs/Style.h"
#include "engine/LineState.h"

#include <array>
#include <cstdint>

namespace orlix {

// Column colours, by column number modulo 10.
inline constexpr auto kCsvColumnStyles = std::to_array<Style>({
    Style::Keyword,  Style::String, Style::Type,     Style::Number,  Style::Function,
    Style::Variable, Style::Tag,    Style::Constant, Style::Builtin, Style::Unit,
});
static_assert(kCsvColumnStyles.size() == 10);

namespace csv_state {
constexpr LineState kColumnMask = 0xFFFF;
constexpr LineState kQuotedBit = 1u << 16;
constexpr int kSeparatorShift = 24;
// The column counter wraps here: a multiple of 10 that fits the 16-bit field, so a line with
// more separators than the field holds keeps every later column's colour.
constexpr std::uint32_t kColumnWrap = 65530;
static_assert(kColumnWrap % 10 == 0 && kColumnWrap <= kColumnMask);

inline std::uint32_t ColumnOf(LineState s) { return s & kColumnMask; }
inline bool IsQuoted(LineState s) { return (s & kQuotedBit) != 0; }
inline std::uint32_t SeparatorBits(LineState s) { return s >> kSeparatorShift; }
inline wchar_t SeparatorOf(LineState s)
{
    const std::uint32_t bits = SeparatorBits(s);
    return bits ? static_cast<wchar_t>(bits) : L',';
}
// separator is a code unit below 256 (',', ';', TAB or '|'); ',' may also be given as 0.
inline LineState Make(std::uint32_t separatorBits, bool quoted, std::uint32_t column)
{
    return ((separatorBits & 0xFF) << kSeparatorShift) | (quoted ? kQuotedBit : 0) |
           (column % kColumnWrap);
}
} // namespace csv_state

// Colours one line from the state at its start and replaces the state with the one at its end.
// styles is absent (state only) or one pre-filled byte per character of the line.
void TokenizeCsv(const wchar_t* line, int length, LineState& state, std::uint8_t* styles);

} // namespace orlix
