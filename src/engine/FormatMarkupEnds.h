#pragma once
// The elements whose end tag HTML lets a page leave out, and the start tags before which an
// HTML parser closes them. The markup beautifier closes them there too, so that a list of
// <li> items without </li> stands at one level instead of nesting each item into the last.

#include <cstdint>
#include <string_view>

namespace orlix {

// A set of rows of the table of implied ends, one bit per row.
using ImpliedEndRows = std::uint32_t;

// Index of name's row in the table of implied ends, or -1 when its end is never implied.
// name is lower-case.
int ImpliedEndRow(std::wstring_view name);

// The rows whose element a start tag of the lower-case startName closes when that element is
// the innermost open one.
ImpliedEndRows RowsEndedBy(std::wstring_view startName);

inline bool IsEndImpliedBy(int row, ImpliedEndRows rows) { return row >= 0 && (rows >> row & 1u); }

// Whether the lower-case name is a phrase element (b, font, span and the like): a start tag that
// implies the end of an element closes it together with the phrase elements left open inside.
bool IsPhraseElement(std::wstring_view name);

} // namespace orlix
