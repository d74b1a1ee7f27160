// The colour syntax of .theme values and JSON theme strings: both read it alike.
#include "defs/ColorSyntax.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

TEST(ColorSyntax, WideAndUtf8TextsGiveTheSameColours)
{
    const struct {
        const char* text;  // ASCII, the same in both forms
        Color background;
        Color color;
    } colours[] = {
        {"#abc", 0, Rgb(0xAA, 0xBB, 0xCC)},
        {"#ABC", 0, Rgb(0xAA, 0xBB, 0xCC)},
        {"#AaBbCc", 0, Rgb(0xAA, 0xBB, 0xCC)},
        {"#102030FF", Rgb(1, 2, 3), Rgb(0x10, 0x20, 0x30)},  // opaque: the colour itself
        {"#10203000", Rgb(1, 2, 3), Rgb(1, 2, 3)},           // transparent: the background
        {"#10203080", 0, Rgb(0x08, 0x10, 0x18)},             // 128/255 of each channel over black
        {"#8A919966", Rgb(0xFC, 0xFC, 0xFC), Rgb(0xCE, 0xD1, 0xD4)},
    };
    for (const auto& c : colours) {
        const std::wstring wide(c.text, c.text + std::char_traits<char>::length(c.text));
        Color fromWide = 0, fromUtf8 = 0;
        EXPECT_TRUE(ParseColor(wide, c.background, fromWide)) << c.text;
        EXPECT_TRUE(ParseJsonColor(c.text, c.background, fromUtf8)) << c.text;
        EXPECT_EQ(fromWide, c.color) << c.text;
        EXPECT_EQ(fromUtf8, c.color) << c.text;
    }

    for (const char* bad : {"#ABCD", "#12345", "#1234567", "#123456789", "#12G456", "123456", "#", "#ab", "",
                            "red", " #123456", "#123456 ", "#12345 ", "##12345"}) {
        const std::wstring wide(bad, bad + std::char_traits<char>::length(bad));
        Color keep = 0x00ABCDEF;
        EXPECT_FALSE(ParseColor(wide, 0, keep)) << bad;
        EXPECT_FALSE(ParseJsonColor(bad, 0, keep)) << bad;
        EXPECT_EQ(keep, 0x00ABCDEFu) << bad;  // a failure leaves the colour as it was
    }
    // Full-width digits are no hexadecimal digits, as code units or as UTF-8 bytes.
    Color keep = 0x00ABCDEF;
    EXPECT_FALSE(ParseColor(L"#\uFF11\uFF12\uFF13", 0, keep));
    EXPECT_FALSE(ParseJsonColor("#\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", 0, keep));
    EXPECT_FALSE(ParseJsonColor("#\xC3\xA9\xC3\xA9\xC3\xA9", 0, keep));
    EXPECT_EQ(keep, 0x00ABCDEFu);
}

} // namespace
} // namespace orlix
