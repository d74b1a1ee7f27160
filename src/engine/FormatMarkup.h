#pragma once
// The markup beautifier: every tag, text run, comment and declaration on a line of its own at
// the nesting level of its element; short elements stay on one line, preformatted ones are
// copied, and script-like content and front matter go to the formatter of their language.

#include "defs/Lang.h"
#include "engine/FormatWriter.h"

#include <string>
#include <string_view>

namespace orlix {

// Limits of an element written on one line: its content, and its collapsed start tag plus
// collapsed content. Longer elements read better one level deep.
constexpr std::size_t kMaxInlineContent = 160;
constexpr std::size_t kMaxInlineLength = 120;

// Writes text re-indented into writer. depth is the embedding depth of this text (see
// BeautifyText), passed on when embedded content is formatted.
void FormatMarkup(const Lang& lang, std::wstring_view text, FormatWriter& writer, int depth = 0);

// The text of one tag with its white space normalised: runs outside quoted values become one
// space, none stays at either end or before '>'.
std::wstring CollapseTagSpaces(std::wstring_view tag);
// The same, appended to out.
void AppendCollapsedTag(std::wstring_view tag, std::wstring& out);

} // namespace orlix
