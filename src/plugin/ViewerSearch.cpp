#include "plugin/Viewer.h"

#include <algorithm>

namespace orlix {

namespace {

// One pass of a search, keeping the regular-expression error as the search field shows it: set
// by a bad expression, cleared by a good one, untouched by plain searches and stopped ones.
SearchResult FindPass(TextView& view, bool& regexError, const std::wstring& text, std::uint32_t flags,
                      std::int64_t until)
{
    const SearchResult result = view.Find(text, flags, until);
    if ((flags & SearchRegex) && !result.Stopped) regexError = result.BadExpression;
    return result;
}

}  // namespace

bool Viewer::FindOnce(const wchar_t* text, std::uint32_t flags)
{
    return text && FindPass(View, RegexError, text, flags, -1).Found;
}

bool Viewer::RunSearch(const wchar_t* text, std::uint32_t flags)
{
    if (!text) return false;
    const std::wstring pattern = text;
    const bool regexError = RegexError;
    SearchResult result = FindPass(View, RegexError, pattern, flags & ~std::uint32_t{SearchFindFirst}, -1);
    // The repeat from the start reads only what the first pass left out; a stopped or bad
    // search is not repeated.
    if (!result.Found && !result.Stopped && !result.BadExpression && (flags & SearchFindFirst))
        result = FindPass(View, RegexError, pattern, flags, result.From);
    if (result.Stopped) RegexError = regexError;  // the user's stop changes nothing
    if (!result.Found) return false;
    LastSearchText = pattern;
    LastSearchFlags = static_cast<std::int32_t>(flags & ~std::uint32_t{SearchFindFirst});
    LastMatchStart = View.SelectionStart();
    LastMatchEnd = View.SelectionEnd();
    return true;
}

bool Viewer::LastSearch(std::wstring& text, std::uint32_t& flags) const
{
    if (LastSearchText.empty()) return false;
    text = LastSearchText;
    flags = static_cast<std::uint32_t>(LastSearchFlags);
    return true;
}

} // namespace orlix
