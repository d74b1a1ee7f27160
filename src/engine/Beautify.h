#pragma once
// The single entry of the formatted view: the re-indented text of a Lang that has a formatter.

#include "defs/Lang.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orlix {

// Deepest nesting of embedded languages that is still formatted; deeper content is copied as
// it stands, so a definition that embeds itself cannot recurse without end.
constexpr int kMaxEmbedDepth = 8;

// Formats text with the formatter of lang's BeautifyStyle into out (emptied first), indent
// spaces per level (values below 1 count as 1). False, with out empty, when lang has no
// formatter or the result would grow out of all proportion to the input; the caller then keeps
// the plain text. The result never ends with a line feed. depth is the number of embedding
// levels above this call; only the beautifiers themselves pass it.
bool BeautifyText(const Lang& lang, std::wstring_view text, std::wstring& out, std::int32_t indent,
                  int depth = 0);
// As BeautifyText, except that running out of memory throws std::bad_alloc (out is then empty):
// the viewer tells a text that has no formatted view from one whose formatted view did not fit.
bool BeautifyTextOrThrow(const Lang& lang, std::wstring_view text, std::wstring& out, std::int32_t indent,
                         int depth = 0);

} // namespace orlix
