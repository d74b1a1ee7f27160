#pragma once
// The colour syntax that .theme files and JSON themes share: '#' and 3, 6 or 8 hexadecimal
// digits (RGB, RRGGBB or RRGGBBAA); an alpha blends the colour over a background. One parser
// serves both, over wide text and over the UTF-8 bytes of a JSON string.

#include "defs/ColorBlend.h"

#include <string_view>

namespace orlix {

// The colour of a .theme value. target is written only on success.
bool ParseColor(std::wstring_view text, Color background, Color& target);

// The colour of a JSON theme's string. out is written only on success.
bool ParseJsonColor(std::string_view text, Color background, Color& out);

} // namespace orlix
