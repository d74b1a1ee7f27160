/*
 * Builds the drawing resources of one viewer. Create first calls Release, then takes the window's
 * DPI (a test override, then GetDpiForWindow where it exists, then the screen's LOGPIXELSY, then
 * 96) and copies the light or dark chrome palette. It reads the accent from the user's registry
 * palette, picks black or white text for it, and creates the interface and icon fonts. It then
 * creates the four editor fonts, measures their row height and cell width, and binds the
 * glyph-width cache. Release deletes the fonts and unbinds the cache, and UpdateLineHeight
 * recomputes only the row height from the stored metrics.
 */
#include "view/UiResources.h"

#include "engine/GlyphWidthCache.h"
#include "view/ViewTestSeams.h"

#include <cwchar>

namespace orlix {
namespace {

// Values follow ChromePalette's field order; the last number is the entry read from the accent
// palette, 4 for light and 1 for dark.
constexpr ChromePalette kLightChrome = {0xF3F3F3, 0xFBFBFB, 0xE5E5E5, 0x1B1B1B, 0x5D5D5D,
                                        0xEAEAEA, 0xE2E2E2, 0xFFFFFF, 0x1050CA, 0xB85F00, 4};
constexpr ChromePalette kDarkChrome = {0x202020, 0x2B2B2B, 0x3A3A3A, 0xFFFFFF, 0xC5C5C5,
                                       0x2D2D2D, 0x292929, 0x373737, 0x48A0FC, 0xFFCD60, 1};

constexpr wchar_t kUiFace[] = L"Segoe UI";
constexpr wchar_t kIconFace[] = L"Segoe Fluent Icons";
constexpr wchar_t kOlderIconFace[] = L"Segoe MDL2 Assets";
constexpr wchar_t kPreferredEditorFace[] = L"Cascadia Mono";
constexpr wchar_t kFallbackEditorFace[] = L"Consolas";

// Sizes in tenths of a point.
constexpr int kUiFontSize = 90;
constexpr int kTitleFontSize = 110;
constexpr int kIconFontSize = 105;
constexpr int kSmallIconFontSize = 70;

// The accent palette is eight 4-byte entries (red, green, blue, alpha); a shorter value is
// unusable and a longer one is not a palette.
constexpr DWORD kAccentPaletteMin = 32;
// This is also the buffer size, so a longer registry value does not fit and the default colour is
// used.
constexpr DWORD kAccentPaletteMax = 64;

// LOGFONTW holds a face of 31 characters and the terminator.
constexpr size_t kFaceMax = LF_FACESIZE - 1;

void CopyFace(LOGFONTW& font, const std::wstring& face)
{
    // At most 31 characters are copied, and a terminator always follows them.
    const size_t n = face.size() < kFaceMax ? face.size() : kFaceMax;
    wmemcpy(font.lfFaceName, face.data(), n);
    font.lfFaceName[n] = L'\0';
}

int CALLBACK StopAtFirstFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 ends the enumeration at the first family found, after the flag behind the LPARAM
    // has been set.
    return 0;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

// Windows 10 1607 and later; looked up once per process.
GetDpiForWindowFn DpiForWindowFunction()
{
    // The static is initialised once, and a null result means user32 lacks the export.
    static const GetDpiForWindowFn function = [] {
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        return user32 ? reinterpret_cast<GetDpiForWindowFn>(
                            reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                      : nullptr;
    }();
    return function;
}

}  // namespace

const ChromePalette& ChromeColors(bool dark) { return dark ? kDarkChrome : kLightChrome; }

Color ReadAccentColor(int index, Color defaultColor)
{
    BYTE palette[kAccentPaletteMax] = {};
    DWORD size = sizeof(palette);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent",
                                        L"AccentPalette", RRF_RT_REG_BINARY, nullptr, palette, &size);
    if (status != ERROR_SUCCESS || size < kAccentPaletteMin) return defaultColor;
    // Entry i uses bytes 4i to 4i+3: with 32 bytes, index 7 ends at byte 31 and is read, while
    // index 8 would end at byte 35 and gives the default.
    if (index < 0 || DWORD(index) * 4 + 3 >= size) return defaultColor;
    const BYTE* entry = palette + index * 4;
    return Rgb(entry[0], entry[1], entry[2]);
}

Color AccentTextFor(Color accent)
{
    // Red is the low byte. With the luma weights, pure blue gives 0.114 and white text, and yellow
    // gives 0.886 and black text.
    const int r = accent & 0xFF, g = (accent >> 8) & 0xFF, b = (accent >> 16) & 0xFF;
    const double luminance = (g * 0.587 + r * 0.299 + b * 0.114) / 255;
    return luminance > 0.5 ? 0x000000 : 0xFFFFFF;
}

bool FontExists(const std::wstring& face)
{
    if (face.empty()) return false;  // an empty name would enumerate every family
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    CopyFace(query, face);
    bool found = false;
    WindowDc screen(nullptr);
    if (!screen.Valid()) return false;
    EnumFontFamiliesExW(screen.Get(), &query, StopAtFirstFamily, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

HFONT CreateUiFont(const std::wstring& face, int tenths, int weight, int dpi, bool italic, BYTE pitchAndFamily)
{
    LOGFONTW font{};
    // A negative height asks for the character height: 90 tenths at 96 DPI give MulDiv(90, 96,
    // 720) = 12 pixels, and at 144 DPI give 18.
    font.lfHeight = -MulDiv(tenths, dpi, 720);
    font.lfWeight = weight;
    font.lfItalic = italic ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    font.lfPitchAndFamily = pitchAndFamily;
    CopyFace(font, face);
    return CreateFontIndirectW(&font);
}

namespace {
int g_dpiForTesting = 0;
}  // namespace

// Zero or a negative value turns the override off.
void SetWindowDpiForTesting(int dpi) { g_dpiForTesting = dpi > 0 ? dpi : 0; }

int WindowDpi(HWND window)
{
    if (g_dpiForTesting) return g_dpiForTesting;
    if (window) {
        if (const auto function = DpiForWindowFunction()) {
            // A zero from GetDpiForWindow falls through to the screen's DPI.
            if (const UINT dpi = function(window)) return static_cast<int>(dpi);
        }
    }
    WindowDc screen(nullptr);
    const int dpi = screen.Valid() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : kDefaultDpi;
}

void UiResources::Create(HWND window, bool dark)
{
    // Releasing first unbinds the cache from the old editor font before a new one is bound.
    Release();
    Dpi = WindowDpi(window);

    Dark = dark;
    const ChromePalette& chrome = ChromeColors(dark);
    BarBackground = chrome.BarBackground;
    PanelColor = chrome.PanelColor;
    BorderColor = chrome.BorderColor;
    TextColor = chrome.TextColor;
    SecondaryTextColor = chrome.SecondaryTextColor;
    HoverColor = chrome.HoverColor;
    PressedColor = chrome.PressedColor;
    ControlBackground = chrome.ControlBackground;
    WarningColor = chrome.WarningColor;
    AccentColor = ReadAccentColor(chrome.AccentIndex, chrome.DefaultAccent);
    AccentTextColor = AccentTextFor(AccentColor);

    UiFont.Reset(CreateUiFont(kUiFace, kUiFontSize, FW_NORMAL, Dpi, false));
    UiFontSemibold.Reset(CreateUiFont(kUiFace, kUiFontSize, FW_SEMIBOLD, Dpi, false));
    TitleFont.Reset(CreateUiFont(kUiFace, kTitleFontSize, FW_SEMIBOLD, Dpi, false));
    const wchar_t* iconFace = FontExists(kIconFace) ? kIconFace : kOlderIconFace;
    IconFont.Reset(CreateUiFont(iconFace, kIconFontSize, FW_NORMAL, Dpi, false));
    SmallIconFont.Reset(CreateUiFont(iconFace, kSmallIconFontSize, FW_NORMAL, Dpi, false));

    std::wstring face = FontName;
    // The asked-for face is used if installed; otherwise Cascadia Mono if installed, else
    // Consolas.
    if (face.empty() || !FontExists(face)) face = FontExists(kPreferredEditorFace) ? kPreferredEditorFace : kFallbackEditorFace;
    // Index 0 is normal, 1 bold, 2 italic and 3 bold italic.
    for (int flags = 0; flags < int(EditorFonts.size()); ++flags)
        EditorFonts[flags].Reset(
            CreateUiFont(face, EffectiveFontSize, flags & 1 ? FW_BOLD : FW_NORMAL, Dpi, (flags & 2) != 0));

    {
        // The block ends the DC and the font selection before the line height is worked out. If
        // the DC fails, the earlier height and width stay.
        WindowDc screen(nullptr);
        SelectedObject font(screen.Get(), EditorFonts[0].Get());
        TEXTMETRICW metrics{};
        if (screen.Valid() && GetTextMetricsW(screen.Get(), &metrics)) TextHeight = metrics.tmHeight;
        SIZE m{};
        if (screen.Valid() && GetTextExtentPoint32W(screen.Get(), L"M", 1, &m)) CellWidth = m.cx;
        if (CellWidth < 1) CellWidth = 1;
    }
    UpdateLineHeight();

    // The cache is bound only when the normal editor font was created.
    if (EditorFonts[0].Valid()) GlyphWidthCache::Instance().Bind(EditorFonts[0].Get(), CellWidth);

    // A key such as "Consolas|100|96" differs from the stored one whenever face, size or DPI
    // change, and on the first Create.
    std::wstring key = face + L"|" + std::to_wstring(EffectiveFontSize) + L"|" + std::to_wstring(Dpi);
    FontChanged = key != FontKey;
    FontKey = std::move(key);
}

void UiResources::Release() noexcept
{
    try {
        GlyphWidthCache::Instance().Unbind(EditorFonts[0].Get());
    } catch (...) {
        // Only a failed lock throws; the fonts go regardless.
    }
    UiFont.Reset();
    UiFontSemibold.Reset();
    TitleFont.Reset();
    IconFont.Reset();
    SmallIconFont.Reset();
    for (auto& font : EditorFonts) font.Reset();
}

void UiResources::UpdateLineHeight() noexcept
{
    // Spacing is given at 96 DPI and scaled: 4 pixels at 144 DPI add 6, and Tight adds none.
    LineHeight = TextHeight + MulDiv(Tight ? 0 : LineSpacing, Dpi, kDefaultDpi);
}

}  // namespace orlix
