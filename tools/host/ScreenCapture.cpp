/*
 * Copies a screen rectangle into a top-down 32-bit DIB section and returns its pixels with the top
 * byte cleared. ShowPaintedWindows runs first, so paints still pending reach the screen before it
 * is read.
 */
#include "ScreenCapture.h"

namespace orlix::host {

void ShowPaintedWindows()
{
    // A wait that times out at once; Windows shows paints as they happen and is unaffected.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
}

std::vector<std::uint32_t> CaptureScreen(const RECT& r)
{
    std::vector<std::uint32_t> pixels;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return pixels;
    ShowPaintedWindows();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row 0 is the top row, as WritePng expects.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && bits && memory) {
        HGDIOBJ old = SelectObject(memory, dib);
        if (BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY)) {
            // GDI may batch the blit; the flush makes the bits complete before they are read.
            GdiFlush();
            const auto* px = static_cast<const std::uint32_t*>(bits);
            pixels.assign(px, px + static_cast<std::size_t>(w) * h);
            for (std::uint32_t& p : pixels) p &= 0x00FFFFFF;
        }
        SelectObject(memory, old);
    }
    if (dib) DeleteObject(dib);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

}  // namespace orlix::host
