#pragma once
// The toolbar's items: their ids, icon-font glyphs and labels, shared by the layout, the
// painting and the button actions.

#include <cstdint>
#include <string>

namespace orlix {

struct Viewer;

inline constexpr std::int32_t kItemLang = 1;
inline constexpr std::int32_t kItemEncoding = 2;
inline constexpr std::int32_t kItemWrap = 3;
inline constexpr std::int32_t kItemMinimap = 4;
inline constexpr std::int32_t kItemFormat = 5;
inline constexpr std::int32_t kItemAbout = 6;
inline constexpr std::int32_t kItemSearchToggle = 7;
inline constexpr std::int32_t kItemSearchField = 8;
inline constexpr std::int32_t kItemPrevious = 9;
inline constexpr std::int32_t kItemNext = 10;
inline constexpr std::int32_t kItemRegex = 11;

// Icon-font code points.
inline constexpr wchar_t kGlyphAbout = 0xE946;
inline constexpr wchar_t kGlyphLang = 0xE943;
inline constexpr wchar_t kGlyphEncoding = 0xE8D2;
inline constexpr wchar_t kGlyphSearch = 0xE721;
inline constexpr wchar_t kGlyphPrevious = 0xE70E;
inline constexpr wchar_t kGlyphNext = 0xE70D;  // also the drop-downs' chevron
inline constexpr wchar_t kGlyphWarning = 0xE7BA;

// Between the parts of a status text: two spaces, a middle dot, two spaces.
inline constexpr wchar_t kStatusSeparator[] = L"  \u00b7  ";

constexpr std::uint16_t ToolbarGlyph(std::int32_t id)
{
    switch (id) {
    case kItemAbout: return kGlyphAbout;
    case kItemLang: return kGlyphLang;
    case kItemEncoding: return kGlyphEncoding;
    case kItemSearchToggle: return kGlyphSearch;
    case kItemPrevious: return kGlyphPrevious;
    case kItemNext: return kGlyphNext;
    default: return 0;
    }
}

// The text of items 1 and 2, the tooltip of the others, in the interface language.
std::wstring ToolbarLabel(std::int32_t id, const Viewer& viewer);

}  // namespace orlix
