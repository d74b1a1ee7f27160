#pragma once
// The ASCII letters and digits. Case mapping and case-insensitive comparison outside regular
// expressions change only the ASCII letters; every other code unit compares by its value. The
// lowest layer needs them already (language codes and file names), so they live here.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace orlix {

inline bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
inline bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

inline wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c + 32) : c; }
inline wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; }

// A copy with the ASCII letters lower-cased.
inline std::wstring ToLower(std::wstring_view text)
{
    std::wstring out(text);
    for (auto& c : out) c = AsciiLower(c);
    return out;
}

inline bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The order of the folded texts, code unit by code unit.
inline bool LessAsciiNoCase(std::wstring_view a, std::wstring_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return static_cast<std::uint16_t>(AsciiLower(x)) < static_cast<std::uint16_t>(AsciiLower(y));
    });
}

inline bool StartsWithAsciiNoCase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && EqualsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

inline bool EndsWithAsciiNoCase(std::wstring_view text, std::wstring_view tail)
{
    return text.size() >= tail.size() && EqualsAsciiNoCase(text.substr(text.size() - tail.size()), tail);
}

} // namespace orlix
