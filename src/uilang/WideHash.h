#pragma once
// Hashing that lets wide-string containers be searched with a string_view, without a copy.

#include <cstddef>
#include <functional>
#include <string_view>

namespace orlix {

struct WideHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view s) const noexcept { return std::hash<std::wstring_view>{}(s); }
};

} // namespace orlix
