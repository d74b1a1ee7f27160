#pragma once
// The text-view workloads of the benchmark; they make windows, so they need a display.

namespace orlix::bench {

// Runs the view workloads whose names the filter selects ("8 view", "9 10 Mi line", "10 vim",
// "11 paint", "15 paint what changed").
void ViewWorkloads(bool (*selected)(const char* name));

} // namespace orlix::bench
