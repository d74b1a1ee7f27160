#pragma once
// The small text functions that the definition parsers apply to values. White space is the
// wide-character space class. Two of them live lower down with their families: ToLower, which
// changes only the ASCII letters, with the ASCII case helpers, and FileNameOf with the path helpers.

#include "uilang/AsciiCase.h"
#include "uilang/FilePaths.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orlix {

std::wstring Trim(std::wstring_view text);
std::wstring_view TrimView(std::wstring_view text);

// True when every character is white space; an empty text is blank.
bool IsBlank(std::wstring_view text);

// The maximal runs of non-white-space characters, in order; never an empty word.
std::vector<std::wstring> SplitWords(std::wstring_view text);

// The words of SplitWords as views into text, without a copy of each.
std::vector<std::wstring_view> SplitWordViews(std::wstring_view text);

// Every white-space character removed.
std::wstring StripSpaces(std::wstring_view text);

// As StripSpaces, with \t \n \r \s turned into TAB, LF, CR and a blank, and a backslash before
// any other character giving that character; the replacement stays even when it is white space.
// A trailing backslash stays.
std::wstring StripSpacesUnescape(std::wstring_view text);

// True for "1", "yes", "true", "on" and "ja" (trimmed, any case).
bool ParseBool(std::wstring_view text);

// Words of the form name:value become (lower-cased name, value); the first ':' must be neither
// the first nor the last character, and later colons belong to the value.
std::vector<std::pair<std::wstring, std::wstring>> ParsePairs(std::wstring_view text);

// A number read from the start: leading blanks, an optional sign, decimal digits up to the
// first other character; 0 when there is none; the nearer 32-bit limit when out of range.
std::int32_t ParseNumber(std::wstring_view text);

} // namespace orlix
