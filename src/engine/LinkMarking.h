#pragma once
// Marks web addresses and similar references in a tokenized line as Link, over what the mode
// gave them. The rules come from the Lang, or rule by rule from the global link defaults.

#include "defs/Lang.h"

#include <cstdint>

namespace orlix {

// global holds the defaults for the rules the Lang does not set itself. Does nothing without
// a style buffer, for an empty line, or when neither prefix list has an entry.
void MarkLinks(const Lang& lang, const Lang& global, const wchar_t* line, int length, bool markdown,
               std::uint8_t* styles);

} // namespace orlix
