#pragma once
// A window's client area as its own paint leaves it: the area is first covered with a marker
// colour, so that a pixel the paint does not touch reads as the marker.

#include "DibSurface.h"

#include "view/Drawing.h"

#include <windows.h>

#include <memory>

namespace orlix::test {

class PaintCapture {
public:
    DibSurface& Capture(HWND window, Color marker)
    {
        RECT client{};
        GetClientRect(window, &client);
        if (!dib_ || dib_->Width() != client.right || dib_->Height() != client.bottom)
            dib_ = std::make_unique<DibSurface>(client.right, client.bottom);
        {
            HDC dc = GetDC(window);
            FillRectColor(dc, client, marker);
            ReleaseDC(window, dc);
        }
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        dib_->CopyFromWindow(window);
        return *dib_;
    }

private:
    std::unique_ptr<DibSurface> dib_;
};

}  // namespace orlix::test
