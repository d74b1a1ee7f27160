#pragma once
// What the text view derives from its Document line by line, held in one place: a line's column
// stops (and so its width), its Styles and the Style its [Lines] rules give it. Everything here
// belongs to one generation, which moves on with every change of how a line looks: another
// Document or the same one measured or filled again, another Lang, Scheme, tab width or font
// (this viewer's, or whichever one the glyph-width cache measures with), or a new layout. Nothing
// of an older generation is ever answered.
//
// A line's Styles are those of the whole line, whichever part of it is asked for first: a line
// of up to kWholeStyledLine characters is coloured whole, a longer one as far as asked and
// kStyleLookAhead characters on, which colours a token cut at the end of what was asked as the
// whole line does, and costs a screen at the end of a 10 MiB line no more than one at its start
// once the line is coloured that far.
//
// The lines that the paint shows are kept while they show, when short; long lines and lines that
// only the hit tests ask about share two slots, so that moving between two long lines rebuilds
// neither.

#include "defs/Lang.h"
#include "engine/Document.h"
#include "view/LineColumns.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orlix {

// Lines up to this long are coloured whole, and kept by the paint while they show.
constexpr std::int32_t kWholeStyledLine = 4096;
// A token takes its colour from at most this many characters after it (a call's parenthesis
// after blanks, an include's closing bracket).
constexpr std::int32_t kStyleLookAhead = 4096;
// The line rules look at this many characters of a line.
constexpr std::int32_t kLineStyleScan = 4096;

// Everything a line's look depends on besides its text.
struct LayoutKey {
    const Document* Doc = nullptr;
    std::uint64_t DocRevision = 0;
    const void* Lang = nullptr;
    const void* Scheme = nullptr;
    int Tab = 1;
    const void* Font = nullptr;
    int CellWidth = 0;
    std::uint64_t Glyphs = 0;  // the glyph-width cache's binds so far
    bool operator==(const LayoutKey&) const = default;
};

class LineLayouts {
public:
    // Starts a new generation when the key differs from the last one given; returns the current
    // generation.
    std::uint64_t Sync(const LayoutKey& key);
    // Starts a new generation: a change the key does not hold (a new layout).
    void Advance();
    std::uint64_t Generation() const { return generation_; }

    // A line's column stops: the paint's kept line when it holds it, else one of the two slots.
    const LineColumns& Columns(const Document& doc, std::int32_t line);
    // Styles of at least count characters of a line (count is clamped to its length), as the
    // whole line colours them; kept marks a line the paint shows. styled: how many are there.
    const std::uint8_t* Styles(const Document& doc, const Lang& lang, std::int32_t line, std::int32_t count,
                               bool kept, std::int32_t& styled);
    // The paint's columns of a line it shows.
    const LineColumns& KeptColumns(const Document& doc, std::int32_t line);
    // The Style of the line's [Lines] rule, or -1.
    int LineStyle(const Document& doc, const Lang& lang, std::int32_t line);
    // Drops the kept lines outside first..last once more than limit are kept.
    void Prune(std::int32_t first, std::int32_t last, size_t limit);
    size_t KeptLines() const { return kept_.size(); }

private:
    struct Line {
        std::int32_t Index = -1;
        LineColumns Columns;
        std::vector<std::uint8_t> Styles;  // Styles[0..Styled) are final
        std::int32_t Styled = 0;
        int LineStyle = kLineStyleUnknown;
    };
    static constexpr int kLineStyleUnknown = -2;

    // The kept line, or with keep a line up to kWholeStyledLine long made kept, or a slot.
    Line& Find(const Document& doc, std::int32_t line, bool keep);
    void Drop();

    LayoutKey key_;
    std::uint64_t generation_ = 1;
    int tab_ = 1;
    std::unordered_map<std::int32_t, Line> kept_;
    Line slots_[2];
    int older_ = 0;  // the slot a new line takes
};

} // namespace orlix
