#pragma once
// The one entry point through which everything colours text: one line of any mode and the
// LineState at its start in, one Style per character and the state at its end out.
// A line's styles depend only on the Lang (its link rules included), its text and its start
// state, so a line can be coloured alone, on any thread, before or after a reload.

#include "defs/Lang.h"
#include "engine/LineState.h"

#include <cstdint>

namespace orlix {

// styles: one byte per character, filled with Text by the caller, or null for the state alone.
void TokenizeLine(const Lang& lang, const wchar_t* line, int length, LineState& state, std::uint8_t* styles);

// TokenizeLine, then the [Lines] rule laid over the line's Text, Operator and Punctuation.
void TokenizeLineWithRules(const Lang& lang, const wchar_t* line, int length, LineState& state,
                           std::uint8_t* styles);

// The state at the start of a document's first line; text may be null.
LineState InitialLineState(const Lang& lang, const wchar_t* text, size_t length);

} // namespace orlix
