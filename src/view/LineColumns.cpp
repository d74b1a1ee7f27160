/*
 * Measures each line once in Bind, which stores the column at the start of every block of
 * kColumnMark characters. ColumnAt, IndexAtColumn and Fill each start from the nearest earlier
 * mark and walk forward with Advance. The walk reads text_ and length_ as Bind saw them, so Holds
 * compares both with the Document's current line; a refilled Document then forces a rebuild even
 * when the pointer and the line number are unchanged.
 */
#include "view/LineColumns.h"

#include "engine/GlyphWidthCache.h"

#include <algorithm>
#include <limits>

namespace orlix {

namespace {
// Columns are summed in 64 bits and capped here, so a line of many wide characters or tabs cannot
// overflow an int32 column.
constexpr std::int64_t kMaxColumn = std::numeric_limits<std::int32_t>::max();
}

std::int32_t LineColumns::Advance(std::int32_t i, std::int32_t column) const
{
    return static_cast<std::int32_t>(std::min(NextColumn(text_, i, length_, column, tab_), kMaxColumn));
}

bool LineColumns::Holds(const Document& doc, std::int32_t line, int tab) const
{
    return doc_ == &doc && line_ == line && tab_ == std::max(tab, 1) && text_ == doc.LineText(line) &&
           length_ == doc.LineLength(line);
}

void LineColumns::Bind(const Document& doc, std::int32_t line, int tab)
{
    if (Holds(doc, line, tab)) return;
    if (tab < 1) tab = 1;
    const wchar_t* text = doc.LineText(line);
    const std::int32_t length = doc.LineLength(line);
    doc_ = &doc;
    line_ = line;
    tab_ = tab;
    text_ = text;
    length_ = length;
    marks_.clear();
    marks_.reserve(static_cast<size_t>(length / kColumnMark) + 1);
    // One mark per block; inside a block the common characters (one cell, no tab) take
    // GlyphCells' short path, so that a 10 MiB line is measured in a few milliseconds.
    std::int64_t column = 0;
    // The bound includes block == length, so there is a mark for index Length itself: a
    // 512-character line gets marks at 0, 256 and 512, and ColumnAt(512) reads marks_[2] without
    // walking. This is why reserve asks for length / kColumnMark + 1.
    for (std::int64_t block = 0; block <= length; block += kColumnMark) {
        marks_.push_back(static_cast<std::int32_t>(std::min(column, kMaxColumn)));
        const auto end = static_cast<std::int32_t>(std::min<std::int64_t>(length, block + kColumnMark));
        for (auto i = static_cast<std::int32_t>(block); i < end; ++i) column = NextColumn(text, i, length, column, tab);
    }
}

void LineColumns::Reset()
{
    doc_ = nullptr;
    text_ = nullptr;
    line_ = -1;
    length_ = 0;
    marks_.clear();
}

std::int32_t LineColumns::ColumnAt(std::int32_t index) const
{
    if (!doc_) return 0;
    index = std::clamp(index, 0, length_);
    // For index 600, k is 2, and the walk runs over characters 512..599 from marks_[2].
    const std::int32_t k = index / kColumnMark;
    std::int32_t column = marks_[static_cast<size_t>(k)];
    for (std::int32_t i = k * kColumnMark; i < index; ++i) column = Advance(i, column);
    return column;
}

std::int32_t LineColumns::IndexAtColumn(std::int32_t column) const
{
    if (!doc_ || column <= 0) return 0;
    // The last mark left of the column; the answer lies within its walk or is the next mark.
    const auto it = std::lower_bound(marks_.begin(), marks_.end(), column);
    if (it == marks_.begin()) return 0;
    const auto k = static_cast<std::int32_t>(it - marks_.begin()) - 1;
    std::int32_t c = marks_[static_cast<size_t>(k)];
    std::int32_t i = k * kColumnMark;
    while (i < length_ && c < column) c = Advance(i++, c);
    // c is the column where index i starts. With tab 4, a tab at index 0 and column 2, the first
    // Advance gives c = 4 and i = 1, so index 1 is returned as the first character starting at or
    // past column 2.
    return c >= column ? i : length_ + 1;
}

void LineColumns::Fill(std::int32_t first, std::int32_t last, std::vector<std::int32_t>& out) const
{
    out.clear();
    if (!doc_) {
        out.push_back(0);
        return;
    }
    first = std::clamp(first, 0, length_);
    last = std::clamp(last, first, length_);
    out.reserve(static_cast<size_t>(last - first) + 1);
    // out[0] is the start column of first and each later entry is the stop after one more
    // character, giving last - first + 1 entries.
    std::int32_t column = ColumnAt(first);
    out.push_back(column);
    for (std::int32_t i = first; i < last; ++i) out.push_back(column = Advance(i, column));
}

} // namespace orlix
