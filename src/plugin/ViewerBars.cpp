// The geometry of the main window: toolbar, text window, status bar, the items with their
// tooltips, and the texts of the status bar.
#include "plugin/ToolbarItems.h"
#include "plugin/Viewer.h"

#include "defs/DefinitionRegistry.h"
#include "uilang/UiText.h"
#include "view/Drawing.h"

#include <commctrl.h>

#include <algorithm>

namespace orlix {

namespace {

// Sizes at 96 DPI.
constexpr int kToolbarHeight = 40;
constexpr int kStatusHeight = 30;
constexpr int kIconSize = 26;
constexpr int kAboutLeft = 6;
constexpr int kRowLeft = 8;
constexpr int kToolbarButtonHeight = 30;
constexpr int kToolbarButtonTop = 5;
constexpr int kStatusButtonHeight = 24;
constexpr int kDropDownChrome = 32 + 36;  // glyph and chevron around the label
constexpr int kLangLabelMin = 60;
constexpr int kItemGap = 8;
constexpr int kButtonGap = 2;
constexpr int kButtonExtra = 6;  // a button is this much wider than high
constexpr int kToolbarRightMargin = 8;
constexpr int kStatusRightMargin = 6;
constexpr int kToolbarFieldWidth = 190;
constexpr int kStatusFieldWidth = 150;
constexpr int kGroupGap = 10;
constexpr wchar_t kWidestEncodingName[] = L"Windows-1252";

// A tooltip tool of the owner's item.
TTTOOLINFOW ToolOf(HWND owner, std::int32_t id)
{
    // The owner window and the item id are the whole key of a tool, so RemoveTools can delete by
    // the same pair that AddTools registered.
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = owner;
    tool.uId = static_cast<UINT_PTR>(id);
    return tool;
}

// Sends a delete for every item, including the drop-downs and the label-less items that AddTools
// never registered.
void RemoveTools(HWND tooltip, HWND owner, const std::vector<ToolbarItem>& items)
{
    for (const ToolbarItem& item : items) {
        TTTOOLINFOW tool = ToolOf(owner, item.Id);
        SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The items' tooltips; the drop-downs show their labels themselves.
void AddTools(HWND tooltip, HWND owner, std::vector<ToolbarItem>& items)
{
    for (ToolbarItem& item : items) {
        if (item.Label.empty() || item.Id == kItemLang || item.Id == kItemEncoding) continue;
        TTTOOLINFOW tool = ToolOf(owner, item.Id);
        // TTF_SUBCLASS makes the tooltip watch the owner's mouse messages itself, so the main
        // window does not have to relay them.
        tool.uFlags = TTF_SUBCLASS;
        tool.rect = item.Rect;
        tool.lpszText = item.Label.data();
        SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

HWND MakeTooltip(HWND owner)
{
    INITCOMMONCONTROLSEX init{sizeof(init), 0xFF};
    // The tooltip class has to be registered before CreateWindowExW can make a window of it.
    InitCommonControlsEx(&init);
    // The tooltip is created in the owner's module, taken from the owner window.
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)), nullptr);
}

}  // namespace

// Example: 1234567 gives the digits "1234567" (7 digits); a separator goes before i = 1 and i = 4,
// where (7 - i) % 3 == 0, giving "1,234,567". Values below 1000 get no separator.
std::wstring FormatThousands(std::uint64_t value)
{
    // The interface language is settled first because GermanUi picks the separator.
    EnsureUiLanguage();
    const wchar_t separator = GermanUi() ? L'.' : L',';
    const std::wstring digits = std::to_wstring(value);
    std::wstring out;
    // At most one separator for every three digits, so the string does not grow again.
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// The language and encoding items return the names shown on their drop-downs. The format item gets
// its key only when one is bound. The wrap item always shows "(W)".
std::wstring Viewer::ToolbarLabel(std::int32_t id) const
{
    switch (id) {
    case kItemLang: return ActiveLang ? ActiveLang->Name : std::wstring();
    case kItemEncoding: return EncodingName;
    case kItemWrap: return std::wstring(UiText(L"Zeilenumbruch", L"Word wrap")) + L"  (W)";
    case kItemFormat: {
        std::wstring label = UiText(L"Formatiert anzeigen", L"Show formatted");
        const std::wstring key = ShortcutText(KeyBindings, CommandId::ToggleFormat, false);
        if (!key.empty()) label += L"  (" + key + L")";
        return label;
    }
    case kItemSearchToggle: return UiText(L"Suchen", L"Search");
    case kItemSearchField:
        return UiText(L"Suchbegriff (Eingabe: weiter, Umschalt+Eingabe: zur\u00fcck)",
                      L"Search text (Enter: next, Shift+Enter: previous)");
    case kItemPrevious: return UiText(L"Vorheriger Treffer", L"Previous match");
    case kItemNext: return UiText(L"N\u00e4chster Treffer", L"Next match");
    case kItemRegex: return UiText(L"Regul\u00e4rer Ausdruck", L"Regular expression");
    case kItemMinimap: return UiText(L"Minimap", L"Minimap");
    default: return {};
    }
}

// The bars come first because PlaceItems reads StatusRect. The old tools are removed before
// ToolbarItems is cleared, since they are found by those items' ids. The tooltip window is made
// only the first time buttons exist. The window is invalidated without erasing.
void Viewer::Layout()
{
    if (!MainWindow()) return;
    PlaceBarsAndText();
    if (Tooltip.Valid()) RemoveTools(Tooltip.Get(), MainWindow(), ToolbarItems);
    ToolbarItems.clear();
    if (PlaceItems()) {
        if (!Tooltip.Valid()) Tooltip.Reset(MakeTooltip(MainWindow()));
        if (Tooltip.Valid()) AddTools(Tooltip.Get(), MainWindow(), ToolbarItems);
    }
    InvalidateRect(MainWindow(), nullptr, FALSE);
}

void Viewer::PlaceBarsAndText()
{
    RECT client{};
    GetClientRect(MainWindow(), &client);
    const int W = client.right;
    const int H = client.bottom;
    // The toolbar is zero pixels high unless the buttons sit in it.
    const int T = Buttons == ButtonsPlace::Toolbar ? ScaleForDpi(kToolbarHeight, Ui.Dpi) : 0;
    const int S = ScaleForDpi(kStatusHeight, Ui.Dpi);
    ToolbarRect = {0, 0, W, T};
    // A window lower than the toolbar keeps an empty status bar below it, never an inverted one.
    const int statusTop = std::max(T, H - S);
    StatusRect = {0, statusTop, W, std::max(H, statusTop)};
    HWND text = TextWindow();
    if (!text) return;
    // A move to where the window is already costs Wine as much as a real one.
    const RECT place{0, T, W, std::max(T, static_cast<int>(StatusRect.top))};
    RECT now{};
    GetWindowRect(text, &now);
    // GetWindowRect gives screen coordinates; its two corners are mapped into the main window's
    // client area to compare them with place.
    MapWindowPoints(nullptr, MainWindow(), reinterpret_cast<POINT*>(&now), 2);
    // place.left is 0, so place.right serves as the width for MoveWindow.
    if (!EqualRect(&now, &place)) MoveWindow(text, place.left, place.top, place.right, place.bottom - place.top, TRUE);
}

void Viewer::AddItem(std::int32_t id, const RECT& rect)
{
    // Glyph and label are copied now, so a changed name or binding shows only after the next
    // Layout.
    ToolbarItems.push_back({id, ToolbarGlyph(id), ToolbarLabel(id), rect});
}

bool Viewer::PlaceItems()
{
    const auto px = [this](int value) { return ScaleForDpi(value, Ui.Dpi); };
    const int statusHeight = StatusRect.bottom - StatusRect.top;
    const int icon = px(kIconSize);
    // Never above the status bar, where it would cover the toolbar of a too-low window.
    const int y0 = StatusRect.top + std::max(0, (statusHeight - icon) / 2);
    // About is always added, in the status bar. With no buttons, the search box gets an empty
    // rectangle, and the false return means no tooltip is made.
    AddItem(kItemAbout, {px(kAboutLeft), y0, px(kAboutLeft) + icon, y0 + icon});
    if (Buttons == ButtonsPlace::None) {
        PlaceSearchBox(RECT{});
        return false;
    }

    const bool toolbar = Buttons == ButtonsPlace::Toolbar;
    const int h = toolbar ? px(kToolbarButtonHeight) : px(kStatusButtonHeight);
    // In the toolbar the row sits at a fixed top; in the status bar it is centred.
    const int y = toolbar ? px(kToolbarButtonTop) : StatusRect.top + (statusHeight - h) / 2;
    // In the status bar the row starts right of the About icon.
    int x = toolbar ? px(kRowLeft) : px(kRowLeft) + px(kAboutLeft) + icon;
    x = PlaceDropDowns(x, y, h);
    const int B = h + px(kButtonExtra);
    for (const std::int32_t id : {kItemWrap, kItemFormat}) {
        AddItem(id, {x, y, x + B, y + h});
        x += B + px(kButtonGap);
    }
    // R is the right limit of the row, before the margin of whichever bar holds it.
    const int R = StatusRect.right - (toolbar ? px(kToolbarRightMargin) : px(kStatusRightMargin));
    x = PlaceSearchGroup(x, y, h, R);
    // Flush with the right limit, never left of the row, and empty when the row reaches past it.
    AddItem(kItemMinimap, {std::min(std::max(x, R - B), R), y, R, y + h});
    return true;
}

int Viewer::PlaceDropDowns(int x, int y, int h)
{
    const auto px = [this](int value) { return ScaleForDpi(value, Ui.Dpi); };
    WindowDc dc(MainWindow());
    SelectedObject font(dc.Get(), Ui.UiFont.Get());
    // The language button is the chrome plus its label, but never narrower than kLangLabelMin.
    const int langWidth = px(kDropDownChrome) + std::max(TextWidth(dc.Get(), ToolbarLabel(kItemLang)),
                                                            px(kLangLabelMin));
    AddItem(kItemLang, {x, y, x + langWidth, y + h});
    x += langWidth + px(kItemGap);
    // The encoding button is at least as wide as kWidestEncodingName, so narrower names keep one
    // width.
    const int encodingWidth = px(kDropDownChrome) + std::max(TextWidth(dc.Get(), EncodingName),
                                                                TextWidth(dc.Get(), kWidestEncodingName));
    AddItem(kItemEncoding, {x, y, x + encodingWidth, y + h});
    return x + encodingWidth + px(kItemGap);
}

int Viewer::PlaceSearchGroup(int x, int y, int h, int right)
{
    const auto px = [this](int value) { return ScaleForDpi(value, Ui.Dpi); };
    const int B = h + px(kButtonExtra);
    const int gap = px(kButtonGap);
    const int F = Buttons == ButtonsPlace::Toolbar ? px(kToolbarFieldWidth) : px(kStatusFieldWidth);
    const int groupGap = px(kGroupGap);
    // G is the width of the whole group: the group gap, the field, and three buttons each with its
    // gap.
    const int G = 3 * (gap + B) + F + groupGap;
    // The toggle is placed only when it still leaves an item gap and one button width before
    // right, which is the room for the minimap.
    if (Search == SearchFieldMode::OnDemand && x + groupGap + B <= right - px(kItemGap) - B) {
        AddItem(kItemSearchToggle, {x + groupGap, y, x + groupGap + B, y + h});
        x += B + gap;
    }
    RECT field{};
    // The field shows always, or in on-demand mode only while it is open.
    const bool shown = Search == SearchFieldMode::Always || (Search == SearchFieldMode::OnDemand && SearchShown);
    // The field and its three buttons come all or nothing. When they do not fit, field stays empty
    // and PlaceSearchBox is given that empty rectangle.
    if (shown && x + G <= right - B - px(kItemGap)) {
        field = {x + groupGap, y, x + groupGap + F, y + h};
        AddItem(kItemSearchField, field);
        int left = field.right + gap;
        for (const std::int32_t id : {kItemPrevious, kItemNext, kItemRegex}) {
            AddItem(id, {left, y, left + B, y + h});
            // x ends as the left edge of the last button placed, and that is what is returned.
            x = left;
            left += B + gap;
        }
    }
    PlaceSearchBox(field);
    return x;
}

int Viewer::ToolbarItemAt(POINT pt) const
{
    // The format item is skipped without a formatter, so a point on it finds nothing. The result
    // is an index into ToolbarItems, not an item id.
    const bool formatter = FormatterApplies();
    for (size_t i = 0; i < ToolbarItems.size(); ++i) {
        const ToolbarItem& item = ToolbarItems[i];
        if (item.Id == kItemFormat && !formatter) continue;
        if (PtInRect(&item.Rect, pt)) return static_cast<int>(i);
    }
    return -1;
}

std::wstring Viewer::LeftStatusText() const
{
    std::wstring text;
    if (ActiveLang) {
        const std::wstring zoom = std::to_wstring(Zoom) + L" %";
        // With the buttons in the status bar, the language and encoding show on its drop-downs, so
        // the text has only the line end and the zoom.
        if (Buttons == ButtonsPlace::StatusBar) {
            text = std::wstring(LineEndName(LineEnd)) + kStatusSeparator + zoom;
        } else {
            text = ActiveLang->Name + kStatusSeparator + EncodingName + kStatusSeparator + LineEndName(LineEnd) +
                   kStatusSeparator + zoom;
            if (FormattedShown()) text += UiText(L"  \u00b7  formatiert", L"  \u00b7  formatted");
        }
    }
    // The vim state goes in front, long work before it, and the memory notice before everything.
    const auto lead = [&text](const std::wstring& first) {
        if (!first.empty()) text = text.empty() ? first : first + kStatusSeparator + text;
    };
    lead(View.VimStatusText());
    lead(StatusBarActivity.Text());
    if (MemoryNotice) lead(UiText(L"Nicht genug Arbeitsspeicher", L"Not enough memory"));
    return text;
}

std::wstring Viewer::RightStatusText() const
{
    const Document* doc = View.ViewedDocument();
    std::uint64_t line = 1, column = 1;
    if (doc && !doc->LineStarts.empty()) {
        const std::int32_t l = doc->LineFromOffset(View.CaretOffset());
        line = static_cast<std::uint64_t>(l) + 1;
        // The column is the caret's distance in text offsets from its line's start, plus one;
        // unlike the line, it is not grouped.
        column = View.CaretOffset() - doc->LineStarts[static_cast<size_t>(l)] + 1;
    }
    std::wstring text = UiText(L"Zeile ", L"Ln ");
    text += FormatThousands(line);
    text += UiText(L", Spalte ", L", Col ");
    text += std::to_wstring(column);
    const std::uint64_t lo = View.SelectionStart();
    const std::uint64_t hi = View.SelectionEnd();
    if (lo != hi) {
        text += kStatusSeparator;
        text += FormatThousands(hi - lo);
        text += UiText(L" markiert", L" selected");
    }
    // The line total counts the shown Document (formatted or plain), while the caret line comes
    // from the viewed one.
    const Document& active = *FormattedOrPlainShared();
    text += kStatusSeparator;
    text += UiText(L"Zeilen: ", L"Lines: ");
    text += FormatThousands(static_cast<std::uint64_t>(active.LineCount()));
    if (doc && lo != hi) {
        const std::int32_t first = doc->LineFromOffset(lo);
        std::int32_t last = doc->LineFromOffset(hi);
        // A selection that ends at a line start does not count that line.
        if (last > first && doc->LineStarts[static_cast<size_t>(last)] == hi) --last;
        text += L" (" + FormatThousands(static_cast<std::uint64_t>(last - first + 1)) + L")";
    }
    return text;
}

std::wstring Viewer::ErrorsText() const
{
    // Only the first error is shown, followed by the number of the others: three errors give
    // "first  (+2)".
    const std::vector<std::wstring>& errors = GetRegistry().Errors;
    if (errors.empty()) return {};
    std::wstring text = errors.front();
    if (errors.size() >= 2) text += L"  (+" + std::to_wstring(errors.size() - 1) + L")";
    return text;
}

}  // namespace orlix
