#pragma once
// Reading back what the screen shows: the host's screenshots and the end-to-end pixel checks
// both read from the screen, so that pop-up menus over a window are in the picture too.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace orlix::host {

// Puts what the thread's windows have painted on the screen. Wine keeps a window's paint in
// its own surface and copies it to the display when the thread next waits, so a read of the
// screen straight after a paint (from a timer inside a modal loop, say) would miss it.
void ShowPaintedWindows();

// The pixels of a screen rectangle, top row first, each 0x00RRGGBB; empty when the rectangle
// is empty or the read fails.
std::vector<std::uint32_t> CaptureScreen(const RECT& r);

}  // namespace orlix::host
