/*
 * Implements the value helpers that definition parsers apply: trimming, splitting into words,
 * stripping or unescaping white space, and parsing booleans, name:value pairs and clamped
 * integers. Each scan tests characters with IsSpace or IsDigit. SplitWords and ParsePairs build on
 * SplitWordViews, and ParseBool and ParsePairs lower-case with ToLower.
 */
#include "defs/TextFunctions.h"

#include "defs/CharClass.h"

#include <algorithm>
#include <climits>

namespace orlix {

// Returns a view into text itself, so the result is valid only while text's storage lives. An
// all-blank text gives an empty view at its end.
std::wstring_view TrimView(std::wstring_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::wstring Trim(std::wstring_view text) { return std::wstring(TrimView(text)); }

bool IsBlank(std::wstring_view text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return IsSpace(c); });
}

std::vector<std::wstring_view> SplitWordViews(std::wstring_view text)
{
    std::vector<std::wstring_view> words;
    size_t i = 0;
    // Trailing blanks leave i equal to start after the skip, so no empty word is pushed.
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !IsSpace(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::vector<std::wstring> SplitWords(std::wstring_view text)
{
    const std::vector<std::wstring_view> views = SplitWordViews(text);
    return std::vector<std::wstring>(views.begin(), views.end());
}

std::wstring StripSpaces(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text)
        if (!IsSpace(c)) out.push_back(c);
    return out;
}

std::wstring StripSpacesUnescape(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A backslash as the last character fails this test and is kept by the branch below, since
        // it is not white space.
        if (c == L'\\' && i + 1 < text.size()) {
            const wchar_t next = text[++i];
            switch (next) {
            case L't': out.push_back(L'\t'); break;
            case L'n': out.push_back(L'\n'); break;
            case L'r': out.push_back(L'\r'); break;
            case L's': out.push_back(L' '); break;
            default: out.push_back(next); break;
            }
        } else if (!IsSpace(c)) {
            out.push_back(c);
        }
    }
    return out;
}

bool ParseBool(std::wstring_view text)
{
    const std::wstring value = ToLower(TrimView(text));
    return value == L"1" || value == L"yes" || value == L"true" || value == L"on" || value == L"ja";
}

std::vector<std::pair<std::wstring, std::wstring>> ParsePairs(std::wstring_view text)
{
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    for (const auto& word : SplitWords(text)) {
        const size_t colon = word.find(L':');
        // Only the first colon splits: "a:b:c" gives (a, b:c), while ":b" and "a:" are skipped.
        if (colon == std::wstring::npos || colon == 0 || colon + 1 == word.size()) continue;
        pairs.emplace_back(ToLower(std::wstring_view(word).substr(0, colon)), word.substr(colon + 1));
    }
    return pairs;
}

std::int32_t ParseNumber(std::wstring_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // Accumulates past the 32-bit range only as far as needed to know it is out of range.
    constexpr std::int64_t kLimit = std::int64_t(INT32_MAX) + 1;
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min<std::int64_t>(kLimit, value * 10 + (text[i] - L'0'));
    // Clamping at 2^31 lets the negation reach INT32_MIN exactly: "-99999999999" gives
    // -2147483648, while "3000000000" is cut to 2147483647 below. A lone sign gives 0.
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, INT32_MAX));
}

} // namespace orlix
