#pragma once
// Diff mode: one Style for a whole patch line, chosen by how the line starts.
// Diff lines carry nothing to the next line: their LineState is always 0.

#include <cstdint>

namespace orlix {

// Marks the whole line Heading, Added, Removed, Changed or Comment (or nothing) when styles is
// present; an empty line stays unmarked.
void TokenizeDiff(const wchar_t* line, int length, std::uint8_t* styles);

} // namespace orlix
