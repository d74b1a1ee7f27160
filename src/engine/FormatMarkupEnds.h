#pragma once
// The elements whose end tag HTML lets a page leave out, and the start tags before which an
// HTML parser closes them. The markup beautifier closes them there too, so that a list of
// <li> items without </li> stands at one level instead of nesting each item into the last.

#include <string_view>

namespace orlix {

// Index of name's row in the table of implied ends, or -1 when its end is never implied.
// name is lower-case.
int ImpliedEndRow(std::wstring_view name);

// Whether a start tag of the lower-case element startName closes the element of row (from
// ImpliedEndRow) when that element is the innermost open one.
bool IsEndImpliedBy(int row, std::wstring_view startName);

} // namespace orlix
