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
#include <type_traits>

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

// The strips a paint is drawn in when the caller names no height of its own.
constexpr int kPaintStripHeight = 128;

// One WM_PAINT pass, drawn through a memory bitmap in strips across the invalid rectangle, in
// client coordinates. Draw calls the painting code once per strip that the update region
// reaches, with the DC clipped to the region's part of that strip and in its initial state, and
// copies each strip to the window as it is done, also when the painting code throws. The bitmap
// is a strip high and kept as long as the library, shared by every paint except one that starts
// while another draws (inside a paint, or on another thread): a paint writes little memory, and
// the first paint of a process no fresh memory the size of a window.
class OffscreenPaint {
public:
    explicit OffscreenPaint(HWND window) noexcept;
    OffscreenPaint(const OffscreenPaint&) = delete;
    OffscreenPaint& operator=(const OffscreenPaint&) = delete;
    ~OffscreenPaint();

    RECT Client{};  // the client rectangle

    // Strips start at multiples of stripHeight from the client's top, so that rows of a height
    // that divides it are never cut. An empty invalid rectangle draws nothing, unless the client
    // itself is empty: then the painting code still runs, on the client's rectangle grown to at
    // least one pixel each way. When no bitmap can be made, paint draws on the window's own DC,
    // once. The first exception of the painting code goes on after every strip was drawn and
    // copied.
    template <typename Paint>
    void Draw(Paint&& paint, int stripHeight = kPaintStripHeight)
    {
        DrawStrips(
            [](void* context, HDC dc) { (*static_cast<std::remove_reference_t<Paint>*>(context))(dc); }, &paint,
            stripHeight);
    }

    const PAINTSTRUCT& Paint() const noexcept { return paint_; }
    // The paint draws all of the client: its update region covered the client, or the client is
    // empty, which any paint covers.
    bool CoversClient() const noexcept { return coversClient_; }

private:
    void DrawStrips(void (*paint)(void*, HDC), void* context, int stripHeight);

    HWND window_;
    PAINTSTRUCT paint_{};
    RECT area_{};  // the buffered part of the client
    HDC target_ = nullptr;
    UniqueRegion update_;  // the update region when it is not one rectangle
    bool coversClient_ = false;
    bool nothing_ = false;  // nothing of the client is invalid
};

}  // namespace orlix
