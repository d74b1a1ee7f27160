#pragma once
// A window's client area (or the whole window) as it shows on the test display: BitBlt from its DC
// after the caller's UpdateWindow, into 0x00RRGGBB pixels, top row first.

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace orlix::test {

struct WindowPixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    COLORREF At(int x, int y) const
    {
        const std::uint32_t rgb = Pixels[static_cast<size_t>(y) * Width + x];
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
};

// The width × height pixels at a DC's origin.
inline WindowPixels CaptureDc(HDC dc, int width, int height)
{
    WindowPixels out;
    out.Width = width;
    out.Height = height;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = out.Width;
    info.bmiHeader.biHeight = -out.Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height);
    HDC memory = CreateCompatibleDC(dc);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, out.Width, out.Height, dc, 0, 0, SRCCOPY);
        GdiFlush();
        std::memcpy(out.Pixels.data(), bits, out.Pixels.size() * 4);
        for (auto& p : out.Pixels) p &= 0xFFFFFF;
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    return out;
}

inline WindowPixels CaptureWindow(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    WindowPixels out = CaptureDc(dc, client.right, client.bottom);
    ReleaseDC(window, dc);
    return out;
}

// The whole window, its frame and scroll bars with the client.
inline WindowPixels CaptureWindowWithFrame(HWND window)
{
    RECT outer{};
    GetWindowRect(window, &outer);
    HDC dc = GetWindowDC(window);
    WindowPixels out = CaptureDc(dc, outer.right - outer.left, outer.bottom - outer.top);
    ReleaseDC(window, dc);
    return out;
}

}  // namespace orlix::test
