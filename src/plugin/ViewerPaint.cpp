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
// The drop-down glyph sits between 10 and 28 px from the item's left edge, and the label starts at
// 34 px, just past the glyph.
constexpr int kDropGlyphLeft = 10, kDropGlyphRight = 28;
// The label stops 28 px short of the right edge, which leaves room for the chevron placed between
// right-26 and right-8.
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
// Weights passed to BlendColor when mixing a background with the text or accent colour: the
// resting outline, a tinted toggle, the faint regex text and the off and disabled pictures.
constexpr double kRestingOutlineDark = 0.1;
constexpr double kToggleOnBlend = 0.22;
constexpr double kRegexOffBlend = 0.55;
constexpr double kPictureOffBlend = 0.45;
constexpr double kPictureDisabledBlend = 0.25;

// Every toolbar and status text is drawn on one line, centred vertically in its rectangle.
constexpr UINT kOneLine = DT_SINGLELINE | DT_VCENTER;

// What the items show of the viewer: which toggles are on, whether item 5 applies, the search
// field's frame.
struct ItemStates {
    // Filled once per paint in PaintBars and read by each item, so no item queries the viewer
    // itself.
    bool SearchFocused = false, NotFound = false;
    bool SearchShown = false, SearchRegex = false;
    bool Wrap = false, Minimap = false, Formatted = false, Formatter = false;
};

// Draws the bars' items in the window's colours, one paint long.
class BarPainter {
public:
    // Computes the corner radius and the resting outline once per paint; in a dark theme the
    // outline is blended from the control background and text colour, in a light theme it is the
    // border colour.
    BarPainter(HDC dc, const UiResources& ui)
        : dc_(dc), ui_(ui), radius_(Px(kCornerRadius)),
          resting_(ui.Dark ? BlendColor(ui.ControlBackground, ui.TextColor, kRestingOutlineDark) : ui.BorderColor)
    {
    }

    int Px(int value) const { return ScaleForDpi(value, ui_.Dpi); }

    // Chooses the drawing by item Id; hot and pressed come from PaintBars comparing this item's
    // index with HotItem and PressedItem.
    void Item(const ToolbarItem& item, const ItemStates& states, bool hot, bool pressed) const
    {
        switch (item.Id) {
        case kItemSearchField: SearchField(item.Rect, states); break;
        case kItemSearchToggle:
        case kItemRegex:
            // The search toggle shows SearchShown and the regex switch shows SearchRegex.
            Toggle(item, item.Id == kItemSearchToggle ? states.SearchShown : states.SearchRegex, hot, pressed);
            break;
        case kItemLang:
        case kItemEncoding: DropDown(item, hot, pressed); break;
        case kItemWrap:
        case kItemMinimap:
        case kItemFormat: Picture(item, states, hot, pressed); break;
        default: GlyphButton(item, hot, pressed); break;  // About, previous and next
        }
    }

private:
    // Outline and fill share one colour, so the shape shows no separate frame.
    void Fill(const RECT& rect, Color color) const { FillRoundRect(dc_, rect, radius_, color, color); }

    void SearchField(const RECT& r, const ItemStates& states) const
    {
        // A miss takes precedence over focus, so a focused field that found nothing still gets
        // kNotFoundFrame.
        const Color outline = states.NotFound ? kNotFoundFrame : states.SearchFocused ? ui_.AccentColor : resting_;
        FillRoundRect(dc_, r, radius_, ui_.ControlBackground, outline);
    }

