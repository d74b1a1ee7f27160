#include "defs/ColorSyntax.h"

#include "defs/CharClass.h"

namespace orlix {
namespace {

template <typename Char>
bool ParseHexColor(std::basic_string_view<Char> text, Color background, Color& out)
{
    if (text.size() <= 3 || text[0] != Char('#')) return false;
    const std::basic_string_view<Char> digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) return false;
    int values[8];
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A byte of a UTF-8 sequence is no digit: as a char it is negative, and it converts to
        // a code unit far beyond ASCII.
        values[i] = HexDigitValue(static_cast<wchar_t>(digits[i]));
        if (values[i] < 0) return false;
    }
    if (digits.size() == 3) {
        out = Rgb(values[0] * 17, values[1] * 17, values[2] * 17);  // each digit doubled
        return true;
    }
    const Color plain = Rgb(values[0] * 16 + values[1], values[2] * 16 + values[3], values[4] * 16 + values[5]);
    out = digits.size() == 6 ? plain : BlendColor(background, plain, (values[6] * 16 + values[7]) / 255.0);
    return true;
}

} // namespace

bool ParseColor(std::wstring_view text, Color background, Color& target)
{
    return ParseHexColor(text, background, target);
}

bool ParseJsonColor(std::string_view text, Color background, Color& out)
{
    return ParseHexColor(text, background, out);
}

} // namespace orlix
