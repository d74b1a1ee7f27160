#pragma once
// The line index of a text: where every line starts, the widest line in cells and whether a
// width depends on the font, found in one pass at close to the speed of a scan for its breaks.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orlix {

struct LineIndexWidths {
    std::int64_t Widest = 0;     // in cells, with the font bound to the glyph-width cache
    bool FontDependent = false;  // the text holds a character from U+0300 up
};

// Sets starts to the start of every line of t[0, n) (breaks are LF, CR and CR LF), in memory
// reserved once for lines of them: it never grows. tabWidth is at least 1. False when the text
// has not exactly lines lines: starts and widths then hold only part of the answer. The
// processor's AVX2 and bit-count instructions are used where it has them, unless
// newerInstructions is false (a test's way to read as a processor without them does): the
// answer is the same.
bool IndexLines(const wchar_t* t, size_t n, int tabWidth, size_t lines, std::vector<std::uint32_t>& starts,
                LineIndexWidths& widths, bool newerInstructions = true);

} // namespace orlix
