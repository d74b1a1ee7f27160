#pragma once
// Fold kinds and the line tests the fold rules share. The scans themselves are members of
// Document (engine/Document.h).

#include "defs/Lang.h"

#include <cstdint>

namespace orlix {

enum FoldKind : int {
    FoldNone = 0,
    FoldBraces = 1,
    FoldIndent = 2,
    FoldBracesThenIndent = 3,
    FoldHeadings = 4,
    FoldSections = 5,
};

// A bracket scan tokenizes and looks at no more than this many characters of a line.
constexpr int kMaxBracketColumns = 20000;
// A bracket scan visits at most this many lines, its start line included.
constexpr int kMaxBracketLines = 100000;
// How far below a line the indent rule looks for its first non-blank line.
constexpr int kIndentLookAhead = 200;

FoldKind FoldKindOf(const Lang& lang);

// Columns of indentation (a tab to the next multiple of 4), or -1 for a blank line.
std::int32_t LineIndentWidth(const wchar_t* text, int length);

// "[...]" once trimmed, at least 3 characters.
bool IsSectionLine(const wchar_t* text, int length);

// 1-6 for a '#' heading at column 0 followed by a blank or the line end, else 0.
int HeadingLevel(const wchar_t* text, int length);

} // namespace orlix
