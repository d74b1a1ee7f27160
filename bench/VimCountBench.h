#pragma once
// Counted vim commands on a whole viewer; they need the display of scripts/bench.sh.

namespace orlix::bench {

void VimCountWorkloads(bool (*selected)(const char* name));

}  // namespace orlix::bench
