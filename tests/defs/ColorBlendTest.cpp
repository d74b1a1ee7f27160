#include "defs/ColorBlend.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

TEST(BlendColor, EndsMidpointAndHighBits)
{
    const Color a = 0xFF123456, b = 0xAA654321;
    EXPECT_EQ(BlendColor(a, b, 0.0), 0x00123456u);
    EXPECT_EQ(BlendColor(a, b, 1.0), 0x00654321u);
    EXPECT_EQ(BlendColor(0x000000, 0xFFFFFF, 0.5), 0x7F7F7Fu);
    EXPECT_EQ(BlendColor(0xFFFFFF, 0x000000, 0.5), 0x7F7F7Fu);
    // Each channel on its own: red up, green down, blue unchanged.
    EXPECT_EQ(BlendColor(Rgb(10, 200, 50), Rgb(20, 100, 50), 0.25), Rgb(12, 175, 50));
}

TEST(EnsureContrast, WorkedValues)
{
    // One channel 14 apart is enough, even with the others equal.
    EXPECT_EQ(EnsureContrast(Rgb(100, 100, 100), 0, Rgb(114, 100, 100)), Rgb(114, 100, 100));
    EXPECT_EQ(EnsureContrast(Rgb(100, 100, 100), 0, Rgb(100, 100, 86)), Rgb(100, 100, 86));
    // Exactly 13 is too close: white toward black gives 244 (11), 242 (13), then 239 (16).
    EXPECT_EQ(BlendColor(0xFFFFFF, 0x000000, 0.04), Rgb(244, 244, 244));
    EXPECT_EQ(BlendColor(0xFFFFFF, 0x000000, 0.05), Rgb(242, 242, 242));
    EXPECT_EQ(EnsureContrast(0xFFFFFF, 0x000000, 0xFFFFFF), Rgb(239, 239, 239));
    // Base equal to toward: every blend is base, returned after sixteen blends.
    EXPECT_EQ(EnsureContrast(Rgb(40, 40, 40), Rgb(40, 40, 40), Rgb(41, 41, 41)), Rgb(40, 40, 40));
    // The last blend is at t = 0.19 and is returned even when still too close.
    const Color base = Rgb(0, 0, 0), toward = Rgb(60, 60, 60);
    EXPECT_EQ(EnsureContrast(base, toward, base), BlendColor(base, toward, 0.19));
    EXPECT_EQ(BlendColor(base, toward, 0.19), Rgb(11, 11, 11));
}

TEST(EnsureContrast, StepSumIsDoublePrecision)
{
    // 0.04 + 0.01 * 15 in doubles exceeds 0.2, so t = 0.2 itself is never used: with toward 70
    // (0.19 * 70 = 13.3 -> 13, 0.2 * 70 = 14) the result is still too close.
    EXPECT_EQ(EnsureContrast(0, Rgb(70, 70, 70), 0), Rgb(13, 13, 13));
}

} // namespace
} // namespace orlix
