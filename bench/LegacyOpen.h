#pragma once
// The Document's SetText as it was before its line index was sized from a count of the lines:
// kept callable, so that one run reports the former state pass next to the present one. The
// former decoding is measured by a build of the former commit (scripts/bench.sh --base).

#include "defs/Lang.h"
#include "engine/Document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlix::bench {

// The Document as it was: a 64-bit start, a length and a width kept for every line.
struct LegacyDocument {
    std::wstring Text;
    std::vector<std::uint64_t> LineStarts;
    std::vector<std::int32_t> LineLengths, LineWidths;
    std::vector<LineState> LineStates;
    std::int32_t WidestLine = 0;
};

// The former Document::SetText: the line index reserved for 32 characters a line, grown past
// that, and the line states zero-filled before they were written.
void LegacySetText(LegacyDocument& doc, std::wstring text, const Lang& lang, int tabWidth);

}  // namespace orlix::bench
