#pragma once
// A translation: English interface text to translated text.

#include "uilang/WideHash.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orlix {

// Keys compare exactly (case-sensitive) with the English texts the program looks up; a view of a
// literal finds its entry without building a string.
using StringTable = std::unordered_map<std::wstring, std::wstring, WideHash, std::equal_to<>>;

} // namespace orlix
