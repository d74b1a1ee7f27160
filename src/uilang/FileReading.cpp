#include "uilang/FileReading.h"

#include <algorithm>

namespace orlix {
namespace {

// One ReadFile call takes a 32-bit count; pieces of this size stay well within it.
constexpr std::size_t kReadChunkBytes = 16u * 1024 * 1024;

} // namespace

bool ReadFully(HANDLE file, void* buffer, std::size_t count, std::size_t& done)
{
    auto* bytes = static_cast<char*>(buffer);
    done = 0;
    while (done < count) {
        const DWORD piece = static_cast<DWORD>(std::min(kReadChunkBytes, count - done));
        DWORD got = 0;
        if (!ReadFile(file, bytes + done, piece, &got, nullptr)) return false;
        if (got == 0) break;
        done += got;
    }
    return true;
}

} // namespace orlix
