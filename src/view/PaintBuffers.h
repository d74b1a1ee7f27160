#pragma once
// What one paint of the text window works with: the colours and geometry fixed for the whole
// pass, the line being drawn (its columns, styles and line style), the columns of one row, and
// the buffers reused from paint to paint so that painting allocates nothing per character.

#include "defs/ColorBlend.h"
#include "defs/Scheme.h"
#include "view/LineColumns.h"

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace orlix {

struct PaintBuffers {
    std::vector<std::int32_t> Stops;    // the columns of the characters of one row
    std::vector<wchar_t> Glyphs;        // one text run
    std::vector<INT> Advances;          // its advances in pixels
    // The minimap pass that PaintMinimapSelectionRow draws into.
    HDC MinimapDc = nullptr;
    int MinimapLeft = 0, MinimapRight = 0, MinimapInset = 0, MinimapRowHeight = 3;
    std::int32_t MinimapFirst = 0;
    Color MinimapSelection = 0;
};

// Fixed for one paint.
struct PaintFrame {
    const Scheme* Colors = nullptr;
    RECT Client{};
    std::int32_t Rows = 0, Visible = 0;
    int Gutter = 0, TextLeft = 0, TextRight = 0, Cell = 8, LineHeight = 18, TextHeight = 14;
    bool Focused = false, Wrap = false;
    std::uint64_t SelStart = 0, SelEnd = 0;
    std::int32_t CaretLine = 0;
    std::int32_t GuideColumn = -1;  // -1: no column guide
    Color Selection = 0, Occurrence = 0, BracketFill = 0, BracketFrame = 0;
    std::int64_t BracketA = -1, BracketB = -1;
    std::wstring_view Pattern;  // occurrences to mark; empty for none
    bool WholeWord = false;
    RECT Update{};  // the part of the client this paint draws
};

// The line being drawn; the rows of a wrapped line share it.
struct PaintLine {
    std::int32_t Index = -1;
    std::uint64_t Start = 0;
    std::int32_t Length = 0;
    const wchar_t* Text = nullptr;
    const LineColumns* Columns = nullptr;
    std::int32_t Tokenized = 0;  // characters with styles, at least those that can show
    const std::uint8_t* Styles = nullptr;
    int LineStyle = -1;  // the [Lines] rule's Style, or -1
};

// The columns one row shows and where column 0 lies.
struct RowSpan {
    std::int64_t ColStart = 0, ColEnd = 0;  // ColEnd unbounded without wrap
    std::int64_t XBase = 0;                 // x of column c = XBase + c × cell
    bool LastRow = true;
    std::int32_t First = 0, End = 0;        // the characters drawn: [First, End)
};

} // namespace orlix
