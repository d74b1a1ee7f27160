#pragma once
// Cell columns of one line without a table of one column per character: the column of every
// kColumnMark-th character is kept, and a column in between is a short walk from the mark before
// it. A 10 MiB line then costs 160 KB instead of 40 MB, and every lookup at most one mark's walk.

#include "engine/Document.h"

#include <cstdint>
#include <vector>

namespace orlix {

// Characters between two kept columns: the walk of one lookup.
constexpr std::int32_t kColumnMark = 256;

class LineColumns {
public:
    // The columns of a line of doc with tabs to multiples of tab; rebuilt only when one of these
    // differs from the last call.
    void Bind(const Document& doc, std::int32_t line, int tab);
    // Forgets the line: the next Bind rebuilds (the Document was refilled).
    void Reset();
    // Whether Bind with these would keep what is there.
    bool Holds(const Document& doc, std::int32_t line, int tab) const;

    std::int32_t Length() const { return length_; }
    // The column where character index starts; index clamped to 0..Length (Length: the width).
    std::int32_t ColumnAt(std::int32_t index) const;
    // The first index whose column is at least column; Length + 1 when the line is narrower.
    std::int32_t IndexAtColumn(std::int32_t column) const;
    // stops[i] for i in first..last (clamped to 0..Length), appended to out after clearing it.
    void Fill(std::int32_t first, std::int32_t last, std::vector<std::int32_t>& out) const;

private:
    // The column after character i, given the column before it.
    std::int32_t Advance(std::int32_t i, std::int32_t column) const;

    const Document* doc_ = nullptr;
    const wchar_t* text_ = nullptr;
    std::int32_t line_ = -1;
    std::int32_t length_ = 0;
    int tab_ = 1;
    std::vector<std::int32_t> marks_;  // marks_[k]: column of character k * kColumnMark
};

} // namespace orlix
