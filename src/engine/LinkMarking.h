#pragma once
// Marks web addresses and similar references in a tokenized line as Link, over what the mode
// gave them. The rules are the ones the loader resolved into the Lang (defs/LinkRules.h).

#include "defs/Lang.h"
#include "defs/LinkRules.h"

#include <cstdint>

namespace orlix {

// Does nothing without a style buffer, for an empty line, or when neither prefix list has an
// entry.
void MarkLinks(const LinkRules& rules, const wchar_t* line, int length, bool markdown, std::uint8_t* styles);

// With the rules the loader resolved into the Lang; a Lang made elsewhere (built in, or by a
// test) marks with the rules it sets itself and no global ones.
void MarkLinks(const Lang& lang, const wchar_t* line, int length, bool markdown, std::uint8_t* styles);

} // namespace orlix