    // The search toggle and the regular-expression switch: tinted while on.
    void Toggle(const ToolbarItem& item, bool on, bool hot, bool pressed) const
    {
        const RECT& r = item.Rect;
        const Color back = pressed ? ui_.PressedColor
                           : hot   ? ui_.HoverColor
                           : on    ? BlendColor(ui_.BarBackground, ui_.AccentColor, kToggleOnBlend)
                                   : ui_.BarBackground;
        // PaintBars has already filled the bar background, so a toggle that is off and not hovered
        // draws no fill.
        if (back != ui_.BarBackground) Fill(r, back);
        if (item.Id == kItemSearchToggle)
            DrawGlyph(dc_, item.Glyph, r, on ? ui_.AccentColor : ui_.TextColor, ui_.IconFont.Get());
        else
            DrawTextIn(dc_, L".*", r,
                       on ? ui_.AccentColor : BlendColor(ui_.BarBackground, ui_.TextColor, kRegexOffBlend),
                       ui_.UiFont.Get(), DT_CENTER | kOneLine);
    }

    // The language and encoding drop-downs: glyph, label and chevron.
    void DropDown(const ToolbarItem& item, bool hot, bool pressed) const
    {
        const RECT& r = item.Rect;
        // The drop-down is always filled and keeps the resting outline even when hot or pressed;
        // only the fill colour changes.
        FillRoundRect(dc_, r, radius_, pressed ? ui_.PressedColor : hot ? ui_.HoverColor : ui_.ControlBackground,
                      resting_);
        DrawGlyph(dc_, item.Glyph, {r.left + Px(kDropGlyphLeft), r.top, r.left + Px(kDropGlyphRight), r.bottom},
                  ui_.AccentColor, ui_.IconFont.Get());
        DrawTextIn(dc_, item.Label, {r.left + Px(kDropLabelLeft), r.top, r.right - Px(kDropLabelRight), r.bottom},
                   ui_.TextColor, ui_.UiFont.Get(), kOneLine | DT_END_ELLIPSIS);
        DrawGlyph(dc_, kGlyphNext, {r.right - Px(kChevronLeft), r.top, r.right - Px(kChevronRight), r.bottom},
                  ui_.SecondaryTextColor, ui_.SmallIconFont.Get());
    }

    // Wrap, minimap and formatted: a picture, faint while off and fainter while disabled.
    void Picture(const ToolbarItem& item, const ItemStates& states, bool hot, bool pressed) const
    {
        const RECT& r = item.Rect;
        // An item whose width is zero or negative draws nothing, not even a hover fill.
        if (r.left >= r.right) return;
        // Only the format picture can be disabled, which happens while Formatter is false; wrap
        // and minimap are always enabled.
        const bool enabled = item.Id != kItemFormat || states.Formatter;
        const bool on = item.Id == kItemWrap      ? states.Wrap
                        : item.Id == kItemMinimap ? states.Minimap
                                                  : states.Formatted;
        // A disabled picture gets no hover or pressed fill, so it does not look clickable.
        if (hot && enabled) Fill(r, pressed ? ui_.PressedColor : ui_.HoverColor);
        // Shows the full colour when on; when off, the colour is blended with the bar background
        // at weight 0.45, or at 0.25 when disabled.
        const auto shade = [&](Color color) {
            return on        ? color
                   : enabled ? BlendColor(ui_.BarBackground, color, kPictureOffBlend)
                             : BlendColor(ui_.BarBackground, color, kPictureDisabledBlend);
        };
        if (item.Id == kItemWrap)
            DrawWrapIcon(dc_, r, shade(ui_.TextColor), ui_);
        else if (item.Id == kItemMinimap)
            DrawMinimapIcon(dc_, r, shade(ui_.TextColor), ui_);
        else
            DrawFormatIcon(dc_, r, shade(ui_.TextColor), shade(ui_.AccentColor), ui_);
    }

    void GlyphButton(const ToolbarItem& item, bool hot, bool pressed) const
    {
        if (hot) Fill(item.Rect, pressed ? ui_.PressedColor : ui_.HoverColor);
        DrawGlyph(dc_, item.Glyph, item.Rect, ui_.TextColor, ui_.IconFont.Get());
    }

