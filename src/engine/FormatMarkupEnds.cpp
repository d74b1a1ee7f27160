/*
 * Keeps the table of elements whose end tag may be left out, each with the start tags that close
 * it, and the list of phrase elements. ImpliedEndRow maps an element to its row, and RowsEndedBy
 * maps a start tag to a bit set of the rows it closes, which IsEndImpliedBy then tests.
 * RowsEndedBy looks the tag up in a sorted, merged index built from the same table on first use,
 * so row numbers agree between the two lookups. The static_assert keeps every row index within the
 * bits of ImpliedEndRows.
 */
#include "engine/FormatMarkupEnds.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace orlix {

namespace {

struct ImpliedEnd {
    std::wstring_view element;
    // Blank-separated start tags that end the element.
    std::wstring_view endedBy;
};

// A row's index is its bit number in ImpliedEndRows; rows may be added or reordered freely while
// there are at most 32, since both lookups are derived from this one array.
constexpr ImpliedEnd kImpliedEnds[] = {
    // A paragraph ends before a block element, and before what ends the list item, term or
    // table cell it stands in.
    {L"p", L"address article aside blockquote center details dialog dir div dl fieldset figcaption figure "
           L"footer form h1 h2 h3 h4 h5 h6 header hgroup hr listing main menu nav ol p plaintext pre search "
           L"section summary table ul xmp li dd dt td th tr thead tbody tfoot"},
    {L"li", L"li"},
    {L"dt", L"dt dd"},
    {L"dd", L"dt dd"},
    {L"option", L"option optgroup"},
    {L"optgroup", L"optgroup"},
    {L"tr", L"tr thead tbody tfoot"},
    {L"td", L"td th tr thead tbody tfoot"},
    {L"th", L"td th tr thead tbody tfoot"},
    {L"thead", L"thead tbody tfoot"},
    {L"tbody", L"thead tbody tfoot"},
    {L"tfoot", L"thead tbody tfoot"},
    {L"head", L"body"},
};
static_assert(std::size(kImpliedEnds) <= sizeof(ImpliedEndRows) * 8, "one bit per row");

constexpr std::wstring_view kPhraseElements[] = {
    L"a", L"abbr", L"b", L"bdi", L"bdo", L"big", L"cite", L"code", L"data", L"dfn", L"em", L"font", L"i", L"kbd",
    L"mark", L"nobr", L"q", L"s", L"samp", L"small", L"span", L"strike", L"strong", L"sub", L"sup", L"time",
    L"tt", L"u", L"var",
};

using EndingTags = std::vector<std::pair<std::wstring_view, ImpliedEndRows>>;

// Every start tag of the table with the rows it ends, sorted by name.
EndingTags MakeEndingTags()
{
    EndingTags tags;
    for (std::size_t row = 0; row < std::size(kImpliedEnds); ++row) {
        const std::wstring_view list = kImpliedEnds[row].endedBy;
        // Names are cut at single spaces, so endedBy must not hold doubled, leading or trailing
        // spaces, or an empty name is indexed.
        for (std::size_t at = 0; at < list.size();) {
            std::size_t end = list.find(L' ', at);
            if (end == std::wstring_view::npos) end = list.size();
            // A name listed in several rows gets one entry per row: "li" yields (li, 1<<0) from
            // the paragraph row and (li, 1<<1) from its own.
            tags.emplace_back(list.substr(at, end - at), ImpliedEndRows(1) << row);
            at = end + 1;
        }
    }
    // Sorting pairs orders by name first, so every entry of one name ends up adjacent, which the
    // merge below relies on.
    std::sort(tags.begin(), tags.end());
    EndingTags merged;
    // Folds duplicates into one entry per name, e.g. li -> 0b11, so that lower_bound finds the
    // only entry for a name.
    for (const auto& [name, rows] : tags) {
        if (!merged.empty() && merged.back().first == name)
            merged.back().second |= rows;
        else
            merged.emplace_back(name, rows);
    }
    return merged;
}

} // namespace

int ImpliedEndRow(std::wstring_view name)
{
    // A linear scan over the few rows; an element without a row, such as "div", gives -1, which
    // IsEndImpliedBy treats as never ended.
    for (int row = 0; row < static_cast<int>(std::size(kImpliedEnds)); ++row)
        if (kImpliedEnds[row].element == name) return row;
    return -1;
}

bool IsPhraseElement(std::wstring_view name)
{
    // An exact, case-sensitive comparison, hence the lower-case precondition.
    return std::find(std::begin(kPhraseElements), std::end(kPhraseElements), name) != std::end(kPhraseElements);
}

ImpliedEndRows RowsEndedBy(std::wstring_view startName)
{
    // Built on the first call and kept for the process; an unknown start tag yields 0, closing
    // nothing.
    static const EndingTags tags = MakeEndingTags();
    const auto found = std::lower_bound(tags.begin(), tags.end(), startName,
                                        [](const auto& tag, std::wstring_view name) { return tag.first < name; });
    return found != tags.end() && found->first == startName ? found->second : 0;
}

} // namespace orlix
