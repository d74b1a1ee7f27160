// Painting of the toolbar and the status bar; the texts come from the status-text builders.
#include "plugin/BarPictures.h"
#include "plugin/ToolbarItems.h"
#include "plugin/Viewer.h"

#include "view/Drawing.h"

#include <algorithm>

namespace orlix {

namespace {

// Sizes at 96 DPI.
constexpr int kCornerRadius = 4;
constexpr int kDropGlyphLeft = 10, kDropGlyphRight = 28;
constexpr int kDropLabelLeft = 34, kDropLabelRight = 28;
constexpr int kChevronLeft = 26, kChevronRight = 8;
constexpr int kStatusTextMin = 40;    // left edge of the left text without items before it
constexpr int kStatusAfterItem = 14;  // the left text keeps this far from a status-bar item
constexpr int kStatusRightMargin = 10;
constexpr int kStatusBeforeMinimap = 8;
constexpr int kStatusTextsGap = 16;
constexpr int kErrorsGap = 24;
constexpr int kErrorsMinWidth = 60;  // a narrower notice is left out
constexpr int kWarningGlyphWidth = 18;
constexpr int kErrorsTextLeft = 22;

// The frame of a search field without a search miss (red) and without the focus (accent).
constexpr Color kNotFoundFrame = 0x4040CC;
constexpr double kRestingOutlineDark = 0.1;
constexpr double kToggleOnBlend = 0.22;
constexpr double kRegexOffBlend = 0.55;
constexpr double kPictureOffBlend = 0.45;
constexpr double kPictureDisabledBlend = 0.25;

constexpr UINT kOneLine = DT_SINGLELINE | DT_VCENTER;

}  // namespace

void Viewer::PaintBars(HDC dc, const RECT& client)
{
    const auto px = [this](int value) { return ScaleForDpi(value, Ui.Dpi); };
    const int W = client.right;
    FillRectColor(dc, client, Ui.BarBackground);
    if (Buttons == ButtonsPlace::Toolbar) DrawHLine(dc, 0, W, ToolbarRect.bottom - 1, Ui.BorderColor);
    DrawHLine(dc, 0, W, StatusRect.top, Ui.BorderColor);

    const int radius = px(kCornerRadius);
    const Color resting = Ui.Dark ? BlendColor(Ui.ControlBackground, Ui.TextColor, kRestingOutlineDark) : Ui.BorderColor;
    const bool formatter = FormatterApplies();
    const auto fill = [&](const RECT& rect, Color color) { FillRoundRect(dc, rect, radius, color, color); };

    for (size_t i = 0; i < ToolbarItems.size(); ++i) {
        const ToolbarItem& item = ToolbarItems[i];
        const RECT& r = item.Rect;
        const bool hot = HotItem == static_cast<int>(i);
        const bool pressed = PressedItem == static_cast<int>(i);
        switch (item.Id) {
        case kItemSearchField: {
            const bool focused = SearchBox.Valid() && GetFocus() == SearchBox.Get();
            const Color outline = NotFound ? kNotFoundFrame : focused ? Ui.AccentColor : resting;
            FillRoundRect(dc, r, radius, Ui.ControlBackground, outline);
            break;
        }
        case kItemSearchToggle:
        case kItemRegex: {
            const bool on = item.Id == kItemSearchToggle ? SearchShown : SearchRegex;
            const Color back = pressed ? Ui.PressedColor
                               : hot   ? Ui.HoverColor
                               : on    ? BlendColor(Ui.BarBackground, Ui.AccentColor, kToggleOnBlend)
                                       : Ui.BarBackground;
            if (back != Ui.BarBackground) fill(r, back);
            if (item.Id == kItemSearchToggle)
                DrawGlyph(dc, item.Glyph, r, on ? Ui.AccentColor : Ui.TextColor, Ui.IconFont.Get());
            else
                DrawTextIn(dc, L".*", r, on ? Ui.AccentColor : BlendColor(Ui.BarBackground, Ui.TextColor, kRegexOffBlend),
                           Ui.UiFont.Get(), DT_CENTER | kOneLine);
            break;
        }
        case kItemLang:
        case kItemEncoding: {
            FillRoundRect(dc, r, radius, pressed ? Ui.PressedColor : hot ? Ui.HoverColor : Ui.ControlBackground,
                          resting);
            DrawGlyph(dc, item.Glyph, {r.left + px(kDropGlyphLeft), r.top, r.left + px(kDropGlyphRight), r.bottom},
                      Ui.AccentColor, Ui.IconFont.Get());
            DrawTextIn(dc, item.Label, {r.left + px(kDropLabelLeft), r.top, r.right - px(kDropLabelRight), r.bottom},
                       Ui.TextColor, Ui.UiFont.Get(), kOneLine | DT_END_ELLIPSIS);
            DrawGlyph(dc, kGlyphNext, {r.right - px(kChevronLeft), r.top, r.right - px(kChevronRight), r.bottom},
                      Ui.SecondaryTextColor, Ui.SmallIconFont.Get());
            break;
        }
        case kItemWrap:
        case kItemMinimap:
        case kItemFormat: {
            if (r.left >= r.right) break;
            const bool enabled = item.Id != kItemFormat || formatter;
            const bool on = item.Id == kItemWrap ? Wrap : item.Id == kItemMinimap ? Minimap : FormattedShown();
            if (hot && enabled) fill(r, pressed ? Ui.PressedColor : Ui.HoverColor);
            const auto shade = [&](Color color) {
                return on        ? color
                       : enabled ? BlendColor(Ui.BarBackground, color, kPictureOffBlend)
                                 : BlendColor(Ui.BarBackground, color, kPictureDisabledBlend);
            };
            if (item.Id == kItemWrap)
                DrawWrapIcon(dc, r, shade(Ui.TextColor), Ui);
            else if (item.Id == kItemMinimap)
                DrawMinimapIcon(dc, r, shade(Ui.TextColor), Ui);
            else
                DrawFormatIcon(dc, r, shade(Ui.TextColor), shade(Ui.AccentColor), Ui);
            break;
        }
        default:  // the glyph buttons: About, previous and next
            if (hot) fill(r, pressed ? Ui.PressedColor : Ui.HoverColor);
            DrawGlyph(dc, item.Glyph, r, Ui.TextColor, Ui.IconFont.Get());
            break;
        }
    }

    // Status texts between the status bar's items.
    int lx = px(kStatusTextMin);
    int rx = W - px(kStatusRightMargin);
    for (const ToolbarItem& item : ToolbarItems) {
        if (item.Rect.top < StatusRect.top) continue;
        if (item.Id == kItemMinimap)
            rx = item.Rect.left - px(kStatusBeforeMinimap);
        else
            lx = std::max(lx, static_cast<int>(item.Rect.right) + px(kStatusAfterItem));
    }
    HFONT font = Ui.UiFont.Get();
    const std::wstring right = RightStatusText();
    const int rw = TextWidth(dc, right, font);
    DrawTextIn(dc, right, {rx - rw, StatusRect.top, rx, StatusRect.bottom}, Ui.SecondaryTextColor, font, kOneLine);
    const std::wstring left = LeftStatusText();
    const int w = std::max(0, std::min(rx - rw - lx - px(kStatusTextsGap), TextWidth(dc, left, font)));
    if (w > 0)
        DrawTextIn(dc, left, {lx, StatusRect.top, lx + w, StatusRect.bottom}, Ui.SecondaryTextColor, font,
                   kOneLine | DT_END_ELLIPSIS);

    ErrorsRect = {};
    const std::wstring errors = ErrorsText();
    const int l = lx + w + px(kErrorsGap);
    const int r = rx - rw - px(kErrorsGap);
    if (errors.empty() || r - l <= px(kErrorsMinWidth)) return;
    ErrorsRect = {l, StatusRect.top, r, StatusRect.bottom};
    DrawGlyph(dc, kGlyphWarning, {l, StatusRect.top, l + px(kWarningGlyphWidth), StatusRect.bottom}, Ui.WarningColor,
              Ui.SmallIconFont.Get());
    DrawTextIn(dc, errors, {l + px(kErrorsTextLeft), StatusRect.top, r, StatusRect.bottom}, Ui.WarningColor, font,
               kOneLine | DT_END_ELLIPSIS);
}

}  // namespace orlix
