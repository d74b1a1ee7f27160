/*
 * Checks UiResources and its free helpers against numbers taken straight from GDI: chrome colours
 * per mode, the accent read from the user's palette value, font heights per DPI, the font key and
 * line metrics, and which resources the glyph width cache measures with. Tests that touch per-user
 * registry values wrap them in ScopedUserValue so that each value is put back when the test ends.
 * MeasureFont and CellsMeasuredWith build their own font and device context, so expected values
 * come from the system rather than from UiResources itself. The 144 DPI case runs in a child
 * process that starts with the desktop DPI value changed.
 */
#include "view/UiResources.h"

#include "engine/GlyphWidthCache.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orlix {
namespace {

constexpr wchar_t kMono[] = L"DejaVu Sans Mono";
constexpr wchar_t kCjk[] = L"WenQuanYi Micro Hei Mono";
constexpr wchar_t kAccentKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// Sets (or, with no value, removes) a registry value of the current user for the scope and
// puts the old one back afterwards.
class ScopedUserValue {
public:
    // Reads the old value in two calls: the first passes no buffer and only learns the size, the
    // second fills old_. If the first call fails, the value counts as absent and the destructor
    // removes it.
    ScopedUserValue(const wchar_t* key, const wchar_t* name) : key_(key), name_(name)
    {
        DWORD size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &type_, nullptr, &size) == ERROR_SUCCESS) {
            old_.emplace(size);
            RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &type_, old_->data(), &size);
        }
    }
    ~ScopedUserValue()
    {
        if (old_)
            Set(type_, old_->data(), DWORD(old_->size()));
        else
            Remove();
    }
    void Set(DWORD type, const void* data, DWORD size)
    {
        // ASSERT_EQ in a helper only returns from the helper, so a failed write records a failure,
        // but the calling test goes on.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key_, name_, type, data, size), ERROR_SUCCESS);
    }
    void Remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, key_, name_); }

private:
    // Both pointers are kept, not copied; every caller here passes a constant or a literal that
    // outlives the object.
    const wchar_t* key_;
    const wchar_t* name_;
    DWORD type_ = 0;
    // Empty when the value did not exist at construction; otherwise it holds the raw bytes, and
    // type_ holds their registry type.
    std::optional<std::vector<BYTE>> old_;
};

// A palette of n bytes whose entry i is (i * 10 + 1, i * 10 + 2, i * 10 + 3, alpha 0xFF).
std::vector<BYTE> Palette(size_t n)
{
    std::vector<BYTE> bytes(n);
    // Example: byte 5 is entry 1, channel 1, so (5 / 4) * 10 + 5 % 4 + 1 = 12, the green of
    // PaletteEntry(1).
    for (size_t i = 0; i < n; ++i) bytes[i] = i % 4 == 3 ? 0xFF : BYTE((i / 4) * 10 + i % 4 + 1);
    return bytes;
}
Color PaletteEntry(int i) { return Rgb(i * 10 + 1, i * 10 + 2, i * 10 + 3); }

LONG FontHeight(HFONT font)
{
    LOGFONTW log{};
    // GetObjectW returns 0 on failure, so a bad handle reads as height 0, which no case expects.
    return GetObjectW(font, sizeof(log), &log) ? log.lfHeight : 0;
}

struct Measured {
    int TextHeight = 0;
    int CellWidth = 0;
};
Measured MeasureFont(const wchar_t* face, int tenths, int dpi)
{
    HFONT font = CreateUiFont(face, tenths, FW_NORMAL, dpi, false);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE m{};
    GetTextExtentPoint32W(dc, L"M", 1, &m);
    // The old object goes back into the DC before the font is deleted, so the font is never
    // deleted while it is selected.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    // tmHeight is the full character cell height; the width of "M" stands for one cell of the
    // face.
    return {tm.tmHeight, m.cx};
}

