#include "defs/ColorBlend.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

// Colours, cell widths and bar pictures are computed in double precision, and both plugins must
// show the same: every double is rounded to double at each step, as SSE2 does (the x87 unit's
// extended precision rounds 127.5 and its neighbours otherwise).
static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated in double precision (-msse2 -mfpmath=sse)");

namespace orlix {

namespace {
int Channel(Color c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Largest difference at which two colours still count as the same to the eye.
constexpr int kMinContrast = 13;
}

Color BlendColor(Color a, Color b, double t)
{
    Color result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = Channel(a, shift), cb = Channel(b, shift);
        const int mixed = static_cast<int>(ca + static_cast<double>(cb - ca) * t);
        result |= static_cast<Color>(mixed & 0xFF) << shift;
    }
    return result;
}

Color EnsureContrast(Color base, Color toward, Color candidate)
{
    double t = 0.04;
    for (;;) {
        int d = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            d = std::max(d, std::abs(Channel(candidate, shift) - Channel(base, shift)));
        if (d > kMinContrast || t > 0.2) return candidate;
        candidate = BlendColor(base, toward, t);
        t += 0.01;
    }
}

} // namespace orlix
