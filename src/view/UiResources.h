#pragma once
// The drawing resources of one viewer: its window's DPI, the light or dark chrome colours of
// bars and dialogs, the accent colour, the interface and icon fonts, the four editor fonts and
// the row and cell metrics of the editor font. The text's own colours come from the Scheme.

#include "defs/ColorBlend.h"
#include "view/WinHandles.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

namespace orlix {

inline constexpr int kDefaultDpi = 96;

struct UiResources {
    UiResources() = default;
    UiResources(const UiResources&) = delete;
    UiResources& operator=(const UiResources&) = delete;
    ~UiResources() { Release(); }

    // (Re)builds colours, fonts and metrics for the window (may be null) and the dark flag,
    // after releasing everything; binds the glyph-width cache to the normal editor font.
    void Create(HWND window, bool dark);
    // Deletes the fonts and detaches the glyph-width cache; colours, DPI, metrics and strings stay.
    void Release() noexcept;
    // LineHeight after the owner changed LineSpacing or Tight; the fonts stay.
    void UpdateLineHeight() noexcept;

    bool Dark = false;
    std::int32_t Dpi = kDefaultDpi;

    // Chrome colours, light or dark.
    Color BarBackground = 0;       // bars and dialogs
    Color PanelColor = 0;          // raised panels
    Color BorderColor = 0;         // separator lines and frames
    Color TextColor = 0;           // interface text and glyphs
    Color SecondaryTextColor = 0;  // secondary texts and chevrons
    Color HoverColor = 0;          // fill under the mouse
    Color PressedColor = 0;        // a pressed control
    Color ControlBackground = 0;   // input fields and drop-down buttons
    Color AccentColor = 0;         // the system's accent for the mode
    Color AccentTextColor = 0;     // black or white, whichever reads on the accent
    Color WarningColor = 0;        // the definition-errors notice

    UniqueFont UiFont;          // Segoe UI 9 pt
    UniqueFont UiFontSemibold;  // Segoe UI 9 pt, weight 600
    UniqueFont TitleFont;       // Segoe UI 11 pt, weight 600
    UniqueFont IconFont;        // the system's icon face, 10.5 pt
    UniqueFont SmallIconFont;   // the same face, 7 pt
    // Indexed by a style's font flags: bit 0 bold, bit 1 italic.
    std::array<UniqueFont, 4> EditorFonts;

    // Set by the owner before Create.
    std::wstring FontName = L"Cascadia Mono";  // the editor face asked for
    std::int32_t EffectiveFontSize = 100;      // tenths of a point, after zoom

    // The last Create changed the editor face, size or DPI: document widths need measuring again.
    bool FontChanged = false;
    std::wstring FontKey;  // "face|tenths|dpi" of the last Create

    std::int32_t LineHeight = 18;  // one text row, in pixels
    std::int32_t CellWidth = 8;    // the letter "M" of the normal editor font, at least 1
    std::int32_t TextHeight = 14;  // the normal editor font's character height

    // Set by the owner before Create or UpdateLineHeight.
    std::int32_t LineSpacing = 4;  // extra pixels between rows at 96 DPI
    bool Tight = false;            // no line spacing for the current file
};

// Chrome colours of one mode.
struct ChromePalette {
    Color BarBackground, PanelColor, BorderColor, TextColor, SecondaryTextColor, HoverColor, PressedColor,
        ControlBackground, WarningColor, DefaultAccent;
    int AccentIndex;  // entry of the system's accent palette
};
const ChromePalette& ChromeColors(bool dark);

// Entry index of the user's accent palette (HKCU ...\Explorer\Accent, AccentPalette); the
// default when the value is missing, not binary, shorter than 32 or longer than 64 bytes.
Color ReadAccentColor(int index, Color defaultColor);

// Black on an accent brighter than half, else white.
Color AccentTextFor(Color accent);

// Whether a font family of that name is installed. Safe on any thread.
bool FontExists(const std::wstring& face);

// A font of the face (cut to 31 characters) whose character height is the size in tenths of a
// point at the DPI; null on failure. Printing asks for a pitch and family (FIXED_PITCH |
// FF_MODERN), the screen for none.
HFONT CreateUiFont(const std::wstring& face, int tenths, int weight, int dpi, bool italic, BYTE pitchAndFamily = 0);

// The DPI of the window (the screen's when the system cannot tell).
int WindowDpi(HWND window);

// MulDiv(value, dpi, 96): interface sizes are pixels at 96 DPI, each scaled on its own.
inline int ScaleForDpi(int value, int dpi) { return MulDiv(value, dpi, kDefaultDpi); }

}  // namespace orlix