int CellsMeasuredWith(const wchar_t* face, int tenths, const wchar_t* text)
{
    const Measured cell = MeasureFont(face, tenths, kDefaultDpi);
    HFONT font = CreateUiFont(face, tenths, FW_NORMAL, kDefaultDpi, false);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, int(wcslen(text)), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    // The cell width comes from a separate MeasureFont call at the default DPI, so the result is
    // how many of that face's cells CellsForWidth gives for the text's extent.
    return CellsForWidth(size.cx, cell.CellWidth);
}

TEST(UiResourcesTest, WineListsTheFontsTheTestsName)
{
    EXPECT_TRUE(FontExists(kMono));
    EXPECT_TRUE(FontExists(kCjk));
    EXPECT_FALSE(FontExists(L"Orlix No Such Face"));
    // An empty name must not match any installed face.
    EXPECT_FALSE(FontExists(L""));
}

TEST(UiResourcesTest, ChromeColoursOfBothModes)
{
    struct Case {
        bool Dark;
        Color Bar, Panel, Border, Text, Secondary, Hover, Pressed, Control, Warning;
    };
    const Case cases[] = {
        {false, 0xF3F3F3, 0xFBFBFB, 0xE5E5E5, 0x1B1B1B, 0x5D5D5D, 0xEAEAEA, 0xE2E2E2, 0xFFFFFF, 0x1050CA},
        {true, 0x202020, 0x2B2B2B, 0x3A3A3A, 0xFFFFFF, 0xC5C5C5, 0x2D2D2D, 0x292929, 0x373737, 0x48A0FC},
    };
    ScopedUserValue accent(kAccentKey, L"AccentPalette");
    // Removing the palette forces the default accents; the scope's destructor restores the user's
    // value.
    accent.Remove();
    for (const Case& c : cases) {
        // Each mode gets a fresh object, so no state from the previous Create carries over.
        UiResources ui;
        ui.Create(nullptr, c.Dark);
        EXPECT_EQ(ui.Dark, c.Dark);
        EXPECT_EQ(ui.BarBackground, c.Bar);
        EXPECT_EQ(ui.PanelColor, c.Panel);
        EXPECT_EQ(ui.BorderColor, c.Border);
        EXPECT_EQ(ui.TextColor, c.Text);
        EXPECT_EQ(ui.SecondaryTextColor, c.Secondary);
        EXPECT_EQ(ui.HoverColor, c.Hover);
        EXPECT_EQ(ui.PressedColor, c.Pressed);
        EXPECT_EQ(ui.ControlBackground, c.Control);
        EXPECT_EQ(ui.WarningColor, c.Warning);
        // Without a palette: the default accents, black text on the light blue, white on the dark.
        EXPECT_EQ(ui.AccentColor, c.Dark ? 0xFFCD60u : 0xB85F00u);
        EXPECT_EQ(ui.AccentTextColor, c.Dark ? 0x000000u : 0xFFFFFFu);
        EXPECT_EQ(ui.Dpi, kDefaultDpi);
    }
}

TEST(UiResourcesTest, AccentFromTheUsersPaletteOnlyWhenItIsOne)
{
    ScopedUserValue accent(kAccentKey, L"AccentPalette");
    struct Case {
        std::optional<size_t> Bytes;
        DWORD Type;
        bool Used;
    };
    // Only a binary value of 32 to 64 bytes (8 to 16 four-byte entries) is used; 31 and 65 bytes
    // test each edge of that range.
    const Case cases[] = {
        {std::nullopt, REG_BINARY, false},
        {31, REG_BINARY, false},
        {32, REG_BINARY, true},
        {64, REG_BINARY, true},
        {65, REG_BINARY, false},
        {32, REG_DWORD, false},  // not binary
    };
    for (const Case& c : cases) {
        if (c.Bytes) {
            const auto bytes = Palette(*c.Bytes);
            accent.Set(c.Type, bytes.data(), DWORD(bytes.size()));
        } else {
            accent.Remove();
        }
        const std::string label = c.Bytes ? std::to_string(*c.Bytes) + " bytes" : "absent";
        // When the palette is used, ReadAccentColor(4, fallback) gives entry 4, (41, 42, 43);
        // otherwise it returns the fallback unchanged.
        EXPECT_EQ(ReadAccentColor(4, 0x123456), c.Used ? PaletteEntry(4) : 0x123456u) << label;
        for (bool dark : {false, true}) {
            UiResources ui;
            ui.Create(nullptr, dark);
            // Create takes entry 4 in light mode and entry 1, (11, 12, 13), in dark mode.
            const Color expected = c.Used ? PaletteEntry(dark ? 1 : 4) : (dark ? 0xFFCD60u : 0xB85F00u);
            EXPECT_EQ(ui.AccentColor, expected) << label << (dark ? " dark" : " light");
        }
    }
}

