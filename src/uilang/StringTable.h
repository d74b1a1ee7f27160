#pragma once
// A translation: English interface text to translated text.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orlix {

// Lets the table be searched with a view of a literal, so a lookup builds no string.
struct StringTableHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view s) const noexcept { return std::hash<std::wstring_view>{}(s); }
};

// Keys compare exactly (case-sensitive) with the English texts the program looks up.
using StringTable = std::unordered_map<std::wstring, std::wstring, StringTableHash, std::equal_to<>>;

} // namespace orlix
