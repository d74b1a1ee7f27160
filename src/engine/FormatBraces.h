#pragma once
// The brace beautifier: re-indents curly-brace languages line by line by brace depth, with one
// extra level inside open parentheses and brackets. Input lines are split where braces and
// statements end, never joined; strings, comments and preprocessor text are copied unchanged.

#include "defs/Lang.h"
#include "engine/FormatWriter.h"

#include <string_view>

namespace orlix {

void FormatBraces(const Lang& lang, std::wstring_view text, FormatWriter& writer);

} // namespace orlix
