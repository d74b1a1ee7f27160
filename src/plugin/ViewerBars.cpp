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

}  // namespace

std::wstring FormatThousands(std::uint64_t value)
{
    EnsureUiLanguage();
    const wchar_t separator = GermanUi() ? L'.' : L',';
    const std::wstring digits = std::to_wstring(value);
    std::wstring out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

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

void Viewer::Layout()
{
    if (!MainWindow) return;
    RECT client{};
    GetClientRect(MainWindow, &client);
    const int W = client.right;
    const int H = client.bottom;
    const int dpi = Ui.Dpi;
    const auto px = [dpi](int value) { return ScaleForDpi(value, dpi); };

    const int T = Buttons == ButtonsPlace::Toolbar ? px(kToolbarHeight) : 0;
    const int S = px(kStatusHeight);
    ToolbarRect = {0, 0, W, T};
    // A window lower than the toolbar keeps an empty status bar below it, never an inverted one.
    const int statusTop = std::max(T, H - S);
    StatusRect = {0, statusTop, W, std::max(H, statusTop)};
    if (HWND text = TextWindow()) MoveWindow(text, 0, T, W, std::max(0, static_cast<int>(StatusRect.top) - T), TRUE);

    WindowDc dc(MainWindow);
    SelectedObject font(dc.Get(), Ui.UiFont.Get());
    if (Tooltip.Valid()) {
        for (const ToolbarItem& item : ToolbarItems) {
            TTTOOLINFOW tool{};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.hwnd = MainWindow;
            tool.uId = static_cast<UINT_PTR>(item.Id);
            SendMessageW(Tooltip.Get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    ToolbarItems.clear();
    const auto add = [&](std::int32_t id, RECT rect) {
        ToolbarItems.push_back({id, ToolbarGlyph(id), ToolbarLabel(id), rect});
    };

    const int statusHeight = StatusRect.bottom - StatusRect.top;
    const int icon = px(kIconSize);
    // Never above the status bar, where it would cover the toolbar of a too-low window.
    const int y0 = StatusRect.top + std::max(0, (statusHeight - icon) / 2);
    add(kItemAbout, {px(kAboutLeft), y0, px(kAboutLeft) + icon, y0 + icon});

    int x = 0, y = 0, h = 0;
    if (Buttons == ButtonsPlace::Toolbar) {
        x = px(kRowLeft);
        h = px(kToolbarButtonHeight);
        y = px(kToolbarButtonTop);
    } else {
        x = px(kRowLeft) + px(kAboutLeft) + icon;
        h = px(kStatusButtonHeight);
        y = StatusRect.top + (statusHeight - h) / 2;
    }
    if (Buttons == ButtonsPlace::None) {
        PlaceSearchBox(RECT{});
        InvalidateRect(MainWindow, nullptr, FALSE);
        return;
    }

    const int langWidth = px(kDropDownChrome) + std::max(TextWidth(dc.Get(), ToolbarLabel(kItemLang)),
                                                            px(kLangLabelMin));
    add(kItemLang, {x, y, x + langWidth, y + h});
    x += langWidth + px(kItemGap);
    const int encodingWidth = px(kDropDownChrome) + std::max(TextWidth(dc.Get(), EncodingName),
                                                                TextWidth(dc.Get(), kWidestEncodingName));
    add(kItemEncoding, {x, y, x + encodingWidth, y + h});
    x += encodingWidth + px(kItemGap);

    const int B = h + px(kButtonExtra);
    const int gap = px(kButtonGap);
    for (const std::int32_t id : {kItemWrap, kItemFormat}) {
        add(id, {x, y, x + B, y + h});
        x += B + gap;
    }

    const int R = W - (Buttons == ButtonsPlace::Toolbar ? px(kToolbarRightMargin) : px(kStatusRightMargin));
    const int F = Buttons == ButtonsPlace::Toolbar ? px(kToolbarFieldWidth) : px(kStatusFieldWidth);
    const int groupGap = px(kGroupGap);
    const int G = 3 * (gap + B) + F + groupGap;
    if (Search == SearchFieldMode::OnDemand && x + groupGap + B <= R - px(kItemGap) - B) {
        add(kItemSearchToggle, {x + groupGap, y, x + groupGap + B, y + h});
        x += B + gap;
    }
    RECT field{};
    if ((Search == SearchFieldMode::Always || (Search == SearchFieldMode::OnDemand && SearchShown)) && x + G <= R - B - px(kItemGap)) {
        field = {x + groupGap, y, x + groupGap + F, y + h};
        add(kItemSearchField, field);
        int left = field.right + gap;
        for (const std::int32_t id : {kItemPrevious, kItemNext, kItemRegex}) {
            add(id, {left, y, left + B, y + h});
            x = left;
            left += B + gap;
        }
    }
    PlaceSearchBox(field);
    // Flush with the right limit, never left of the row, and empty when the row reaches past it.
    add(kItemMinimap, {std::min(std::max(x, R - B), R), y, R, y + h});

    if (!Tooltip.Valid()) {
        INITCOMMONCONTROLSEX init{sizeof(init), 0xFF};
        InitCommonControlsEx(&init);
        Tooltip.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, MainWindow, nullptr,
                                      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(MainWindow, GWLP_HINSTANCE)),
                                      nullptr));
    }
    if (Tooltip.Valid()) {
        for (ToolbarItem& item : ToolbarItems) {
            if (item.Label.empty() || item.Id == kItemLang || item.Id == kItemEncoding) continue;
            TTTOOLINFOW tool{};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.uFlags = TTF_SUBCLASS;
            tool.hwnd = MainWindow;
            tool.uId = static_cast<UINT_PTR>(item.Id);
            tool.rect = item.Rect;
            tool.lpszText = item.Label.data();
            SendMessageW(Tooltip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    InvalidateRect(MainWindow, nullptr, FALSE);
}

int Viewer::ToolbarItemAt(POINT pt) const
{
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
    const std::vector<std::wstring>& errors = GetRegistry().Errors;
    if (errors.empty()) return {};
    std::wstring text = errors.front();
    if (errors.size() >= 2) text += L"  (+" + std::to_wstring(errors.size() - 1) + L")";
    return text;
}

}  // namespace orlix
