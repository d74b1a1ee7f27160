#include "view/Drawing.h"

#include <algorithm>
#include <climits>

namespace orlix {

void FillRectColor(HDC dc, const RECT& rect, Color color)
{
    SetDCBrushColor(dc, color);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void DrawHLine(HDC dc, int left, int right, int y, Color color)
{
    FillRectColor(dc, RECT{left, y, right, y + 1}, color);
}

void DrawVLine(HDC dc, int x, int top, int bottom, Color color)
{
    FillRectColor(dc, RECT{x, top, x + 1, bottom}, color);
}

void FillRoundRect(HDC dc, const RECT& rect, int radius, Color fill, Color outline)
{
    SelectedObject brush(dc, GetStockObject(DC_BRUSH));
    SelectedObject pen(dc, GetStockObject(DC_PEN));
    SetDCBrushColor(dc, fill);
    SetDCPenColor(dc, outline);
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 2 * radius, 2 * radius);
}

void DrawTextIn(HDC dc, std::wstring_view text, const RECT& rect, Color color, HFONT font, UINT format)
{
    if (text.empty()) return;
    SelectedObject selected(dc, font);
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    RECT box = rect;
    // DrawTextW reads no further than the count, so the view needs no terminator.
    const int count = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
    DrawTextW(dc, text.data(), count, &box, format | DT_NOPREFIX);
}

int TextWidth(HDC dc, std::wstring_view text, HFONT font)
{
    if (text.empty() || !dc) return 0;
    SelectedObject selected(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void DrawGlyph(HDC dc, wchar_t glyph, const RECT& rect, Color color, HFONT font)
{
    if (glyph == 0) return;
    DrawTextIn(dc, std::wstring_view(&glyph, 1), rect, color, font, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

RECT PaintedArea(HDC dc, const RECT& client)
{
    RECT box{};
    if (GetClipBox(dc, &box) == ERROR) return client;
    RECT area{};
    IntersectRect(&area, &box, &client);
    return area;
}

OffscreenPaint::OffscreenPaint(HWND window) noexcept : window_(window)
{
    // The update region, taken before BeginPaint empties it: the memory DC is clipped to it, so
    // that a paint can skip what lies outside.
    UniqueRegion update(CreateRectRgn(0, 0, 0, 0));
    const int kind = update.Valid() ? GetUpdateRgn(window, update.Get(), FALSE) : ERROR;
    target_ = BeginPaint(window, &paint_);
    GetClientRect(window, &Client);
    Dc = target_;
    if (!target_) return;
    // Only the invalid part is buffered: a caret move that repaints a status bar of a 4K window
    // needs no bitmap of the whole window. Drawing stays in client coordinates.
    area_ = paint_.rcPaint;
    if (IsRectEmpty(&area_)) area_ = Client;
    whole_ = kind != COMPLEXREGION && area_.left <= Client.left && area_.top <= Client.top &&
             area_.right >= Client.right && area_.bottom >= Client.bottom;
    memory_.Reset(CreateCompatibleDC(target_));
    if (!memory_.Valid()) return;
    // An empty area still paints, through a bitmap of one pixel.
    const int width = std::max<LONG>(area_.right - area_.left, 1);
    const int height = std::max<LONG>(area_.bottom - area_.top, 1);
    bitmap_.Reset(CreateCompatibleBitmap(target_, width, height));
    if (!bitmap_.Valid()) {
        memory_.Reset();
        return;
    }
    previousBitmap_ = SelectObject(memory_.Get(), bitmap_.Get());
    SetViewportOrgEx(memory_.Get(), -area_.left, -area_.top, nullptr);
    if (kind == COMPLEXREGION && OffsetRgn(update.Get(), -area_.left, -area_.top) != ERROR)
        SelectClipRgn(memory_.Get(), update.Get());  // in device units, which the origin shifts
    Dc = memory_.Get();
}

OffscreenPaint::~OffscreenPaint()
{
    if (target_ && memory_.Valid() && Dc == memory_.Get())
        BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, memory_.Get(),
               area_.left, area_.top, SRCCOPY);
    if (memory_.Valid() && previousBitmap_) SelectObject(memory_.Get(), previousBitmap_);
    bitmap_.Reset();
    memory_.Reset();
    EndPaint(window_, &paint_);
}

}  // namespace orlix
