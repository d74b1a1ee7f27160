#pragma once
// Reading back what the screen shows: the host's screenshots and the end-to-end pixel checks
// both read from the screen, so that pop-up menus over a window are in the picture too.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace orlix::host {

// The pixels of a screen rectangle, top row first, each 0x00RRGGBB; empty when the rectangle
// is empty or the read fails.
std::vector<std::uint32_t> CaptureScreen(const RECT& r);

}  // namespace orlix::host