TEST(UiResourcesTest, AccentTextIsBlackOnlyAboveHalfLuminance)
{
    // (1, 173, 225) weighs exactly 127.5 of 255 in double precision.
    EXPECT_EQ(AccentTextFor(Rgb(1, 173, 225)), 0xFFFFFFu);
    EXPECT_EQ(AccentTextFor(Rgb(2, 173, 225)), 0x000000u);
    EXPECT_EQ(AccentTextFor(Rgb(0, 0, 0)), 0xFFFFFFu);
    EXPECT_EQ(AccentTextFor(Rgb(255, 255, 255)), 0x000000u);
    // Through Create, from the palette's light entry.
    ScopedUserValue accent(kAccentKey, L"AccentPalette");
    auto bytes = Palette(32);
    for (auto [r, black] : {std::pair{1, false}, std::pair{2, true}}) {
        // Bytes 16 to 18 are entry 4, the one light mode reads, so only its red value changes
        // between the two rounds.
        bytes[16] = BYTE(r), bytes[17] = 173, bytes[18] = 225;
        accent.Set(REG_BINARY, bytes.data(), DWORD(bytes.size()));
        UiResources ui;
        ui.Create(nullptr, false);
        EXPECT_EQ(ui.AccentTextColor, black ? 0x000000u : 0xFFFFFFu) << r;
    }
}

TEST(UiResourcesTest, FontHeightsFollowTheDpi)
{
    struct Case {
        int Tenths, Dpi;
        LONG Height;
    };
    // lfHeight is minus the point size times the DPI over 72: 9 pt at 96 gives 12 and at 144 gives
    // 18; 10 pt at 96 gives 13.33, so 13; 11 pt at 120 gives 18.33, so 18.
    for (const Case& c : {Case{90, 96, -12}, Case{90, 144, -18}, Case{100, 96, -13}, Case{110, 120, -18}}) {
        HFONT font = CreateUiFont(L"Segoe UI", c.Tenths, FW_NORMAL, c.Dpi, false);
        ASSERT_TRUE(font);
        EXPECT_EQ(FontHeight(font), c.Height) << c.Tenths << " at " << c.Dpi;
        DeleteObject(font);
    }
    // A face longer than LOGFONTW holds is cut, not refused.
    HFONT font = CreateUiFont(std::wstring(40, L'x'), 90, FW_BOLD, 96, true);
    ASSERT_TRUE(font);
    LOGFONTW log{};
    GetObjectW(font, sizeof(log), &log);
    // lfFaceName holds 32 characters including its terminator, so 40 characters keep the first 31.
    EXPECT_EQ(std::wstring(log.lfFaceName), std::wstring(31, L'x'));
    EXPECT_EQ(log.lfWeight, FW_BOLD);
    EXPECT_TRUE(log.lfItalic);
    EXPECT_EQ(log.lfQuality, CLEARTYPE_QUALITY);
    DeleteObject(font);

    UiResources ui;
    ui.Create(nullptr, false);
    EXPECT_EQ(FontHeight(ui.UiFont.Get()), -12);
    EXPECT_EQ(FontHeight(ui.TitleFont.Get()), -15);
    EXPECT_EQ(FontHeight(ui.IconFont.Get()), -14);
    EXPECT_EQ(FontHeight(ui.SmallIconFont.Get()), -9);
    // The default editor size of 100 tenths at 96 DPI gives -13, as in the loop's third case.
    EXPECT_EQ(FontHeight(ui.EditorFonts[3].Get()), -13);
}

