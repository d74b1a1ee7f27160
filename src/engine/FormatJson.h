#pragma once
// The JSON beautifier: one member or element per line, nested one level per brace or bracket.
// Tolerant: comments, single quotes, unterminated strings and unbalanced closers all format.

#include "engine/FormatWriter.h"

#include <string_view>

namespace orlix {

void FormatJson(std::wstring_view text, FormatWriter& writer);

} // namespace orlix