    HDC dc_;
    const UiResources& ui_;
    int radius_;
    Color resting_;  // the outline of a field at rest
};


}  // namespace

// Draws in layers: background, separator lines, then the items over them, then the status texts
// fitted between the status-bar items.
void Viewer::PaintBars(HDC dc, const RECT& client)
{
    const int W = client.right;
    FillRectColor(dc, client, Ui.BarBackground);
    // The line under the toolbar is drawn only when the buttons are placed in the toolbar; the
    // status bar's top line is always drawn.
    if (Buttons == ButtonsPlace::Toolbar) DrawHLine(dc, 0, W, ToolbarRect.bottom - 1, Ui.BorderColor);
    DrawHLine(dc, 0, W, StatusRect.top, Ui.BorderColor);

    // Focused only while the search box exists and holds the keyboard focus.
    const ItemStates states{.SearchFocused = SearchBox.Valid() && GetFocus() == SearchBox.Get(),
                            .NotFound = NotFound,
                            .SearchShown = SearchShown,
                            .SearchRegex = SearchRegex,
                            .Wrap = Wrap,
                            .Minimap = Minimap,
                            .Formatted = FormattedShown(),
                            .Formatter = FormatterApplies()};
    const BarPainter bars(dc, Ui);
    for (size_t i = 0; i < ToolbarItems.size(); ++i)
        bars.Item(ToolbarItems[i], states, HotItem == static_cast<int>(i), PressedItem == static_cast<int>(i));
    PaintStatusTexts(dc, W);
}

// Places the right text flush against its bound first, fits the left text into the room before it,
// and puts the errors notice in whatever space remains between them.
void Viewer::PaintStatusTexts(HDC dc, int width)
{
    const auto px = [this](int value) { return ScaleForDpi(value, Ui.Dpi); };
    // Between the status bar's items.
    int lx = px(kStatusTextMin);
    int rx = width - px(kStatusRightMargin);
    for (const ToolbarItem& item : ToolbarItems) {
        // Items whose top is above StatusRect belong to the toolbar and do not affect the status
        // layout.
        if (item.Rect.top < StatusRect.top) continue;
        // The minimap item limits the right text; every other status item pushes the left text's
        // start past its own right edge.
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
    // Clamps the left text to the room before the right text. Example: rx 790, rw 200, lx 40, gap
    // 16 gives 534, so a text 600 wide is ellipsized to 534; no room gives 0, and nothing is
    // drawn.
    const int w = std::max(0, std::min(rx - rw - lx - px(kStatusTextsGap), TextWidth(dc, left, font)));
    if (w > 0)
        DrawTextIn(dc, left, {lx, StatusRect.top, lx + w, StatusRect.bottom}, Ui.SecondaryTextColor, font,
                   kOneLine | DT_END_ELLIPSIS);

    // The definition-errors notice in the room left between them.
    ErrorsRect = {};
    const std::wstring errors = ErrorsText();
    // Example: lx 40, w 300, rx 790, rw 200, gap 24 give l = 364 and r = 566, a width of 202,
    // which is enough since it exceeds the 60 px minimum.
    const int l = lx + w + px(kErrorsGap);
    const int r = rx - rw - px(kErrorsGap);
    if (errors.empty() || r - l <= px(kErrorsMinWidth)) return;
    ErrorsRect = {l, StatusRect.top, r, StatusRect.bottom};
    // The warning glyph takes the notice's first 18 px, and the text starts at 22 px from its left
    // edge.
    DrawGlyph(dc, kGlyphWarning, {l, StatusRect.top, l + px(kWarningGlyphWidth), StatusRect.bottom}, Ui.WarningColor,
              Ui.SmallIconFont.Get());
    DrawTextIn(dc, errors, {l + px(kErrorsTextLeft), StatusRect.top, r, StatusRect.bottom}, Ui.WarningColor, font,
               kOneLine | DT_END_ELLIPSIS);
}

}  // namespace orlix
