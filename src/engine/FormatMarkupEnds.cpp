#include "engine/FormatMarkupEnds.h"

#include <iterator>

namespace orlix {

namespace {

struct ImpliedEnd {
    std::wstring_view element;
    // Blank-separated start tags that end the element.
    std::wstring_view endedBy;
};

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

} // namespace

int ImpliedEndRow(std::wstring_view name)
{
    for (int row = 0; row < static_cast<int>(std::size(kImpliedEnds)); ++row)
        if (kImpliedEnds[row].element == name) return row;
    return -1;
}

bool IsEndImpliedBy(int row, std::wstring_view startName)
{
    if (row < 0 || row >= static_cast<int>(std::size(kImpliedEnds)) || startName.empty()) return false;
    const std::wstring_view list = kImpliedEnds[row].endedBy;
    for (std::size_t at = list.find(startName); at != std::wstring_view::npos; at = list.find(startName, at + 1)) {
        const std::size_t end = at + startName.size();
        if ((at == 0 || list[at - 1] == L' ') && (end == list.size() || list[end] == L' ')) return true;
    }
    return false;
}

} // namespace orlix