TEST(UiResourcesTest, FontKeyNamesTheFaceUsed)
{
    ASSERT_FALSE(FontExists(L"Cascadia Mono"));  // the fallback below is the last one
    UiResources ui;
    ui.FontName = L"Orlix Missing One";
    ui.Create(nullptr, false);
    // FontKey joins the face, the size in tenths and the DPI with '|'; a missing face is keyed by
    // the fallback face actually used.
    EXPECT_EQ(ui.FontKey, L"Consolas|100|96");
    EXPECT_TRUE(ui.FontChanged);  // the first build always changes
    ui.FontName = L"Orlix Missing Two";
    ui.Create(nullptr, false);
    // Both missing names resolve to the same fallback, so the key is unchanged and FontChanged is
    // false.
    EXPECT_EQ(ui.FontKey, L"Consolas|100|96");
    EXPECT_FALSE(ui.FontChanged);
    EXPECT_EQ(ui.FontName, L"Orlix Missing Two");  // the setting itself stays

    ui.FontName = kMono;
    ui.Create(nullptr, false);
    EXPECT_EQ(ui.FontKey, std::wstring(kMono) + L"|100|96");
    EXPECT_TRUE(ui.FontChanged);
    // Changing only the mode leaves the key as it was, so FontChanged stays false each time.
    for (bool dark : {true, false, true}) {
        ui.Create(nullptr, dark);
        EXPECT_FALSE(ui.FontChanged) << dark;
    }
    // A new size changes the key's middle field, so the fonts count as changed.
    ui.EffectiveFontSize = 120;
    ui.Create(nullptr, true);
    EXPECT_TRUE(ui.FontChanged);
    EXPECT_EQ(ui.FontKey, std::wstring(kMono) + L"|120|96");
}

TEST(UiResourcesTest, MetricsAreTheEditorFontsOwn)
{
    for (int tenths : {100, 150, 60}) {
        UiResources ui;
        ui.FontName = kMono;
        ui.EffectiveFontSize = tenths;
        ui.Create(nullptr, false);
        const Measured m = MeasureFont(kMono, tenths, kDefaultDpi);
        EXPECT_EQ(ui.TextHeight, m.TextHeight) << tenths;
        EXPECT_EQ(ui.CellWidth, m.CellWidth) << tenths;
        // With neither Tight nor LineSpacing set, a line is the text height plus 4 pixels at 96
        // DPI.
        EXPECT_EQ(ui.LineHeight, m.TextHeight + 4) << tenths;

        ui.Tight = true;
        ui.UpdateLineHeight();
        // Tight drops the spacing completely; a LineSpacing of 10 then replaces the default 4.
        EXPECT_EQ(ui.LineHeight, ui.TextHeight);
        ui.Tight = false;
        ui.LineSpacing = 10;
        ui.UpdateLineHeight();
        EXPECT_EQ(ui.LineHeight, ui.TextHeight + 10);
        ui.Tight = true;
        ui.Create(nullptr, true);
        // Tight survives a full Create, including a mode change.
        EXPECT_EQ(ui.LineHeight, ui.TextHeight);
    }
}

TEST(UiResourcesTest, SpacingScalesWithTheScreenDpi)
{
    // The test is skipped inside the child, so only the parent sets the value and starts a child.
    if (test::InChildProcess()) GTEST_SKIP();
    ScopedUserValue logPixels(kDesktopKey, L"LogPixels");
    const DWORD dpi = 144;
    logPixels.Set(REG_DWORD, &dpi, sizeof(dpi));
    // The DISABLED_ prefix keeps that test out of normal runs; the child runs it by name while
    // LogPixels is 144.
    const auto child = test::RunChildTest("UiResourcesTest.DISABLED_At144Dpi", {});
    EXPECT_TRUE(child.Passed()) << child.Output;
}

