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

// The lines a later pass must read, found while the index has them in the cache: a line whose
// first character is in Set is handed to Read, and one it answers a value other than 0 for is
// marked and its value kept, so that the pass reads no text at all.
struct LineLeads {
    std::uint64_t Set[2] = {};  // bit c (of word c / 64) for ASCII character c
    // The value of the line that starts at start of t[0, n); it reads no further than the line's
    // break.
    std::uint16_t (*Read)(const wchar_t* t, size_t n, size_t start) = nullptr;
    std::vector<std::uint64_t> Marks;   // bit k % 64 of word k / 64 set for a marked line k
    std::vector<std::uint16_t> Values;  // the marked lines' values, in order
};

// Sets starts to the start of every line of t[0, n) (breaks are LF, CR and CR LF), in memory
// reserved once for lines of them: it never grows. tabWidth is at least 1. False when the text
// has not exactly lines lines: starts and widths then hold only part of the answer. With leads
// (a Set and a Read), its Marks and Values are set for the lines Read gives a value (an empty
// last line is handed to it not). The processor's AVX2 and bit-count instructions are used where it has
// them, unless newerInstructions is false (a test's way to read as a processor without them
// does): the answer is the same.
bool IndexLines(const wchar_t* t, size_t n, int tabWidth, size_t lines, std::vector<std::uint32_t>& starts,
                LineIndexWidths& widths, LineLeads* leads = nullptr, bool newerInstructions = true);

} // namespace orlix
