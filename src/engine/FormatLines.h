#pragma once
// The line beautifier of statement languages (SQL-like text): lines are rebuilt from the words
// that start a clause (breakbefore, indentbefore) and the characters that end a line
// (breakafter); strings, comments and variables are copied unchanged.

#include "defs/Lang.h"
#include "engine/FormatWriter.h"

#include <string_view>

namespace orlix {

void FormatLines(const Lang& lang, std::wstring_view text, FormatWriter& writer);

} // namespace orlix
