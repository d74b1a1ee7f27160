#pragma once
// Workloads of a whole viewer in a host window; they need the display of scripts/bench.sh.

namespace orlix::bench {

void ViewerWorkloads(bool (*selected)(const char* name));

}  // namespace orlix::bench
