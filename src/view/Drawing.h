#pragma once
// Stateless drawing helpers shared by the text window, the main window and the dialogs, and the
// double-buffered painting scope they all paint through. The helpers fill and draw with the DC's
// stock DC_BRUSH and DC_PEN, their colour set per call, and make no brush or pen. Strokes wider
// than a pixel take a pen of their own: the fold chevrons one per colour for a whole paint, a
// toolbar picture one for the picture.

#include "defs/ColorBlend.h"
#include "view/WinHandles.h"

#include <windows.h>

#include <string_view>

namespace orlix {

// The DC brush colour stays changed.
void FillRectColor(HDC dc, const RECT& rect, Color color);
// The one-pixel rows and columns [left, right) × [y, y + 1) and [x, x + 1) × [top, bottom).
void DrawHLine(HDC dc, int left, int right, int y, Color color);
void DrawVLine(HDC dc, int x, int top, int bottom, Color color);
// Ellipse width and height 2 × radius; the DC's brush and pen are put back.
void FillRoundRect(HDC dc, const RECT& rect, int radius, Color fill, Color outline);
// DrawTextW with the flags plus DT_NOPREFIX (an ampersand is never an accelerator), transparent;
// nothing for empty text. Text colour and background mode stay changed; the font goes back.
void DrawTextIn(HDC dc, std::wstring_view text, const RECT& rect, Color color, HFONT font, UINT format);
// Pixel width of text in font (the DC's own font when null); 0 for empty text or no DC.
int TextWidth(HDC dc, std::wstring_view text, HFONT font = nullptr);
// One icon-font glyph centred in the rectangle; nothing for the code unit 0.
void DrawGlyph(HDC dc, wchar_t glyph, const RECT& rect, Color color, HFONT font);

// The part of the client that a paint into the DC can show: its clip box (the update region of
// an OffscreenPaint) within the client.
RECT PaintedArea(HDC dc, const RECT& client);

// One WM_PAINT pass drawn into a memory bitmap of the invalid rectangle (at least 1 × 1), in
// client coordinates, clipped to the update region, and copied to the window when the scope
// ends, also when the painting code throws.
class OffscreenPaint {
public:
    explicit OffscreenPaint(HWND window) noexcept;
    OffscreenPaint(const OffscreenPaint&) = delete;
    OffscreenPaint& operator=(const OffscreenPaint&) = delete;
    ~OffscreenPaint();

    RECT Client{};     // the client rectangle
    HDC Dc = nullptr;  // draw here: the memory DC, or the window's own when none could be made

    const PAINTSTRUCT& Paint() const noexcept { return paint_; }
    // The update region was the whole client.
    bool Whole() const noexcept { return whole_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    RECT area_{};  // the buffered part of the client
    HDC target_ = nullptr;
    MemoryDc memory_;
    UniqueBitmap bitmap_;
    HGDIOBJ previousBitmap_ = nullptr;
    bool whole_ = false;
};

}  // namespace orlix
