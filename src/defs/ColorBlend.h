#pragma once
// Colour mixing used to derive colours instead of storing them. Colours are COLORREF values
// (0x00BBGGRR); bits 24-31 of the inputs are ignored and are 0 in the results.

#include <cstdint>

namespace orlix {

using Color = std::uint32_t;
constexpr Color kNoColor = 0xFFFFFFFFu;  // "not set"

// a + (b - a) * t per channel, in double precision, truncated.
Color BlendColor(Color a, Color b, double t);

// candidate when some channel differs from base by more than 13; otherwise base blended toward
// toward at t = 0.04, 0.05, ... (summed in double precision) until one does, the last at 0.19.
Color EnsureContrast(Color base, Color toward, Color candidate);

constexpr Color Rgb(int r, int g, int b)
{
    return Color(r & 0xFF) | (Color(g & 0xFF) << 8) | (Color(b & 0xFF) << 16);
}

} // namespace orlix