TEST(UiResourcesTest, DISABLED_At144Dpi)
{
    UiResources ui;
    ui.FontName = kMono;
    ui.Create(nullptr, false);
    ASSERT_EQ(ui.Dpi, 144);
    // The 4-pixel spacing scales with the DPI: 4 × 144 / 96 = 6.
    EXPECT_EQ(ui.LineHeight, ui.TextHeight + 6);
    // 9 pt at 144 DPI: 9 × 144 / 72 = 18.
    EXPECT_EQ(FontHeight(ui.UiFont.Get()), -18);
    EXPECT_EQ(ui.FontKey, std::wstring(kMono) + L"|100|144");
    EXPECT_EQ(ui.TextHeight, MeasureFont(kMono, 100, 144).TextHeight);
}

TEST(UiResourcesTest, TheGlyphCacheMeasuresWithTheResourcesBuiltLast)
{
    const wchar_t ideograph[] = L"\u4E00";
    const int withMono = CellsMeasuredWith(kMono, 100, ideograph);
    const int withCjk = CellsMeasuredWith(kCjk, 100, ideograph);
    ASSERT_NE(withMono, withCjk);  // else the test could not tell the fonts apart
    const wchar_t wide[] = L"\uFF21";  // fullwidth A
    auto cells = [](const wchar_t* text) { return GlyphCells(text, 0, 1); };
    {
        UiResources mono, cjk;
        mono.FontName = kMono;
        cjk.FontName = kCjk;
        mono.Create(nullptr, false);
        EXPECT_EQ(cells(ideograph), withMono);
        // The cache follows the most recent Create, not the object that was made first.
        cjk.Create(nullptr, false);
        EXPECT_EQ(cells(ideograph), withCjk);
        EXPECT_EQ(cells(wide), CellsMeasuredWith(kCjk, 100, wide));
        // Releasing the other one only empties the cache; it still measures with the CJK font.
        mono.Release();
        EXPECT_EQ(cells(ideograph), withCjk);
        mono.Create(nullptr, false);
        EXPECT_EQ(cells(ideograph), withMono);
        // Releasing the one measured with hands over to the other, still alive (another viewer).
        mono.Release();
        EXPECT_EQ(cells(ideograph), withCjk);
        EXPECT_EQ(cells(wide), CellsMeasuredWith(kCjk, 100, wide));
        cjk.Release();  // the last one
        // With no resources alive, each character counts as one cell.
        EXPECT_EQ(cells(ideograph), 1);
        EXPECT_EQ(cells(wide), 1);
    }
    EXPECT_EQ(cells(ideograph), 1);
}

TEST(UiResourcesTest, RebuildsLeakNoFont)
{
    const int fonts = LiveHandles(HandleKind::Font);
    const int dcs = LiveHandles(HandleKind::WindowDc);
    const int selections = LiveHandles(HandleKind::Selection);
    {
        UiResources ui;
        ui.FontName = kMono;
        for (int i = 0; i < 100; ++i) {
            ui.EffectiveFontSize = 60 + i;
            ui.Create(nullptr, i % 2 == 0);
            // Each Create holds 9 fonts and frees the previous set, so the count stays at the
            // baseline plus 9 across 100 sizes.
            ASSERT_EQ(LiveHandles(HandleKind::Font), fonts + 9) << i;
        }
        EXPECT_EQ(LiveHandles(HandleKind::WindowDc), dcs);
        EXPECT_EQ(LiveHandles(HandleKind::Selection), selections);
    }
    // Destroying ui frees all nine.
    EXPECT_EQ(LiveHandles(HandleKind::Font), fonts);
}

}  // namespace
}  // namespace orlix
