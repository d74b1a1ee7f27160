#pragma once
// Ini mode: comments, [sections] and key/value lines; everything else, values included, is
// tokenized by the code rules of the Lang.
//
// Ini LineState: a code-mode LineState (see engine/CodeMode.h, accessors in code_state), non-zero
// while a block comment or multi-line string opened in a value goes on; bits 16-31 are 0.

#include "defs/Lang.h"
#include "engine/LineState.h"

#include <cstdint>

namespace orlix {

// Tokenizes one line; state (the code-mode state) is read at the start and updated in place.
// styles is absent (state only) or one pre-filled byte per character of the line.
void TokenizeIni(const Lang& lang, const wchar_t* line, int length, LineState& state,
                 std::uint8_t* styles);

} // namespace orlix
