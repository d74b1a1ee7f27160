#pragma once
// The tokenizer state carried from the end of one line to the start of the next.
// Each mode documents its own bit layout next to its tokenizer, behind named accessors.

#include <cstdint>

namespace orlix {

using LineState = std::uint32_t;

} // namespace orlix
