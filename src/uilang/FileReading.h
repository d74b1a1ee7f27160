#pragma once
// The one loop that reads an open file into memory, for every file the plugin reads whole.

#include <windows.h>

#include <cstddef>

namespace orlix {

// Reads count bytes from the file's position into buffer, in pieces that one ReadFile call can
// take. False when a read fails: that must not pass for a shorter file. Otherwise done is the
// number of bytes read, fewer than count only when the file ended first (it shrank after it
// was sized).
bool ReadFully(HANDLE file, void* buffer, std::size_t count, std::size_t& done);

} // namespace orlix
