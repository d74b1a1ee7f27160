#pragma once
// The open as it was before the text was read and converted in blocks: kept callable, so that
// one run reports the former phases next to the present ones.

#include "defs/Lang.h"
#include "engine/Document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlix::bench {

// The former first phase: a zero-filled buffer of the text's size, the file read into its upper
// half. False when the file cannot be read.
bool LegacyRead(const std::wstring& path, std::wstring& buffer, std::size_t& bytes);

// The former second phase: 7-bit or valid UTF-8 bytes in the buffer's upper half decoded into it
// from the front. False for other text, which took the whole-buffer way.
bool LegacyConvert(std::wstring& buffer, std::size_t bytes);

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
