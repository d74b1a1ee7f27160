#include "view/Drawing.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <climits>
#include <optional>
#include <utility>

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

namespace {

// The memory DC and bitmap that a paint draws through. The bitmap is selected into the DC only
// while a paint draws, so that either can be replaced or freed between paints.
struct StripBuffer {
    MemoryDc Dc;
    UniqueBitmap Bitmap;
    int Width = 0, Height = 0;

    // Makes the DC and a bitmap of at least width × height compatible with target, grown to the
    // largest strip asked for so that it is made again only rarely; false when either cannot be.
    bool Fit(HDC target, int width, int height)
    {
        if (!Dc.Valid()) Dc.Reset(CreateCompatibleDC(target));
        if (!Dc.Valid()) return false;
        if (Bitmap.Valid() && width <= Width && height <= Height) return true;
        const int w = std::max(width, Width), h = std::max(height, Height);
        UniqueBitmap grown(CreateCompatibleBitmap(target, w, h));
        if (!grown.Valid()) return false;
        Bitmap = std::move(grown);
        Width = w;
        Height = h;
        return true;
    }
};

// Kept as long as the library.
StripBuffer g_strips;
// Taken by the paint that draws through g_strips; another paint meanwhile (one started inside a
// paint, or on another thread) draws through a buffer of its own.
std::atomic<bool> g_stripsTaken{false};

}  // namespace

OffscreenPaint::OffscreenPaint(HWND window) noexcept : window_(window)
{
    // The update region, taken before BeginPaint empties it: each strip is clipped to it, so
    // that a paint can skip what lies outside.
    UniqueRegion update(CreateRectRgn(0, 0, 0, 0));
    const int kind = update.Valid() ? GetUpdateRgn(window, update.Get(), FALSE) : ERROR;
    target_ = BeginPaint(window, &paint_);
    GetClientRect(window, &Client);
    if (!target_) return;
    // Only the invalid part is buffered: a caret move that repaints a status bar of a 4K window
    // needs no bitmap of the whole window. Drawing stays in client coordinates.
    area_ = paint_.rcPaint;
    if (IsRectEmpty(&area_)) {
        // Nothing of the client is invalid (a paint for the frame alone, or one asked for with
        // nothing to show): nothing is drawn. A window without a client area still paints.
        if (!IsRectEmpty(&Client)) {
            nothing_ = true;
            return;
        }
        area_ = Client;
    }
    coversClient_ = kind != COMPLEXREGION && area_.left <= Client.left && area_.top <= Client.top &&
                    area_.right >= Client.right && area_.bottom >= Client.bottom;
    if (kind == COMPLEXREGION) update_ = std::move(update);
}

void OffscreenPaint::DrawStrips(void (*paint)(void*, HDC), void* context, int stripHeight)
{
    if (!target_ || nothing_) return;
    stripHeight = std::max(stripHeight, 1);
    const bool shared = !g_stripsTaken.exchange(true);
    StripBuffer own;
    StripBuffer& buffer = shared ? g_strips : own;
    std::optional<SelectedObject> selected;  // the bitmap, put back before the buffer is let go
    std::exception_ptr failure;
    const auto run = [&](HDC dc) {
        try {
            paint(context, dc);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    // An empty client still paints, on its rectangle grown to at least one pixel each way.
    const LONG bottom = std::max(area_.bottom, area_.top + 1);
    const int width = std::max<LONG>(area_.right - area_.left, 1);
    bool unbuffered = false;
    for (LONG top = area_.top - ((area_.top % stripHeight) + stripHeight) % stripHeight; top < bottom;
         top += stripHeight) {
        const RECT strip{area_.left, std::max(top, area_.top), area_.left + width, std::min<LONG>(top + stripHeight, bottom)};
        if (update_.Valid() && !RectInRegion(update_.Get(), &strip)) continue;
        if (!selected) {
            if (!buffer.Fit(target_, width, stripHeight)) {
                unbuffered = true;
                break;
            }
            selected.emplace(buffer.Dc.Get(), buffer.Bitmap.Get());
        }
        const HDC dc = buffer.Dc.Get();
        const int saved = SaveDC(dc);
        SetViewportOrgEx(dc, -strip.left, -strip.top, nullptr);
        if (update_.Valid()) {
            // In device units, which the origin shifts.
            UniqueRegion clip(CreateRectRgn(0, 0, 0, 0));
            if (clip.Valid() && CombineRgn(clip.Get(), update_.Get(), nullptr, RGN_COPY) != ERROR &&
                OffsetRgn(clip.Get(), -strip.left, -strip.top) != ERROR)
                SelectClipRgn(dc, clip.Get());
        }
        IntersectClipRect(dc, strip.left, strip.top, strip.right, strip.bottom);
        run(dc);
        RestoreDC(dc, saved);
        BitBlt(target_, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top, dc, 0, 0, SRCCOPY);
    }
    selected.reset();
    if (shared) g_stripsTaken.store(false);
    // Without a bitmap the window's own DC takes the whole paint; BeginPaint clipped it.
    if (unbuffered) run(target_);
    if (failure) std::rethrow_exception(failure);
}

OffscreenPaint::~OffscreenPaint() { EndPaint(window_, &paint_); }

}  // namespace orlix
