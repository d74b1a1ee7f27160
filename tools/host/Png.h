#pragma once
// A minimal PNG writer for screenshots: 24-bit RGB, stored (uncompressed) deflate blocks, so
// it needs no codec of the system and its output is the same on every machine.

#include <cstdint>
#include <string>
#include <vector>

namespace orlix::host {

// Writes width × height pixels given as rows of 0x00RRGGBB values, top row first.
bool WritePng(const std::wstring& path, int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace orlix::host
