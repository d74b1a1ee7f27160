#pragma once
// The markup beautifier: every tag, text run, comment and declaration on a line of its own at
// the nesting level of its element.

#include <string>
#include <string_view>

namespace orlix {

// The text of one tag with its white space normalised: runs outside quoted values become one
// space, none stays at either end or before '>'.
std::wstring CollapseTagSpaces(std::wstring_view tag);

} // namespace orlix
